#pragma once
// The text form every JSON value is written in: the saved files use it, and
// the initials rule reads letters out of it.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vextaris::core {

// Two-blank indent, one member or element per line, keys in code point
// order, everything outside ASCII as \u escapes, whole numbers bare and
// doubles shortest with a fraction or exponent. Absent when the value has a
// NaN or an infinity or a text that is not UTF-8; with lenient set those are
// written as NaN / Infinity / -Infinity and U+FFFD instead.
std::optional<std::string> json_text(const nlohmann::json& value, bool lenient = false);

}  // namespace vextaris::core
