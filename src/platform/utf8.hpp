#pragma once
// Text is UTF-8 everywhere; lengths and cuts count code points, never bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::platform {

// Malformed sequences decode as U+FFFD, one per offending byte.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);
void utf8_append(std::string& out, char32_t cp);
bool utf8_valid(std::string_view text);
std::size_t utf8_length(std::string_view text);
// The first n code points of text.
std::string utf8_prefix(std::string_view text, std::size_t n);
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace vextaris::platform
