#include "render/tiles.hpp"

namespace vextaris::render {

namespace {

constexpr bool _valid_tile(std::string_view pixels) {
  if (pixels.size() != static_cast<std::size_t>(TILE * TILE)) return false;
  for (char c : pixels)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

constexpr bool _valid_colour(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return false;
  for (char c : hex.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

// A mistyped tile or colour fails the build, not the first frame.
static_assert([] {
  for (const TileArt& t : TILES)
    if (!_valid_tile(t.pixels)) return false;
  for (const SectorColors& s : SECTORS)
    for (std::string_view c : s.roles)
      if (!_valid_colour(c)) return false;
  return true;
}());

}  // namespace vextaris::render
