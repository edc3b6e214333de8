// The tiles as data for the renderer: the text of a C++ source file that defines
// render::TILES, compiled into the render library.
#pragma once

#include <string>
#include <vector>

#include "art_file.hpp"

namespace vextaris::spritegen {

// Role art only, kept in the order given; each tile's name is its file's stem.
std::string tile_source(const std::vector<Art>& tiles);

}  // namespace vextaris::spritegen
