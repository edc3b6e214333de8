#pragma once
// A recording as the score table's bytea column spells it in text: "\x" and
// two hex digits a byte. The service takes it so in a JSON body and gives it
// back so in its rows, and a database client reads the column the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::leaderboard {

std::string bytea_text(std::span<const std::uint8_t> bytes);
// The bytes of "\x" hex text (either case; nothing else, no odd digit).
// Text of more than max_bytes bytes is refused before anything is decoded.
std::optional<std::vector<std::uint8_t>> bytea_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace vextaris::leaderboard
