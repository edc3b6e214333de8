// Reading the sprite art text files of art/ into pixel grids.
//
// An art file, art/<sprite name>.txt:
//   ; comment lines start with a semicolon
//   size 14x14            art pixels, width x height
//   o #040807             one palette entry per line: a character and a lower-case colour
//   G #ffd600
//   ---                   the rows follow, exactly `height` rows of exactly `width` characters
//   ......oo......        "." is always transparent; every other character must be declared
//
// A background tile, art/tiles/<tile name>.txt, is role art: it has the line
//   roles
// before "---" and no colours, and its characters are the roles "0" to "9" of whichever
// sector palette draws it, or "." for see-through.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::spritegen {

// Thrown for any malformed art file; what() reads "<file>:<line>: <problem>".
class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// One art pixel: transparent, or an opaque colour (in role art, an opaque role).
struct ArtPixel {
  bool opaque = false;
  Rgb color;
  int role = 0;
};

struct Art {
  std::string name;  // the file's stem, which is the sprite name
  int w = 0;
  int h = 0;
  bool roles = false;        // role art: a tile, coloured by a sector palette
  std::vector<ArtPixel> px;  // row-major, w x h

  const ArtPixel& at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

// Source pixels per art pixel in every generated PNG; the sprite loader divides by the same.
inline constexpr int ART_PX = 4;

// Parses the text of one art file; `file` only names it in error messages.
Art parse_art(std::string_view text, const std::string& name, const std::string& file);

// Reads and parses an art file from disk.
Art read_art(const std::string& path);

// The art width (and for square ones the height) each sprite must have so that the game's
// whole-factor sizing lands on its target width, and the tile size for role art; an error text
// when it does not fit, else empty.
std::string check_size(const Art& art);

// "#rrggbb" in lower case, or nothing when the text is not one.
std::optional<Rgb> parse_hex(std::string_view text);

}  // namespace vextaris::spritegen
