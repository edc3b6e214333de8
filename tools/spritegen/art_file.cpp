/*
 * Turns the text of one art file into a row-major pixel grid, and separately checks that grid's
 * size against a table looked up by sprite name. Parsing runs in two phases over the lines: the
 * header gives the size and either a palette or the roles flag, then "---" switches to pixel rows,
 * which can be decoded only with what the header gave. Malformed text throws ArtError and yields
 * no art, while a wrong size comes back as a message, empty when the size fits.
 */
#include "art_file.hpp"

#include <array>
#include <fstream>
#include <sstream>

#include "render/tiles.hpp"

namespace vextaris::spritegen {
namespace {

std::string _where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Dropping '\r' here lets files with Windows line endings parse like the others. The result is a
// view into the caller's text, so it lives no longer than that text.
std::string_view _trim_end(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// Upper-case digits give -1 like any other stray character, which is how parse_hex holds colours
// to lower case.
int _hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Sizes that fit the game's targets (ship 56, enemy 44, boss 128, pick-up 32, debris 34,
// icons 24 and 32) with a whole factor; heights are free within a sane band.
struct SizeRule {
  std::array<std::string_view, 7> names;  // exact names; "up_" matches as a prefix
  int w_min, w_max, h_min, h_max;
};

constexpr std::array<SizeRule, 9> SIZE_RULES{{
    {{"player", "player_overdrive", "ship_colibri", "ship_colibri_overdrive", "ship_jaguar", "ship_jaguar_overdrive"},
     14,
     14,
     10,
     16},
    {{"commander", "striker", "swarmer", "jaguar", "calavera", "espejo", "solar"}, 11, 11, 8, 12},
    {{"boss", "boss_tlaloc", "boss_mictlantecuhtli", "boss_tezcatlipoca", "boss_huitzilopochtli", "boss_quetzalcoatl"},
     32,
     32,
     20,
     32},
    {{"core", "shield", "emp", "life"}, 8, 8, 8, 8},
    {{"up_"}, 8, 8, 8, 8},
    {{"hazard_debris"}, 8, 9, 8, 9},
    {{"favicon"}, 16, 16, 16, 16},
    // The menus and the share card scale both logos to 104 x 104: 52 art pixels halve exactly.
    {{"korvane_logo_title", "korvane_logo_pixel"}, 52, 52, 52, 52},
    // The mouse pointer, drawn by the system at 2 screen pixels per art pixel.
    {{"cursor"}, 11, 11, 16, 16},
}};

// Role art is a background tile, whatever its name.
constexpr SizeRule TILE_RULE{{}, render::TILE, render::TILE, render::TILE, render::TILE};

// An animation frame, "<sprite>_f<digit>", is sized as its sprite is.
std::string_view _frame_of(std::string_view name) {
  // "boss_f1" becomes "boss". The length test keeps a bare "_f1" from shrinking to nothing, and
  // "_f0" or "_f10" are no frame suffixes, so such names stay whole.
  const std::size_t n = name.size();
  if (n > 3 && name[n - 3] == '_' && name[n - 2] == 'f' && name[n - 1] >= '1' && name[n - 1] <= '9') {
    return name.substr(0, n - 3);
  }
  return name;
}

const SizeRule* _rule_for(const Art& art) {
  if (art.roles) return &TILE_RULE;
  const std::string_view name = _frame_of(art.name);
  for (const auto& rule : SIZE_RULES) {
    for (const auto n : rule.names) {
      // Rules with fewer than seven names have empty slots; unskipped, they would match art whose
      // name is empty.
      if (n.empty()) continue;
      if (n == "up_" ? name.rfind("up_", 0) == 0 : name == n) return &rule;
    }
  }
  return nullptr;
}

}  // namespace

// Pairs of digits make one byte each: "#ffd600" gives 15 * 16 + 15 = 255, 13 * 16 + 6 = 214 and 0.
std::optional<Rgb> parse_hex(std::string_view t) {
  if (t.size() != 7 || t[0] != '#') return std::nullopt;
  std::array<int, 6> d{};
  for (std::size_t i = 0; i < 6; ++i) {
    d[i] = _hex_digit(t[i + 1]);
    if (d[i] < 0) return std::nullopt;
  }
  return Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
             static_cast<std::uint8_t>(d[4] * 16 + d[5])};
}

Art parse_art(std::string_view text, const std::string& name, const std::string& file) {
  Art art;
  art.name = name;
  // Indexed by the character as an unsigned byte, so 256 entries cover whatever a row may contain.
  // An empty entry means undeclared.
  std::array<std::optional<Rgb>, 256> palette{};
  bool have_size = false;
  bool have_colour = false;
  bool in_rows = false;
  int line_no = 0;
  int last_line = 0;

  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = _trim_end(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    // The empty piece after a final newline is not a line. Leaving before last_line is set keeps
    // the closing errors on the last real line.
    if (end == text.size() && line.empty()) break;
    last_line = line_no;

    if (!in_rows) {
      if (line.empty() || line[0] == ';') continue;
      if (line == "---") {
        // Row handling divides by art.w, so a size of at least 1 has to be known before the first
        // row.
        if (!have_size) throw ArtError(_where(file, line_no) + "rows start before the size line");
        in_rows = true;
        continue;
      }
      if (line.substr(0, 5) == "size ") {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in{std::string(line.substr(5))};
        // For "14x14" this reads 14, 'x', 14 and must then be at the end of the text; "14x14 px"
        // fails there.
        if (!(in >> w >> x >> h) || x != 'x' || w < 1 || h < 1 || w > 256 || h > 256 || !(in >> std::ws).eof()) {
          throw ArtError(_where(file, line_no) + "size must read \"size WxH\"");
        }
        art.w = w;
        art.h = h;
        have_size = true;
        continue;
      }
      if (line == "roles") {
        if (have_colour) throw ArtError(_where(file, line_no) + "role art declares no colours");
        art.roles = true;
        continue;
      }
      // A palette entry: one character, a space, "#rrggbb".
      if (line.size() < 3 || line[1] != ' ') {
        throw ArtError(_where(file, line_no) + "expected \"<char> #rrggbb\", got \"" + std::string(line) + "\"");
      }
      const auto c = static_cast<unsigned char>(line[0]);
      if (c == '.' || c == ' ' || c == ';' || c < 33 || c > 126) {
        throw ArtError(_where(file, line_no) + "'" + std::string(1, line[0]) + "' cannot name a colour");
      }
      const std::string_view hex = _trim_end(line.substr(2));
      const auto rgb = parse_hex(hex);
      if (!rgb) {
        throw ArtError(_where(file, line_no) + "bad colour \"" + std::string(hex) + "\" (lower-case #rrggbb)");
      }
      if (rgb->r == 255 && rgb->g == 0 && rgb->b == 255) {
        throw ArtError(_where(file, line_no) + "#ff00ff is the colour key and would vanish");
      }
      if (palette[c]) {
        throw ArtError(_where(file, line_no) + "'" + std::string(1, line[0]) + "' is declared twice");
      }
      // The other half of the check at "roles": whichever of the two lines comes first, the second
      // is refused.
      if (art.roles) throw ArtError(_where(file, line_no) + "role art declares no colours");
      palette[c] = rgb;
      have_colour = true;
      continue;
    }

    // Rows are appended whole or the parse throws, so the quotient is the index of the next row:
    // 28 pixels at width 14 mean row 2.
    const int y = static_cast<int>(art.px.size()) / art.w;
    if (y >= art.h) {
      if (line.empty()) continue;  // trailing blank lines are fine
      throw ArtError(_where(file, line_no) + "more than " + std::to_string(art.h) + " rows");
    }
    // A blank line before the last row also fails here, as 0 wide. Trailing spaces are already
    // trimmed and do not count.
    if (static_cast<int>(line.size()) != art.w) {
      throw ArtError(_where(file, line_no) + "row is " + std::to_string(line.size()) + " wide, expected " +
                     std::to_string(art.w));
    }
    for (std::size_t x = 0; x < line.size(); ++x) {
      const auto c = static_cast<unsigned char>(line[x]);
      if (c == '.') {
        art.px.push_back({});
      } else if (art.roles && c >= '0' && c <= '9') {
        art.px.push_back({true, {}, c - '0'});
      } else if (!art.roles && palette[c]) {
        art.px.push_back({true, *palette[c]});
      } else {
        throw ArtError(_where(file, line_no) + "unknown character '" + std::string(1, line[x]) + "' in column " +
                       std::to_string(x + 1));
      }
    }
  }
  if (!in_rows) throw ArtError(_where(file, last_line) + "no \"---\" line before the rows");
  if (static_cast<int>(art.px.size()) != art.w * art.h) {
    throw ArtError(_where(file, last_line) + "only " + std::to_string(art.px.size() / static_cast<std::size_t>(art.w)) +
                   " of " + std::to_string(art.h) + " rows");
  }
  return art;
}

Art read_art(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArtError(path + ":0: cannot open");
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string name = path;
  // The directory goes first, so that a dot in a folder name cannot cut the stem: "art.d/core"
  // gives "core".
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return parse_art(buf.str(), name, path);
}

std::string check_size(const Art& art) {
  const SizeRule* found = _rule_for(art);
  if (!found) return "is not a sprite the game draws (add its size rule to spritegen)";
  const SizeRule& rule = *found;
  if (art.w < rule.w_min || art.w > rule.w_max || art.h < rule.h_min || art.h > rule.h_max) {
    auto range = [](int lo, int hi) {
      return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
    };
    // Worded to follow the sprite's name in the caller's message: an 11x14 "striker" gives "is
    // 11x14, must be 11 wide and 8..12 high".
    return "is " + std::to_string(art.w) + "x" + std::to_string(art.h) + ", must be " + range(rule.w_min, rule.w_max) +
           " wide and " + range(rule.h_min, rule.h_max) + " high";
  }
  return {};
}

}  // namespace vextaris::spritegen
