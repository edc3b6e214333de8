#pragma once
// A colour as one packed 0xrrggbb value: parsed once from "#rrggbb" text,
// written back as that text where it leaves the core.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::core {

struct Color {
  std::uint32_t rgb = 0;  // 0xrrggbb

  constexpr int r() const { return static_cast<int>((rgb >> 16) & 0xff); }
  constexpr int g() const { return static_cast<int>((rgb >> 8) & 0xff); }
  constexpr int b() const { return static_cast<int>(rgb & 0xff); }
  friend constexpr bool operator==(Color, Color) = default;
};

// The value of one hex digit, either case; -1 for anything else.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" (the "#" may be missing, any "#" is skipped); a digit pair that
// cannot be read counts as 0.
constexpr Color parse_color(std::string_view hex) {
  char d[6]{};
  std::size_t n = 0;
  for (char c : hex)
    if (c != '#' && n < 6) d[n++] = c;
  std::uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(d[2 * i]);
    const int lo = hex_digit(d[2 * i + 1]);
    v = (v << 8) | static_cast<std::uint32_t>((hi < 0 || lo < 0) ? 0 : hi * 16 + lo);
  }
  return Color{v};
}

// Lower-case "#rrggbb".
std::string color_text(Color c);
inline void to_json(nlohmann::json& j, Color c) { j = color_text(c); }

// The sparks and shots the simulation colours itself.
inline constexpr Color GOLD = parse_color("#ffd600");
inline constexpr Color PINK = parse_color("#ff2a6d");
inline constexpr Color CYAN = parse_color("#00e5ff");
inline constexpr Color JADE_BRIGHT = parse_color("#22e57a");
inline constexpr Color DEBRIS_DUST = parse_color("#9e8f7a");

}  // namespace vextaris::core
