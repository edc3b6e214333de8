/*
 * Builds the text of a C++ source file in one string: an opening that fixes the array's size, one
 * entry per tile in the order given, then a closing that exposes the array as a span.
 */
#include "tile_source.hpp"

namespace vextaris::spritegen {

std::string tile_source(const std::vector<Art>& tiles) {
  std::string out =
      "// Written by spritegen from art/tiles/ during the build: change the art, not this file.\n"
      "#include \"render/tiles.hpp\"\n"
      "\n"
      "namespace vextaris::render {\n"
      "namespace {\n"
      "\n"
      "constexpr std::array<TileArt, " +
      std::to_string(tiles.size()) + "> TILE_ART{{\n";
  for (const Art& t : tiles) {
    out += "    {\"" + t.name + "\",";
    for (int y = 0; y < t.h; ++y) {
      out += "\n     \"";
      for (int x = 0; x < t.w; ++x) {
        const ArtPixel& p = t.at(x, y);
        // Role 3 becomes the character 3; only roles 0 to 9 come out as digits.
        out += p.opaque ? static_cast<char>('0' + p.role) : '.';
      }
      out += '"';
    }
    out += "},\n";
  }
  out +=
      "}};\n"
      "\n"
      "}  // namespace\n"
      "\n"
      "constinit const std::span<const TileArt> TILES{TILE_ART};\n"
      "\n"
      "}  // namespace vextaris::render\n";
  return out;
}

}  // namespace vextaris::spritegen
