#pragma once
// The 16 x 16 tile set of the sector backgrounds, drawn in art/tiles/, and
// the four ten-colour sector palettes that colour it. Pure data.
#include <array>
#include <span>
#include <string_view>

#include "core/rules.hpp"

namespace vextaris::render {

inline constexpr int TILE = 16;
inline constexpr int ROLES = 10;

// Role 0 is the backdrop, 1 to 7 climb to the sector's bright hue, 8 gold,
// 9 a near-white tinted to the sector.
using SectorPalette = std::array<std::string_view, ROLES>;

struct SectorColors {
  std::string_view name;
  SectorPalette roles;
};

inline constexpr std::array<SectorColors, 4> SECTORS{{
    {core::THEMES[0],
     {"#040807", "#07140e", "#0a2116", "#0e3322", "#12472f", "#1a6b47", "#2fa866", "#22e57a", "#ffd600", "#f0fdf4"}},
    {core::THEMES[1],
     {"#040807", "#061416", "#0a2326", "#0e3638", "#12494d", "#1a6b70", "#2ea8a6", "#22e5c8", "#ffd600", "#f0fdf4"}},
    {core::THEMES[2],
     {"#040807", "#14070d", "#220a16", "#350e22", "#4a1230", "#6b1a47", "#a82e72", "#ff2a6d", "#ffd600", "#fdf0f6"}},
    {core::THEMES[3],
     {"#040807", "#141007", "#211a0a", "#33260e", "#473412", "#6b4c1a", "#a8782e", "#ffab00", "#ffd600", "#fffbe6"}},
}};

// 256 characters, top row first: a role digit, or "." for see-through.
struct TileArt {
  std::string_view name;
  std::string_view pixels;
};

// The tiles of art/tiles/, in the build's order; the build writes them out as
// C++ data, so they need no file at run time.
extern const std::span<const TileArt> TILES;

struct TileSet {
  int tile = TILE;
  int roles = ROLES;
  std::span<const SectorColors> sectors;
  std::span<const TileArt> tiles;

  // Null when the sector name is not in the set.
  constexpr const SectorPalette* palette(std::string_view sector) const {
    for (const SectorColors& s : sectors)
      if (s.name == sector) return &s.roles;
    return nullptr;
  }
  // Empty when the tile name is not in the set.
  constexpr std::string_view pixels(std::string_view name) const {
    for (const TileArt& t : tiles)
      if (t.name == name) return t.pixels;
    return {};
  }
};

extern const TileSet VEXTARIS_TILES;

}  // namespace vextaris::render
