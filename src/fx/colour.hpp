#pragma once
// The palette and colour arithmetic on "#rrggbb" texts, all usable at
// compile time.
//
// The presentation rules, pure C++ shared by the renderer, the panels and
// the card: colour.hpp (palette), themes.hpp (sector themes), banner.hpp (the
// wave banner's plan and timing, the card hints), effects.hpp (explosion
// frames, score floats), policy.hpp (which effects are drawn), sizing.hpp and
// rounding.hpp (the device-pixel grid), ring_blocks.hpp (stepped rings),
// names.hpp (display names and sprite keys of ids).
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/color.hpp"
#include "fx/rounding.hpp"

namespace vextaris::fx {

// Colours travel as lower-case "#rrggbb" text.
struct Palette {
  std::string_view bg = "#040807";
  std::string_view bg_card = "#091810";
  std::string_view bg_card_hover = "#0d2217";
  std::string_view jade = "#009a44";
  std::string_view jade_bright = "#22e57a";
  std::string_view gold = "#ffd600";
  std::string_view gold_deep = "#ffab00";
  std::string_view cyan = "#00e5ff";
  std::string_view danger = "#ff1744";
  std::string_view pink = "#ff2a6d";
  std::string_view text = "#f0fdf4";
  std::string_view muted = "#9bbfa8";
  std::string_view dim = "#6d9a7c";
};
inline constexpr Palette PALETTE{};

// Components 0 to 255.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Every '#' is skipped; unreadable digit pairs count as 0 (the one parse
// the simulation's colours use too).
constexpr Rgb hex_to_rgb(std::string_view hex_color) {
  const core::Color c = core::parse_color(hex_color);
  return {c.r(), c.g(), c.b()};
}

// "#rrggbb" held by value, so colours can be mixed at compile time.
struct HexText {
  std::array<char, 7> c{};
  constexpr std::string_view view() const { return {c.data(), c.size()}; }
};

// Lower-case digits; components outside 0..255 are clamped.
constexpr HexText rgb_to_hex(Rgb rgb) {
  constexpr char digits[] = "0123456789abcdef";
  const int v[3]{rgb.r, rgb.g, rgb.b};
  HexText out;
  out.c[0] = '#';
  for (int i = 0; i < 3; ++i) {
    const int b = std::clamp(v[i], 0, 255);
    out.c[static_cast<std::size_t>(1 + 2 * i)] = digits[b / 16];
    out.c[static_cast<std::size_t>(2 + 2 * i)] = digits[b % 16];
  }
  return out;
}

// a at t = 0 to b at t = 1, t clamped, each channel rounded with js_round.
// A t that is not a number counts as 0.
constexpr HexText mix_hex_value(std::string_view a, std::string_view b, double t) {
  const double f = (t == t) ? clamp(t, 0, 1) : 0;
  const Rgb x = hex_to_rgb(a), y = hex_to_rgb(b);
  auto ch = [f](int p, int q) { return static_cast<int>(js_round(p + (q - p) * f)); };
  return rgb_to_hex({ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b)});
}
// mix_hex_value as a string.
inline std::string mix_hex(std::string_view a, std::string_view b, double t) {
  return std::string(mix_hex_value(a, b, t).view());
}

}  // namespace vextaris::fx
