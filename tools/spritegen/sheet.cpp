/*
 * Paints parsed art into Image buffers, either one sprite blown up by ART_PX for its PNG or a
 * labelled sheet of all the art given. The sheet is made in two passes: layout records positions,
 * headings and the widest right edge, and painting starts only once the image size is known from
 * them. Both results go through blit_art, which colours role art from the first sector's palette.
 * The layout keeps pointers into the caller's art list, so that list must not change during the
 * call.
 */
#include "sheet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "fx/colour.hpp"
#include "fx/sizing.hpp"
#include "render/tiles.hpp"

namespace vextaris::spritegen {
namespace {

constexpr Rgb BACKDROP{0x04, 0x08, 0x07};
constexpr Rgb LABEL{0x9b, 0xbf, 0xa8};
constexpr Rgb TITLE{0xff, 0xd6, 0x00};
constexpr Rgb RULE{0x0d, 0x22, 0x17};

// 3 x 5 glyphs, one row per entry, bit 2 the left column.
struct Glyph {
  char c;
  std::array<std::uint8_t, 5> rows;
};
// In 'T' the 7 lights all three columns and each 2 below it only the middle one.
constexpr std::array<Glyph, 39> FONT{{
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'_', {0, 0, 0, 0, 7}}, {' ', {0, 0, 0, 0, 0}}, {'x', {0, 5, 2, 5, 0}},
}};

// A glyph advances 4 pixels, 3 of ink and 1 of gap, and the last gap is dropped: two characters
// are 7 wide.
int text_width(std::string_view s) { return s.empty() ? 0 : static_cast<int>(s.size()) * 4 - 1; }

void draw_text(Image& img, int x, int y, std::string_view s, Rgb color) {
  for (const char raw : s) {
    const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 'a' + 'A') : raw;
    for (const auto& g : FONT) {
      if (g.c != c) continue;
      for (int r = 0; r < 5; ++r) {
        for (int b = 0; b < 3; ++b) {
          if (g.rows[static_cast<std::size_t>(r)] & (4 >> b)) img.set(x + b, y + r, rgba(color));
        }
      }
      break;
    }
    // Characters without a glyph advance as well and leave a blank, which keeps the drawn text in
    // step with text_width.
    x += 4;
  }
}

// The game's own whole-factor sizing, so the sheet shows sprites as drawn.
int factor_for(const Art& art, int target_w) {
  return vextaris::fx::sprite_draw_size(art.w * vextaris::fx::ART_PX, art.h * vextaris::fx::ART_PX, target_w, 1,
                                        vextaris::fx::ART_PX)
      .k;
}

// The sheet shows the tiles in the first sector's colours.
const std::array<Rgb, render::ROLES>& tile_colors() {
  static const std::array<Rgb, render::ROLES> colors = [] {
    std::array<Rgb, render::ROLES> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = parse_hex(render::SECTORS[0].roles[i]).value_or(Rgb{});
    }
    return out;
  }();
  return colors;
}

// Each art pixel becomes a k x k block: at k = 4, pixel (2, 1) covers columns x0 + 8 to x0 + 11
// and rows y0 + 4 to y0 + 7.
void blit_art(Image& img, const Art& art, int x0, int y0, int k) {
  for (int y = 0; y < art.h; ++y) {
    for (int x = 0; x < art.w; ++x) {
      const ArtPixel& p = art.at(x, y);
      // Whatever the image held stays visible here: the zero fill in sprite_image, the backdrop on
      // the sheet.
      if (!p.opaque) continue;
      const Rgb color = art.roles ? tile_colors()[static_cast<std::size_t>(p.role)] : p.color;
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) img.set(x0 + x * k + dx, y0 + y * k + dy, rgba(color));
      }
    }
  }
}

// Some sprites appear at more than one size in the game; each appearance gets a cell.
struct Item {
  std::string_view name;
  int target_w;
};

struct Section {
  std::string_view title;
  std::vector<Item> items;
};

std::vector<Section> sections() {
  return {
      {"SHIPS 56",
       {{"player", 56},
        {"player_overdrive", 56},
        {"ship_colibri", 56},
        {"ship_colibri_overdrive", 56},
        {"ship_jaguar", 56},
        {"ship_jaguar_overdrive", 56}}},
      {"DRONES 26", {{"player", 26}, {"ship_colibri", 26}, {"ship_jaguar", 26}}},
      {"ENEMIES 44",
       {{"commander", 44},
        {"striker", 44},
        {"swarmer", 44},
        {"jaguar", 44},
        {"calavera", 44},
        {"espejo", 44},
        {"solar", 44}}},
      {"BOSSES 128",
       {{"boss", 128},
        {"boss_tlaloc", 128},
        {"boss_mictlantecuhtli", 128},
        {"boss_tezcatlipoca", 128},
        {"boss_huitzilopochtli", 128},
        {"boss_quetzalcoatl", 128}}},
      {"BOSS FRAMES 128",
       {{"boss_tlaloc_f1", 128},
        {"boss_tlaloc_f2", 128},
        {"boss_mictlantecuhtli_f1", 128},
        {"boss_mictlantecuhtli_f2", 128},
        {"boss_tezcatlipoca_f1", 128},
        {"boss_tezcatlipoca_f2", 128},
        {"boss_huitzilopochtli_f1", 128},
        {"boss_huitzilopochtli_f2", 128},
        {"boss_quetzalcoatl_f1", 128},
        {"boss_quetzalcoatl_f2", 128}}},
      {"PICKUPS 32 AND DEBRIS 34", {{"core", 32}, {"shield", 32}, {"emp", 32}, {"life", 32}, {"hazard_debris", 34}}},
      {"ICONS 24 HUD",
       {{"up_spread", 24},
        {"up_pierce", 24},
        {"up_rapid", 24},
        {"up_magnet", 24},
        {"up_plating", 24},
        {"up_emp", 24},
        {"up_overdrive", 24}}},
      {"ICONS 32 CARDS",
       {{"up_spread", 32},
        {"up_pierce", 32},
        {"up_rapid", 32},
        {"up_magnet", 32},
        {"up_plating", 32},
        {"up_emp", 32},
        {"up_overdrive", 32}}},
      {"LOGOS 104 AND ICON",
       {{"korvane_logo_title", 104}, {"korvane_logo_pixel", 104}, {"favicon", 32}, {"favicon", 64}}},
      {"CURSOR 22", {{"cursor", 22}}},
  };
}

constexpr int SHEET_W = 1000;
constexpr int PAD = 12;

}  // namespace

Image sprite_image(const Art& art) {
  Image img(art.w * ART_PX, art.h * ART_PX, 0);
  blit_art(img, art, 0, 0, ART_PX);
  return img;
}

Image contact_sheet(const std::vector<Art>& arts, int zoom) {
  // With two arts of one name the first wins; the other, if not role art, ends up under OTHER,
  // because listed holds addresses and not names.
  auto find = [&](std::string_view n) -> const Art* {
    for (const auto& a : arts) {
      if (a.name == n) return &a;
    }
    return nullptr;
  };

  // Lay out first, then draw, so the sheet is exactly as tall as it needs to be.
  struct Placed {
    const Art* art;
    std::string label;
    int x, y, k;
  };
  struct Heading {
    // Not owned: section titles are literals, and any other title must live until the headings are
    // drawn.
    std::string_view text;
    int y;
  };
  std::vector<Placed> placed;
  std::vector<Heading> headings;
  std::vector<const Art*> listed;
  int y = PAD;
  int right = 0;  // the sheet is only as wide as its widest row

  auto lay_row = [&](std::string_view title, const std::vector<std::pair<const Art*, int>>& row) {
    headings.push_back({title, y});
    // 5 rows of text and 8 of space; the rule is later drawn inside that space, at y + 7.
    y += 5 + 8;
    int x = PAD;
    int row_h = 0;
    for (const auto& [art, target] : row) {
      const int k = factor_for(*art, target);
      std::string label = art->name + " " + std::to_string(art->w * k);
      // A label can be wider than its art: "player_overdrive 56" has 19 characters and takes 75
      // pixels against 56.
      const int cell_w = std::max(art->w * k, text_width(label));
      // The x > PAD test keeps the first cell of a row in place even if it is too wide alone, as
      // wrapping would only add an empty row.
      if (x + cell_w > SHEET_W - PAD && x > PAD) {
        x = PAD;
        // The label starts 4 pixels below its art and is 5 high, so 8 + 5 clears it under the
        // tallest cell before PAD is added.
        y += row_h + 8 + 5 + PAD;
        row_h = 0;
      }
      placed.push_back({art, label, x, y, k});
      right = std::max(right, x + cell_w);
      row_h = std::max(row_h, art->h * k);
      x += cell_w + PAD + 4;
    }
    y += row_h + 8 + 5 + PAD + 6;
  };

  for (const auto& s : sections()) {
    std::vector<std::pair<const Art*, int>> row;
    for (const auto& it : s.items) {
      // Sprites not among the given files are passed over, and a section left with none gets no
      // heading.
      if (const Art* a = find(it.name)) {
        row.emplace_back(a, it.target_w);
        listed.push_back(a);
      }
    }
    if (!row.empty()) lay_row(s.title, row);
  }
  // Every tile, in the order given, in the colours of the first sector.
  std::vector<std::pair<const Art*, int>> tiles;
  for (const auto& a : arts) {
    if (!a.roles) continue;
    tiles.emplace_back(&a, render::TILE);
    listed.push_back(&a);
  }
  // Kept in a named variable so that it outlives lay_row: the heading holds a view of it until the
  // painting below.
  const std::string tiles_title = "TILES " + std::to_string(render::TILE) + " " + std::string(render::SECTORS[0].name);
  if (!tiles.empty()) lay_row(tiles_title, tiles);
  // Art that no section names still shows, so nothing hides from a look at the whole.
  std::vector<std::pair<const Art*, int>> rest;
  for (const auto& a : arts) {
    // There is no listed target for these, so four times the art width is asked for.
    if (std::find(listed.begin(), listed.end(), &a) == listed.end()) rest.emplace_back(&a, a.w * 4);
  }
  if (!rest.empty()) lay_row("OTHER", rest);

  // A heading may be longer than the cells under it and must not be cut off.
  for (const auto& h : headings) right = std::max(right, PAD + text_width(h.text));
  Image sheet(right + PAD, y, rgba(BACKDROP));
  for (const auto& h : headings) {
    draw_text(sheet, PAD, h.y, h.text, TITLE);
    for (int x = PAD; x < right; ++x) sheet.set(x, h.y + 7, rgba(RULE));
  }
  for (const auto& p : placed) {
    blit_art(sheet, *p.art, p.x, p.y, p.k);
    draw_text(sheet, p.x, p.y + p.art->h * p.k + 4, p.label, LABEL);
  }
  if (zoom <= 1) return sheet;

  Image big(sheet.w * zoom, sheet.h * zoom, 0);
  for (int yy = 0; yy < big.h; ++yy) {
    for (int xx = 0; xx < big.w; ++xx) {
      // Integer division repeats each sheet pixel in a zoom x zoom block: at zoom 3, columns 6 to
      // 8 all read column 2.
      big.px[static_cast<std::size_t>(yy * big.w + xx)] =
          sheet.px[static_cast<std::size_t>((yy / zoom) * sheet.w + xx / zoom)];
    }
  }
  return big;
}

}  // namespace vextaris::spritegen
