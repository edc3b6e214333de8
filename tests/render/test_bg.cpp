#include "canvas.hpp"
#include "render/bg.hpp"
#include "render/dirty.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "render/renderer.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::render;
using bg::Layer;

namespace {

constexpr int W = 960, H = 680;

Uint32 packed(const fx::Rgb& c) { return (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b); }
Uint32 role(std::string_view sector, int r) {
  return packed(fx::hex_to_rgb(VEXTARIS_TILES.palette(sector)->at(static_cast<std::size_t>(r))));
}

// A tile's pixel (x, y) in a sector, absent where it is see-through.
std::optional<Uint32> tile_px(std::string_view name, int x, int y, std::string_view sector = "JADE") {
  const auto px = bg::tile_pixels(VEXTARIS_TILES, name, sector);
  const auto& c = px[static_cast<std::size_t>(y * TILE + x)];
  if (!c) return std::nullopt;
  return packed(*c);
}

std::string rows(std::string_view first15, char last) {
  std::string t;
  for (int y = 0; y < 15; ++y) t += first15;
  t += std::string(16, last);
  return t;
}

// Tile sets with some tiles only, so that one layer can be watched alone:
// every tile not in the set is see-through.
const std::string SKY = rows("5555555555555555", '7');
const std::string SOLID = std::string(256, '5');
const std::array<TileArt, 2> SKY_ONLY{{{"sky_a", SKY}, {"sky_b", SKY}}};
const std::array<TileArt, 2> NEBULA_ONLY{{{"nebula_a", SOLID}, {"nebula_b", SOLID}}};
const std::array<TileArt, 2> STARS_ONLY{{{"star_a", SOLID}, {"star_b", SOLID}}};
const std::array<TileArt, 2> DEEP_ONLY{{{"deep_a", SOLID}, {"deep_b", SOLID}}};
const TileSet SKY_SET{TILE, ROLES, SECTORS, SKY_ONLY};
const TileSet NEBULA_SET{TILE, ROLES, SECTORS, NEBULA_ONLY};
const TileSet STARS_SET{TILE, ROLES, SECTORS, STARS_ONLY};
const TileSet DEEP_SET{TILE, ROLES, SECTORS, DEEP_ONLY};

// The game's own tiles whose names pass `keep`; the others see-through.
std::vector<TileArt> game_tiles(bool (*keep)(std::string_view)) {
  std::vector<TileArt> t;
  for (const TileArt& a : TILES)
    if (keep(a.name)) t.push_back(a);
  return t;
}

void ticks(bg::Bg& b, int n, double speed = 1) {
  for (int i = 0; i < n; ++i) b.update(speed);
}

// Whether a frame equals another moved down by dy pixels (rows below dy only).
bool moved_down(const Canvas& before, const Canvas& after, int dy) {
  for (int y = dy; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (after.at(x, y) != before.at(x, y - dy)) return false;
  return true;
}

}  // namespace

TEST(BgMaths, HashOnUnsignedWords) {
  EXPECT_EQ(bg::hash(0, 0), 0u);
  EXPECT_EQ(bg::hash(1, 0), 2182377942u);
  EXPECT_EQ(bg::hash(0, 1), 3299714085u);
  EXPECT_EQ(bg::hash(40, 5), 1822401834u);
  // Only the low 32 bits of each word count.
  EXPECT_EQ(bg::hash(1 + (1LL << 32), 0), bg::hash(1, 0));
  EXPECT_EQ(bg::hash(-1, 7), bg::hash(0xffffffffLL, 7));
}

TEST(BgMaths, PlacementsOfTheDesktopStrip) {
  const bg::Placements p = bg::placements(480, 352);
  ASSERT_EQ(p.stars.size(), 32u);
  ASSERT_EQ(p.nebulae.size(), 76u);  // 19 clusters of four
  EXPECT_EQ(p.stars[0], (bg::Placement{"star_b", 74, 306}));
  EXPECT_EQ(p.nebulae[0], (bg::Placement{"nebula_b", 208, 180}));
  EXPECT_EQ(p.nebulae[1], (bg::Placement{"nebula_a", 224, 180}));
  EXPECT_EQ(p.nebulae[2], (bg::Placement{"nebula_b", 208, 196}));
  EXPECT_EQ(p.nebulae[3], (bg::Placement{"nebula_a", 224, 196}));
  for (const bg::Placement& s : p.stars) {
    EXPECT_TRUE(s.tile == "star_a" || s.tile == "star_b");
    EXPECT_GE(s.x, 0);
    EXPECT_LT(s.x, 480 - 16);
    EXPECT_GE(s.y, 0);
    EXPECT_LT(s.y, 352);
  }
  for (const bg::Placement& n : p.nebulae) {
    EXPECT_GE(n.x, -8);
    EXPECT_LT(n.x, 480 - 24 - 8 + 16);
  }
  ASSERT_EQ(p.deep.size(), 65u);
  int deep_a = 0;
  for (const bg::Placement& d : p.deep) {
    deep_a += d.tile == "deep_a";
    EXPECT_TRUE(d.tile == "deep_a" || d.tile == "deep_b");
    EXPECT_GE(d.x, 0);
    EXPECT_LT(d.x, 480 - 16);
    EXPECT_GE(d.y, 0);
    EXPECT_LT(d.y, 352);
  }
  EXPECT_GT(deep_a, 20);
  EXPECT_LT(deep_a, 45);
  // Small strips keep a minimum; a degenerate one still places without fault.
  EXPECT_EQ(bg::placements(10, 10).stars.size(), 6u);
  EXPECT_EQ(bg::placements(10, 10).nebulae.size(), 12u);
  EXPECT_EQ(bg::placements(0, 0).stars.size(), 6u);
}

TEST(BgMaths, SkyCellsOfTheFirstRow) {
  std::vector<int> b;
  for (int q = 0; q < 10; ++q)
    if (bg::sky_cell(q, 0).tile == "sky_b") b.push_back(q);
  EXPECT_EQ(b, (std::vector<int>{0, 2, 9}));
}

// The sky of the desktop strip, 30 x 22 cells: sky_b where the hash says,
// every scatter of open sky both ways round, and few neighbours alike, so the
// specks do not repeat from one cell to the next.
TEST(BgMaths, SkyCellsMixTheirScatters) {
  std::map<std::pair<std::string_view, bool>, int> used;
  int alike = 0, pairs = 0;
  for (int r = 0; r < 22; ++r)
    for (int q = 0; q < 30; ++q) {
      const bg::SkyCell c = bg::sky_cell(q, r);
      EXPECT_EQ(c.tile == "sky_b", bg::hash(q, r) % 5 == 0) << q << "," << r;
      ++used[{c.tile, c.mirrored}];
      for (const bg::SkyCell& n : {bg::sky_cell(q + 1, r), bg::sky_cell(q, r + 1)}) {
        alike += n == c;
        ++pairs;
      }
    }
  EXPECT_EQ(used.size(), 10u);  // five tiles, each plain and mirrored
  for (const auto& [cell, n] : used) EXPECT_GE(n, 20) << cell.first << (cell.second ? " mirrored" : "");
  EXPECT_LT(alike * 100, pairs * 16) << alike << " of " << pairs;
}

TEST(BgMaths, LayerOffsets) {
  EXPECT_EQ(bg::layer_offset(12, Layer::far, 352), 1);
  EXPECT_EQ(bg::layer_offset(12, Layer::mid, 352), 2);
  EXPECT_EQ(bg::layer_offset(12, Layer::near, 128), 3);
  EXPECT_EQ(bg::layer_offset(24, Layer::deep, 352), 1);
  EXPECT_EQ(bg::layer_offset(23, Layer::deep, 352), 0);
  EXPECT_EQ(bg::layer_offset(2000, Layer::near, 128), 116);
  EXPECT_EQ(bg::layer_offset(11, Layer::far, 352), 0);
  EXPECT_EQ(bg::layer_offset(12.9, Layer::far, 0), 1);     // whole half steps only
  EXPECT_EQ(bg::layer_offset(2000, Layer::near, 0), 500);  // no period, no wrap
  EXPECT_EQ(bg::layer_offset(-40, Layer::near, 128), 0);   // never negative
  EXPECT_EQ(bg::layer_offset(std::nan(""), Layer::mid, 352), 0);
}

TEST(BgMaths, SwapLevels) {
  struct Case {
    double t;
    int level;
  };
  for (const Case c : {Case{0, 2}, {2, 2}, {3, 4}, {20, 14}, {21, 16}, {100, 16}, {-1, 0}, {std::nan(""), 0}})
    EXPECT_EQ(bg::swap_level(c.t), c.level) << c.t;
}

TEST(BgMaths, TileScaleAndSectorIndex) {
  EXPECT_EQ(bg::tile_scale(0), 2);
  EXPECT_EQ(bg::tile_scale(1), 2);
  EXPECT_EQ(bg::tile_scale(1.24), 2);
  EXPECT_EQ(bg::tile_scale(1.25), 3);
  EXPECT_EQ(bg::tile_scale(2), 4);
  EXPECT_EQ(bg::tile_scale(std::nan("")), 2);

  EXPECT_EQ(bg::sector_index("teal"), 1);
  EXPECT_EQ(bg::sector_index("AMBER"), 3);
  EXPECT_EQ(bg::sector_index("Magenta"), 2);
  EXPECT_EQ(bg::sector_index("OCHRE"), 0);
  EXPECT_EQ(bg::sector_index(""), 0);
  EXPECT_EQ(bg::sector_index(5), 1);
  EXPECT_EQ(bg::sector_index(-1), 3);
  EXPECT_EQ(bg::sector_index(2.7), 2);
  EXPECT_EQ(bg::sector_index(std::numeric_limits<double>::infinity()), 0);
}

TEST(BgMaths, TilePixelsKeepRoleZeroOnlyWherePainted) {
  // Sky paints role 0; nebula lets it through; "." never paints.
  const auto sky = bg::tile_pixels(VEXTARIS_TILES, "sky_a", "TEAL");
  for (const auto& p : sky) EXPECT_TRUE(p.has_value());
  const std::string_view neb = VEXTARIS_TILES.pixels("nebula_a");
  const auto n = bg::tile_pixels(VEXTARIS_TILES, "nebula_a", "MAGENTA");
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(n[i].has_value(), neb[i] != '.' && neb[i] != '0') << i;
    if (n[i]) {
      EXPECT_EQ(packed(*n[i]), role("MAGENTA", neb[i] - '0'));
    }
  }
  for (const auto& p : bg::tile_pixels(VEXTARIS_TILES, "nope", "JADE")) EXPECT_FALSE(p);
  for (const auto& p : bg::tile_pixels(VEXTARIS_TILES, "sky_a", "OCHRE")) EXPECT_FALSE(p);
}

namespace {

std::vector<std::uint8_t> roles_of(const std::vector<bg::Placement>& list, int aw = 480, int strip_h = 352) {
  return bg::nebula_roles(VEXTARIS_TILES, list, aw, strip_h);
}

// The pixels of the largest piece of painted pixels (8-connected), and of all.
std::pair<int, int> largest_piece(const std::vector<std::uint8_t>& roles, int aw, int h) {
  std::vector<bool> seen(roles.size());
  int best = 0, all = 0;
  for (std::size_t start = 0; start < roles.size(); ++start) {
    if (roles[start] == 0 || seen[start]) continue;
    int size = 0;
    std::vector<std::size_t> todo{start};
    seen[start] = true;
    while (!todo.empty()) {
      const std::size_t i = todo.back();
      todo.pop_back();
      ++size;
      const int x = static_cast<int>(i % static_cast<std::size_t>(aw)), y = static_cast<int>(i / aw);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= aw || ny >= h) continue;
          const std::size_t j = static_cast<std::size_t>(ny) * aw + nx;
          if (roles[j] != 0 && !seen[j]) {
            seen[j] = true;
            todo.push_back(j);
          }
        }
    }
    best = std::max(best, size);
    all += size;
  }
  return {best, all};
}

}  // namespace

// Each cluster of the desktop strip, alone: its four puffs overlap into one
// cloud around the point where its tiles meet, not four bricks, and it stays
// near the place its tiles were given.
TEST(BgNebula, EveryClusterIsOneCloud) {
  const std::vector<bg::Placement> all = bg::placements(480, 352).nebulae;
  for (std::size_t k = 0; k * 4 < all.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<bg::Placement> alone = all;
    for (std::size_t i = 0; i < alone.size(); ++i)
      if (i / 4 != k) alone[i].tile = "none";
    const std::vector<std::uint8_t> roles = roles_of(alone);
    const auto [piece, painted] = largest_piece(roles, 480, 352);
    EXPECT_GT(painted, 150);
    EXPECT_GE(piece * 100, painted * 95) << piece << " of " << painted;
    const bg::Placement& corner = all[k * 4];
    const int mx = corner.x + TILE, my = corner.y + TILE;
    if (mx >= 0 && mx < 480 && my < 352) {
      EXPECT_GE(roles[static_cast<std::size_t>(my) * 480 + mx], 2) << "the heart, where the four tiles meet";
    }
    for (int y = 0; y < 352; ++y)
      for (int x = 0; x < 480; ++x) {
        if (roles[static_cast<std::size_t>(y) * 480 + x] == 0) continue;
        // Vertically through the wrap: the strip is 352 high.
        const int dy = ((y - corner.y) % 352 + 352) % 352;
        ASSERT_TRUE(x >= corner.x - 4 && x < corner.x + 2 * TILE + 4 && (dy < 2 * TILE + 4 || dy >= 352 - 4))
            << "a cloud pixel far from its cluster at " << x << "," << y;
      }
  }
}

TEST(BgNebula, RolesRampAndWrap) {
  const bg::Placements p = bg::placements(480, 352);
  const std::vector<std::uint8_t> roles = roles_of(p.nebulae);
  ASSERT_EQ(roles.size(), 480u * 352u);
  std::array<int, 4> count{};
  for (std::uint8_t r : roles) {
    ASSERT_LE(r, 3);
    ++count[r];
  }
  // Every step of the ramp shows, the hearts the least of the three.
  for (int r = 1; r <= 3; ++r) EXPECT_GT(count[static_cast<std::size_t>(r)], 500) << r;
  EXPECT_LT(count[3], count[1]);
  // A cloud crossing the strip's bottom goes on at its top, at the same place across.
  const std::vector<std::uint8_t> low = roles_of({{"nebula_a", 200, 340}, {"nebula_a", 216, 340}});
  int top = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 190; x < 240; ++x) top += low[static_cast<std::size_t>(y) * 480 + x] != 0;
  EXPECT_GT(top, 20);
  // Puffs beyond the sides are cut, and nothing is asked of an empty strip.
  EXPECT_EQ(roles_of({{"nebula_a", -40, 10}, {"nebula_b", 600, 10}}), std::vector<std::uint8_t>(480u * 352u, 0));
  EXPECT_TRUE(roles_of(p.nebulae, 0, 352).empty());
}

// The clouds as drawn: hard pixels of the sector's roles 1 to 3, nothing else.
TEST(BgNebula, CloudsAreExactRoleColours) {
  static const std::vector<TileArt> clouds = game_tiles([](std::string_view n) { return n.starts_with("nebula"); });
  const TileSet set{TILE, ROLES, SECTORS, clouds};
  Canvas c;
  bg::Bg b(set);
  b.resize(W, H, 2);
  for (const char* sector : {"JADE", "AMBER"}) {
    b.set_sector(sector, true);
    b.draw(c.s.get());
    std::set<Uint32> seen;
    for (Uint32 p : c.pixels()) seen.insert(p);
    EXPECT_EQ(seen, (std::set<Uint32>{role(sector, 0), role(sector, 1), role(sector, 2), role(sector, 3)})) << sector;
  }
}

TEST(BgState, ResizeRepaintsOnlyOnChange) {
  bg::Bg b;
  EXPECT_EQ(b.scale(), 2);
  EXPECT_TRUE(b.resize(W, H, 2));
  EXPECT_FALSE(b.resize(W, H, 2));
  EXPECT_FALSE(b.resize(W, H));     // 2 when absent
  EXPECT_FALSE(b.resize(W, H, 0));  // and when 0
  EXPECT_EQ(b.side_width(), 44);
  EXPECT_EQ(b.frieze_height(), 32);
  EXPECT_TRUE(b.resize(W, H, 3));
  EXPECT_EQ(b.side_width(), 66);
  EXPECT_EQ(b.frieze_height(), 48);
  EXPECT_TRUE(b.resize(800, H, 3));
  EXPECT_FALSE(b.resize(800, H, 2.6));  // js_round to 3
}

TEST(BgState, SectorSwitches) {
  bg::Bg b;
  EXPECT_EQ(b.sector(), "JADE");
  b.set_sector("jade");
  EXPECT_FALSE(b.swapping());
  b.set_sector(1.0, true);  // a hard cut
  EXPECT_EQ(b.sector(), "TEAL");
  EXPECT_FALSE(b.swapping());
  b.set_sector("magenta");
  EXPECT_EQ(b.sector(), "MAGENTA");
  EXPECT_TRUE(b.swapping());
  ticks(b, 20);
  EXPECT_TRUE(b.swapping());
  ticks(b, 1);  // the 21st tick ends it
  EXPECT_FALSE(b.swapping());
  b.set_sector(-1.0);
  EXPECT_EQ(b.sector(), "AMBER");
  ticks(b, 10, 0.5);  // the dissolve runs by ticks, whatever the speed
  b.set_sector("AMBER", true);
  EXPECT_FALSE(b.swapping());
}

TEST(BgDraw, NothingBeforeTheFirstResize) {
  Canvas c;
  c.clear(0x123456);
  bg::Bg b;
  b.draw(c.s.get(), 0);
  EXPECT_EQ(c.at(0, 0), 0x123456u);
  EXPECT_EQ(c.at(480, 340), 0x123456u);
}

TEST(BgDraw, FarLayerCoversTheWholeSurface) {
  Canvas c;
  c.clear(0xff00ff);
  bg::Bg b;
  b.resize(W, H, 2);
  for (int sector = 0; sector < 4; ++sector) {
    b.set_sector(sector, true);
    b.draw(c.s.get());
    for (Uint32 p : c.pixels()) ASSERT_NE(p, 0xff00ffu) << b.sector();
  }
}

TEST(BgDraw, SideColumnsAndFrieze) {
  Canvas c;
  bg::Bg b;
  b.resize(W, H, 2);
  // Where a tile is see-through the layers behind show; nothing to check there.
  auto expect_at = [&](int x, int y, std::optional<Uint32> want) {
    if (want) {
      EXPECT_EQ(c.at(x, y), *want) << x << "," << y;
    }
  };
  auto check_columns = [&](int off) {
    for (int y = 0; y < H; ++y) {
      const int ay = ((y / 2 - off) % bg::PERIOD + bg::PERIOD) % bg::PERIOD, ty = ay % TILE;
      const std::string_view pillar = bg::PILLAR[static_cast<std::size_t>(ay / TILE)];
      // Left: the rim alone at the outer edge; the pillar over the rim from art x 6.
      expect_at(0, y, tile_px("rim_l", 0, ty));
      expect_at(1, y, tile_px("rim_l", 0, ty));
      const auto shaft = tile_px(pillar, 0, ty);
      expect_at(12, y, shaft ? shaft : tile_px("rim_l", 6, ty));
      // Right: the pillar from 916, the rim at the outer edge.
      expect_at(916, y, shaft);
      expect_at(947, y, tile_px(pillar, 15, ty));
      expect_at(959, y, tile_px("rim_r", 15, ty));
    }
  };
  b.draw(c.s.get());
  check_columns(0);
  // The near layer moves one art pixel every two ticks.
  ticks(b, 2);
  b.draw(c.s.get());
  check_columns(1);
  ticks(b, 2000);
  b.draw(c.s.get());
  check_columns(static_cast<int>(bg::layer_offset(4004, Layer::near, bg::PERIOD)));

  // The frieze covers rows 0 to 31 over everything, and does not scroll.
  b.draw(c.s.get(), 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(c.at(x, y), *tile_px("frieze", (x / 2) % TILE, y / 2)) << x << "," << y;
  bool differs = false;
  for (int x = 0; x < W; ++x) differs |= c.at(x, 32) != *tile_px("frieze", (x / 2) % TILE, 15);
  EXPECT_TRUE(differs);
}

TEST(BgDraw, FarLayerScrollsByWholeArtPixelsAndWraps) {
  Canvas before, after;
  bg::Bg b(SKY_SET);
  b.resize(W, H, 2);
  b.draw(before.s.get());
  EXPECT_EQ(before.at(100, 0), role("JADE", 5));
  EXPECT_EQ(before.at(100, 30), role("JADE", 7));  // tile row 15, two device rows
  EXPECT_EQ(before.at(100, 29), role("JADE", 5));
  ticks(b, 5);  // 10 half steps: not yet one art pixel
  b.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 0));
  ticks(b, 1);
  b.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 2));
  // The strip's last row (tile row 15 of its last tile row) wrapped to the top.
  EXPECT_EQ(after.at(100, 0), role("JADE", 7));
  EXPECT_EQ(after.at(100, 1), role("JADE", 7));
  EXPECT_EQ(after.at(100, 2), role("JADE", 5));

  // Half speed takes twice as long.
  bg::Bg slow(SKY_SET);
  slow.resize(W, H, 2);
  ticks(slow, 11, 0.5);
  slow.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 0));
  ticks(slow, 1, 0.5);
  slow.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 2));
}

// The sky alone, scrolled part of a tile, against its tiles pixel by pixel:
// each art pixel an S x S block, at the scales windows use, inside a clip
// that cuts art pixels at both sides, and on a target of another format.
TEST(BgDraw, SkyIsItsTilesWidenedByTheScale) {
  static const std::vector<TileArt> sky = game_tiles([](std::string_view n) { return n.starts_with("sky_"); });
  const TileSet set{TILE, ROLES, SECTORS, sky};
  std::map<std::string_view, std::array<std::optional<fx::Rgb>, TILE * TILE>> tile_cache;
  struct Case {
    int scale;
    SDL_Rect clip;  // w 0: none
    Uint32 format;
  };
  const Case cases[] = {
      {2, {}, SDL_PIXELFORMAT_RGB888},
      {2, {7, 5, 301, 97}, SDL_PIXELFORMAT_RGB888},
      {3, {}, SDL_PIXELFORMAT_RGB888},
      {3, {4, 61, 200, 50}, SDL_PIXELFORMAT_RGB888},
      {4, {1, 3, 90, 70}, SDL_PIXELFORMAT_RGB888},
      {3, {5, 2, 77, 40}, SDL_PIXELFORMAT_RGB565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + " clip w " + std::to_string(c.clip.w) + " " +
                 SDL_GetPixelFormatName(c.format));
    bg::Bg b(set);
    b.resize(W, H, c.scale);
    ticks(b, 40);  // 80 half steps: the sky 6 art pixels down
    platform::SurfacePtr t(SDL_CreateRGBSurfaceWithFormat(0, W, H, SDL_BITSPERPIXEL(c.format), c.format));
    const Uint32 fill = SDL_MapRGB(t->format, 255, 0, 255);
    SDL_FillRect(t.get(), nullptr, fill);
    if (c.clip.w > 0) SDL_SetClipRect(t.get(), &c.clip);
    b.draw(t.get());
    const int ah = (H + c.scale - 1) / c.scale, strip_h = (ah + TILE - 1) / TILE * TILE;
    const int off = static_cast<int>(bg::layer_offset(80, Layer::far, strip_h));
    const int bpp = t->format->BytesPerPixel;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Uint32 want = fill;
        if (c.clip.w == 0 || (x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y && y < c.clip.y + c.clip.h)) {
          const int ax = x / c.scale, ay = (y / c.scale - off + strip_h) % strip_h;
          const bg::SkyCell cell = bg::sky_cell(ax / TILE, ay / TILE);
          const int tx = cell.mirrored ? TILE - 1 - ax % TILE : ax % TILE;
          auto tile = tile_cache.find(cell.tile);
          if (tile == tile_cache.end())
            tile = tile_cache.emplace(cell.tile, bg::tile_pixels(VEXTARIS_TILES, cell.tile, "JADE")).first;
          const Uint32 rgb = packed(*tile->second[static_cast<std::size_t>(ay % TILE * TILE + tx)]);
          want = SDL_MapRGB(t->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff);
        }
        Uint32 got = 0;
        std::memcpy(&got, static_cast<const Uint8*>(t->pixels) + y * t->pitch + x * bpp, static_cast<std::size_t>(bpp));
        if (got != want) FAIL() << "at " << x << "," << y << ": " << got << " not " << want;
      }
  }
}

// The stars go with the sky, the distant stars take twice as long, the
// clouds half as long.
TEST(BgDraw, StarAndCloudLayersScrollAtTheirSpeeds) {
  struct Case {
    const char* name;
    const TileSet* set;
    int still;  // ticks that do not yet move it one art pixel
  };
  for (const Case c :
       {Case{"stars", &STARS_SET, 5}, Case{"distant stars", &DEEP_SET, 11}, Case{"clouds", &NEBULA_SET, 2}}) {
    SCOPED_TRACE(c.name);
    Canvas before, after;
    bg::Bg b(*c.set);
    b.resize(W, H, 2);
    b.draw(before.s.get());
    ticks(b, c.still);
    b.draw(after.s.get());
    EXPECT_TRUE(moved_down(before, after, 0));
    ticks(b, 1);
    b.draw(after.s.get());
    EXPECT_TRUE(moved_down(before, after, 2));
    EXPECT_NE(after.pixels(), before.pixels());
  }
}

// Behind the menus: the same sky and stars, scrolled the same, and nothing of
// the clouds, the columns or the frieze.
TEST(BgDraw, QuietSkyIsTheBackdropWithoutCloudsOrColumns) {
  static const std::vector<TileArt> sky = game_tiles(
      [](std::string_view n) { return n.starts_with("sky") || n.starts_with("star") || n.starts_with("deep"); });
  const TileSet sky_set{TILE, ROLES, SECTORS, sky};
  bg::Bg full, only_sky(sky_set);
  Canvas quiet, want;
  for (bg::Bg* b : {&full, &only_sky}) {
    b->resize(W, H, 2);
    b->set_sector("TEAL", true);
    ticks(*b, 100);
  }
  full.draw_sky(quiet.s.get());
  only_sky.draw(want.s.get(), 0);
  EXPECT_EQ(quiet.pixels(), want.pixels());
  // It dissolves between sectors as the whole backdrop does.
  full.set_sector("AMBER");
  only_sky.set_sector("AMBER");
  ticks(full, 8);
  ticks(only_sky, 8);
  full.draw_sky(quiet.s.get());
  only_sky.draw(want.s.get());
  EXPECT_EQ(quiet.pixels(), want.pixels());
}

TEST(BgDraw, DissolveRevealsCellsInBayerOrder) {
  Canvas c;
  bg::Bg b(SKY_SET);
  b.resize(W, H, 2);
  // Whether a 32 x 32 cell shows a sector, read in its middle (the last row is cut short).
  auto shows = [&](int q, int r, std::string_view sector) {
    const Uint32 p = c.at(q * 32 + 16, std::min(r * 32 + 16, H - 1));
    return p == role(sector, 5) || p == role(sector, 7);
  };
  auto expect_level = [&](std::string_view from, std::string_view to, int level) {
    int shown = 0;
    for (int r = 0; r * 32 < H; ++r)
      for (int q = 0; q * 32 < W; ++q) {
        const bool revealed = bg::BAYER4[static_cast<std::size_t>((r % 4) * 4 + q % 4)] < level;
        if (!shows(q, r, revealed ? to : from)) {
          ADD_FAILURE() << "cell " << q << "," << r << " at level " << level;
          return -1;
        }
        shown += revealed;
      }
    return shown;
  };
  b.set_sector("TEAL");
  b.draw(c.s.get());
  // 30 x 22 cells: thresholds 0 and 1 sit at (0, 0) and (2, 2) of each 4 x 4 group.
  EXPECT_EQ(expect_level("JADE", "TEAL", 2), 8 * 6 + 7 * 5);
  ticks(b, 9);  // step 3: level 8, half of every group
  b.draw(c.s.get());
  expect_level("JADE", "TEAL", 8);
  // A change during the dissolve starts again from the sector it was going to.
  b.set_sector("MAGENTA");
  b.draw(c.s.get());
  expect_level("TEAL", "MAGENTA", 2);
  ticks(b, 20);
  b.draw(c.s.get());
  expect_level("TEAL", "MAGENTA", 14);
  ticks(b, 1);
  EXPECT_FALSE(b.swapping());
  b.draw(c.s.get());
  expect_level("MAGENTA", "MAGENTA", 16);
  // A hard cut shows the new sector in full at once.
  b.set_sector("AMBER", true);
  b.draw(c.s.get());
  expect_level("AMBER", "AMBER", 16);
}

TEST(BgDraw, ClockWrapsPastOneBillion) {
  bg::Bg b(SKY_SET);
  b.resize(W, H, 2);
  Canvas start, later;
  b.draw(start.s.get());
  // 500,000,000 ticks reach 1e9 half steps exactly; one more passes it and starts over.
  for (int i = 0; i < 500'000'001; ++i) b.update();
  b.draw(later.s.get());
  EXPECT_TRUE(moved_down(start, later, 0));
}

TEST(BgRenderer, DrawsTheBackdropWithItsFrieze) {
  TempDir dir;
  Sprites sprites{dir.path()};
  Canvas c;
  Renderer with(c.s.get(), &sprites, nullptr, nullptr, true);
  ASSERT_NE(with.bg(), nullptr);
  EXPECT_EQ(with.tile_scale(), 2);
  EXPECT_EQ(with.side_w(), 44);
  with.render(nullptr);
  EXPECT_EQ(with.bg()->scale(), 2);
  EXPECT_EQ(c.at(480, 0), *tile_px("frieze", 0, 0));
  // The pillar's shaft, art x 6 + 8, repeating every 128 art pixels.
  EXPECT_EQ(c.at(28, 40), *tile_px("pillar_mid", 8, 4));
  EXPECT_EQ(c.at(28, 40 + 256), *tile_px("pillar_mid", 8, 4));

  // A tile set of its own colours it.
  Renderer sky(c.s.get(), &sprites, nullptr, &SKY_SET, true);
  sky.render(nullptr);
  EXPECT_EQ(c.at(480, 100), role("JADE", 5));

  Renderer without(c.s.get(), &sprites, nullptr, nullptr, false);
  EXPECT_EQ(without.bg(), nullptr);
  EXPECT_EQ(without.side_w(), 38);
  EXPECT_EQ(without.tile_scale(), 2);
  without.render(nullptr);
  EXPECT_EQ(c.at(480, 0), 0x040807u);
  EXPECT_EQ(c.at(0, 300), 0x040807u);
  c.clear(0x123456);
  without.render_sky();
  for (Uint32 p : c.pixels()) ASSERT_EQ(p, 0x040807u);

  // At a larger view scale the columns keep their art width in logical units.
  with.set_view(at_scale(1.5));
  EXPECT_EQ(with.tile_scale(), 3);
  EXPECT_EQ(with.side_w(), 44);
}

// Writes backdrop_<sector>.png and backdrop_dissolve.png into the build
// folder to be looked at: the whole 960 x 680 backdrop as the game draws it.
TEST(BgPictures, WholeBackdropOfEverySector) {
  Canvas c;
  bg::Bg b;
  b.resize(W, H, 2);
  ticks(b, 240);
  const std::filesystem::path out(VEXTARIS_BUILD_DIR);
  for (int sector = 0; sector < 4; ++sector) {
    b.set_sector(sector, true);
    b.draw(c.s.get(), 0);
    const std::string name = "backdrop_" + platform::ascii_lower(b.sector()) + ".png";
    EXPECT_EQ(IMG_SavePNG(c.s.get(), (out / name).string().c_str()), 0) << IMG_GetError();
  }
  b.set_sector("JADE", true);
  b.set_sector("MAGENTA");
  ticks(b, 10);
  b.draw(c.s.get(), 0);
  EXPECT_EQ(IMG_SavePNG(c.s.get(), (out / "backdrop_dissolve.png").string().c_str()), 0) << IMG_GetError();
}

// The runs of a keyed layer draw exactly what a keyed blit of the layer
// scaled by k draws: through the row splits the scrolling asks for, past the
// layer's ends, inside a clip rectangle and onto a target of another format;
// and they mark exactly the cells that draw paints in.
TEST(BgRuns, DrawLikeAKeyedBlitOfTheScaledLayer) {
  constexpr int AW = 37, AH = 23;
  platform::SurfacePtr art = make_keyed_surface(AW, AH);
  ASSERT_TRUE(art);
  // Runs of all lengths: a pixel is painted where a hash says so; below row
  // 12 only three dots, one ending on a cell's edge when widened by 2.
  auto painted = [](int x, int y, std::uint32_t h) {
    if (y < 12) return h % 3 != 0;
    return (x == 7 && y == 20) || (x == 30 && y == 13) || (x == 2 && y == 16);
  };
  for (int y = 0; y < AH; ++y)
    for (int x = 0; x < AW; ++x)
      if (const std::uint32_t h = bg::hash(x, y); painted(x, y, h))
        static_cast<Uint32*>(art->pixels)[y * art->pitch / 4 + x] = h & 0xffffff;
  const bg::Runs runs(art.get());
  struct Case {
    int k, sy, h, dy;
    SDL_Rect clip;  // w 0: none
    Uint32 format;
  };
  const Case cases[] = {
      {2, 0, 46, 0, {}, SDL_PIXELFORMAT_RGB888},
      {2, 13, 20, 5, {}, SDL_PIXELFORMAT_RGB888},  // starts inside an art row
      {3, 60, 40, 0, {}, SDL_PIXELFORMAT_RGB888},  // runs past the layer's end
      {3, -7, 30, 4, {}, SDL_PIXELFORMAT_RGB888},  // starts above it
      {2, 3, 40, 2, {5, 7, 31, 19}, SDL_PIXELFORMAT_RGB888},
      {1, 0, 23, 0, {}, SDL_PIXELFORMAT_RGB888},
      {2, 9, 30, 1, {3, 2, 50, 30}, SDL_PIXELFORMAT_ARGB8888},
      {2, 0, 46, 0, {}, SDL_PIXELFORMAT_RGB565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("k " + std::to_string(c.k) + " sy " + std::to_string(c.sy) + " format " +
                 SDL_GetPixelFormatName(c.format));
    // The reference: the art widened by k, keyed, blitted by SDL.
    platform::SurfacePtr big = make_keyed_surface(AW * c.k, AH * c.k);
    for (int y = 0; y < big->h; ++y)
      for (int x = 0; x < big->w; ++x)
        static_cast<Uint32*>(big->pixels)[y * big->pitch / 4 + x] =
            static_cast<const Uint32*>(art->pixels)[y / c.k * art->pitch / 4 + x / c.k];
    auto target = [&] {
      platform::SurfacePtr t(SDL_CreateRGBSurfaceWithFormat(0, 80, 70, SDL_BITSPERPIXEL(c.format), c.format));
      SDL_FillRect(t.get(), nullptr, SDL_MapRGB(t->format, 9, 80, 200));
      if (c.clip.w > 0) SDL_SetClipRect(t.get(), &c.clip);
      return t;
    };
    platform::SurfacePtr want = target(), got = target();
    SDL_Rect from{0, c.sy, big->w, c.h}, at{0, c.dy, 0, 0};
    SDL_BlitSurface(big.get(), &from, want.get(), &at);
    runs.draw(got.get(), c.k, c.sy, c.h, c.dy);
    for (int y = 0; y < want->h; ++y)
      ASSERT_EQ(0, std::memcmp(static_cast<Uint8*>(want->pixels) + y * want->pitch,
                               static_cast<Uint8*>(got->pixels) + y * got->pitch,
                               static_cast<std::size_t>(want->w) * want->format->BytesPerPixel))
          << "row " << y;
    // Marked: exactly the cells where the unclipped draw paints a pixel.
    if (c.clip.w > 0) continue;
    Dirty marked(want->w, want->h);
    runs.mark(marked, c.k, c.sy, c.h, c.dy);
    const platform::SurfacePtr blank = target();
    const int bpp = want->format->BytesPerPixel;
    int empty = 0;
    for (int cy = 0; cy < want->h; cy += Dirty::CELL)
      for (int cx = 0; cx < want->w; cx += Dirty::CELL) {
        bool painted = false;
        for (int y = cy; y < std::min(cy + Dirty::CELL, want->h); ++y)
          painted |= std::memcmp(static_cast<Uint8*>(want->pixels) + y * want->pitch + cx * bpp,
                                 static_cast<Uint8*>(blank->pixels) + y * blank->pitch + cx * bpp,
                                 static_cast<std::size_t>(std::min(Dirty::CELL, want->w - cx) * bpp)) != 0;
        EXPECT_EQ(marked.covers(cx, cy), painted) << "cell at " << cx << "," << cy;
        empty += !painted;
      }
    EXPECT_GT(empty, 0);
  }
}
