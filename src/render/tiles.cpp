#include "render/tiles.hpp"

namespace vextaris::render {

namespace {

constexpr bool _valid_colour(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return false;
  for (char c : hex.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

// A mistyped colour fails the build, not the first frame; the tiles are
// checked by spritegen as it reads them.
static_assert([] {
  for (const SectorColors& s : SECTORS)
    for (std::string_view c : s.roles)
      if (!_valid_colour(c)) return false;
  return true;
}());

// TILES is constant-initialised, so this may read it at any time.
const TileSet VEXTARIS_TILES{TILE, ROLES, SECTORS, TILES};

}  // namespace vextaris::render
