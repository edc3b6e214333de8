/*
 * Writes a packed colour as text, taking four bits at a time from the top down.
 */
#include "core/color.hpp"

namespace vextaris::core {

std::string color_text(Color c) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "#000000";
  for (int i = 0; i < 6; ++i) out[static_cast<std::size_t>(1 + i)] = DIGITS[(c.rgb >> (20 - 4 * i)) & 0xf];
  return out;
}

}  // namespace vextaris::core
