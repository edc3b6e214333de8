#pragma once
// The sector of a wave and the colour theme each sector is drawn in.
#include <array>
#include <string_view>

#include "core/rules.hpp"
#include "fx/colour.hpp"

namespace vextaris::fx {

struct Theme {
  int index = 0;            // position in THEMES
  std::string_view name;    // also names the sector tile palette
  std::string_view accent;  // "#rrggbb"
};
inline constexpr HexText _TEAL_ACCENT = mix_hex_value(PALETTE.jade, PALETTE.cyan, 0.5);
// Theme index order; the names select the sector tile palettes too.
inline constexpr std::array<Theme, 4> THEMES{{
    {0, core::THEMES[0], PALETTE.jade},
    {1, core::THEMES[1], _TEAL_ACCENT.view()},
    {2, core::THEMES[2], PALETTE.pink},
    {3, core::THEMES[3], PALETTE.gold_deep},
}};

// Waves are numbers; NaN stands for a value that is not one. NaN and waves
// below 1 count as wave 1.
// The theme of a wave's sector; the themes cycle every four sectors.
int theme_index_for_wave(double wave);
const Theme& theme_for_wave(double wave);
// Three waves to a sector, from sector 1.
long long sector_of_wave(double wave);

// Whole wave number, at least 1; what is not a number counts as 1. Capped so
// the sector arithmetic stays in range.
long long _wave_number(double wave);

}  // namespace vextaris::fx
