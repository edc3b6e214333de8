#pragma once
// The pilot's initials: letters read out of any value's text form.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json_text.hpp"

namespace vextaris::core {

inline constexpr std::string_view DEFAULT_INITIALS = "ZOL";

// Null gives "", booleans "true"/"false", texts themselves, anything else its
// text form; then upper-cased the Unicode way (ß -> SS), letters A-Z only,
// the first three, and "ZOL" when none is left.
std::string sanitize_initials(const nlohmann::json& raw);

}  // namespace vextaris::core
