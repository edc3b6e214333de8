#include "canvas.hpp"
#include "render/bg.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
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
const TileSet SKY_SET{TILE, ROLES, SECTORS, SKY_ONLY};
const TileSet NEBULA_SET{TILE, ROLES, SECTORS, NEBULA_ONLY};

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
  // Small strips keep a minimum; a degenerate one still places without fault.
  EXPECT_EQ(bg::placements(10, 10).stars.size(), 6u);
  EXPECT_EQ(bg::placements(10, 10).nebulae.size(), 12u);
  EXPECT_EQ(bg::placements(0, 0).stars.size(), 6u);
}

TEST(BgMaths, SkyCellsOfTheFirstRow) {
  std::vector<int> b;
  for (int q = 0; q < 10; ++q)
    if (bg::hash(q, 0) % 5 == 0) b.push_back(q);
  EXPECT_EQ(b, (std::vector<int>{0, 2, 9}));
}

TEST(BgMaths, LayerOffsets) {
  EXPECT_EQ(bg::layer_offset(12, Layer::far, 352), 1);
  EXPECT_EQ(bg::layer_offset(12, Layer::mid, 352), 2);
  EXPECT_EQ(bg::layer_offset(12, Layer::near, 128), 3);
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

TEST(BgDraw, MiddleLayerScrollsTwiceAsFast) {
  Canvas before, after;
  bg::Bg b(NEBULA_SET);
  b.resize(W, H, 2);
  b.draw(before.s.get());
  ticks(b, 2);
  b.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 0));
  ticks(b, 1);
  b.draw(after.s.get());
  EXPECT_TRUE(moved_down(before, after, 2));
  EXPECT_NE(after.pixels(), before.pixels());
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
