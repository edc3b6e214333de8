#include "render/tiles.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "fingerprint.hpp"
#include "fx/colour.hpp"
#include "fx/themes.hpp"
#include "platform/sdl_ptr.hpp"

namespace fx = vextaris::fx;
namespace render = vextaris::render;
using render::TILE;

namespace {

char at(std::string_view tile, int x, int y) { return tile[static_cast<std::size_t>(y * TILE + x)]; }

std::string_view tile(std::string_view name) {
  const std::string_view p = render::VEXTARIS_TILES.pixels(name);
  EXPECT_EQ(p.size(), 256u) << name;
  return p;
}

std::set<char> used(std::string_view pixels) {
  std::set<char> s(pixels.begin(), pixels.end());
  s.erase('.');
  return s;
}

}  // namespace

TEST(Tiles, SectorPalettes) {
  const render::TileSet& set = render::VEXTARIS_TILES;
  EXPECT_EQ(set.tile, 16);
  EXPECT_EQ(set.roles, 10);
  ASSERT_EQ(set.sectors.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const render::SectorColors& s = set.sectors[i];
    EXPECT_EQ(s.name, fx::THEMES[i].name);
    EXPECT_EQ(s.roles[0], fx::PALETTE.bg) << s.name;
    EXPECT_EQ(s.roles[8], fx::PALETTE.gold) << s.name;
  }
  EXPECT_EQ(set.palette("JADE")->at(7), fx::PALETTE.jade_bright);
  EXPECT_EQ(set.palette("MAGENTA")->at(7), fx::PALETTE.pink);
  EXPECT_EQ(set.palette("AMBER")->at(7), fx::PALETTE.gold_deep);
  EXPECT_EQ(set.palette("JADE")->at(9), fx::PALETTE.text);
  EXPECT_EQ(set.palette("TEAL")->at(3), "#0e3638");
  EXPECT_EQ(set.palette("MAGENTA")->at(5), "#6b1a47");
  EXPECT_EQ(set.palette("AMBER")->at(6), "#a8782e");
  EXPECT_EQ(set.palette("AMBER")->at(9), "#fffbe6");
  EXPECT_EQ(set.palette("OCHRE"), nullptr);
  EXPECT_EQ(set.pixels("nope"), "");
}

TEST(Tiles, EachTileKeepsToItsRoles) {
  struct Case {
    std::string_view name;
    std::string_view roles;
  };
  ASSERT_EQ(render::TILES.size(), 17u);
  for (const Case c :
       {Case{"sky_a", "01"}, Case{"sky_b", "012"}, Case{"nebula_a", "0123"}, Case{"nebula_b", "0123"},
        Case{"star_a", "569"}, Case{"star_b", "69"}, Case{"pillar_top", "0234567"}, Case{"pillar_mid", "02345"},
        Case{"pillar_base", "023456"}, Case{"frieze", "123458"}, Case{"rim_l", "012"}, Case{"rim_r", "012"},
        Case{"sky_c", "01"}, Case{"sky_d", "01"}, Case{"sky_e", "01"}, Case{"deep_a", "456"}, Case{"deep_b", "456"}}) {
    const std::set<char> u = used(tile(c.name));
    for (char r : u) EXPECT_NE(c.roles.find(r), std::string_view::npos) << c.name << " uses role " << r;
    // The tiles that carry a lit or gold role actually show it.
    for (char must : std::string_view("789"))
      if (c.roles.find(must) != std::string_view::npos) {
        EXPECT_TRUE(u.count(must)) << c.name << " lacks " << must;
      }
  }
  // The painted tiles cover their whole square.
  for (std::string_view name : {"sky_a", "sky_b", "sky_c", "sky_d", "sky_e", "frieze"})
    EXPECT_EQ(tile(name).find('.'), std::string_view::npos) << name;
}

// Every tile as it was first drawn, in its place in the set: redrawing one is
// a choice made here, never a side effect of how the tiles reach the program.
TEST(Tiles, PicturesAreTheOnesDrawn) {
  struct Pinned {
    std::string_view name;
    std::uint64_t print;
  };
  constexpr Pinned PINNED[] = {
      {"sky_a", 0x3a41a5cce9a2a9a3},      {"sky_b", 0xdb3511a7b3d80cef},      {"nebula_a", 0xfe40b42f513007ce},
      {"nebula_b", 0xc7cd0a809d74374c},   {"star_a", 0x388f0fcd43c59127},     {"star_b", 0x9619575e8a5ecc90},
      {"pillar_top", 0xf8ba11d8ecff77d7}, {"pillar_mid", 0xa74e0334e83854ae}, {"pillar_base", 0x6060ddcbbeb4af0d},
      {"frieze", 0xef870fb397b2347f},     {"rim_l", 0xa0359a4698ca230f},      {"rim_r", 0xdaae231067c8dcbb},
      {"sky_c", 0xd5d04161dab87bc3},      {"sky_d", 0x1d2b7ac311da1f05},      {"sky_e", 0x73f1d50a95949d3b},
      {"deep_a", 0x95e226c978569148},     {"deep_b", 0xcecb01bd9771c736},
  };
  ASSERT_EQ(render::TILES.size(), std::size(PINNED));
  for (std::size_t i = 0; i < std::size(PINNED); ++i) {
    EXPECT_EQ(render::TILES[i].name, PINNED[i].name) << i;
    EXPECT_EQ(fingerprint(render::TILES[i].pixels), PINNED[i].print) << PINNED[i].name;
  }
}

// The named stars sit exactly where they belong; every other pixel of a star
// tile is a lone faint point, clear of the star, that fills the field out.
TEST(Tiles, StarsAreExactlyWhereTheyBelong) {
  std::string a(256, '.'), b(256, '.');
  auto put = [](std::string& t, int x, int y, char c) { t[static_cast<std::size_t>(y * TILE + x)] = c; };
  for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    put(a, 5 + dx, 4 + dy, '5');
    put(b, 7 + dx, 7 + dy, '6');
  }
  put(a, 12, 10, '9');
  put(a, 3, 12, '6');
  put(b, 7, 7, '9');
  for (auto [name, named] : {std::pair{"star_a", a}, {"star_b", b}}) {
    const std::string_view t = tile(name);
    int extra = 0;
    for (int y = 0; y < TILE; ++y)
      for (int x = 0; x < TILE; ++x) {
        const char want = at(named, x, y), got = at(t, x, y);
        if (want != '.') {
          EXPECT_EQ(got, want) << name << " " << x << "," << y;
          continue;
        }
        if (got == '.') continue;
        ++extra;
        EXPECT_NE(got, '9') << name << ": the white points are the named ones, " << x << "," << y;
        for (int ny = std::max(0, y - 1); ny <= std::min(TILE - 1, y + 1); ++ny)
          for (int nx = std::max(0, x - 1); nx <= std::min(TILE - 1, x + 1); ++nx)
            if (nx != x || ny != y) {
              EXPECT_EQ(at(t, nx, ny), '.') << name << ": " << x << "," << y << " is not alone";
            }
      }
    EXPECT_GE(extra, 2) << name;
    EXPECT_LE(extra, 4) << name << ": a tile repeats across the sky; it must not look crowded";
  }
}

// The open sky's scatters and the distant stars are lone points: a speck or
// a star of the slow layer never touches another lit pixel. The scatters all
// differ, or neighbouring sky cells would repeat after all.
TEST(Tiles, SpecksAndDistantStarsAreLonePoints) {
  std::set<std::string_view> seen;
  for (std::string_view name : {"sky_a", "sky_c", "sky_d", "sky_e", "deep_a", "deep_b"}) {
    const std::string_view t = tile(name);
    const char empty = name.starts_with("sky") ? '0' : '.';
    int points = 0;
    for (int y = 0; y < TILE; ++y)
      for (int x = 0; x < TILE; ++x) {
        if (at(t, x, y) == empty) continue;
        ++points;
        for (int ny = std::max(0, y - 1); ny <= std::min(TILE - 1, y + 1); ++ny)
          for (int nx = std::max(0, x - 1); nx <= std::min(TILE - 1, x + 1); ++nx)
            if (nx != x || ny != y) {
              EXPECT_EQ(at(t, nx, ny), empty) << name << ": " << x << "," << y << " is not alone";
            }
      }
    EXPECT_GE(points, 2) << name;
    EXPECT_TRUE(seen.insert(t).second) << name << " repeats another tile";
  }
}

TEST(Tiles, PillarShapes) {
  const std::string_view top = tile("pillar_top"), mid = tile("pillar_mid"), base = tile("pillar_base");
  for (int y = 0; y < TILE; ++y)
    for (int x = 0; x < TILE; ++x) {
      // The shaft is 12 wide, columns 2 to 13, in every row of the middle tile.
      EXPECT_EQ(at(mid, x, y) == '.', x < 2 || x > 13) << x << "," << y;
      // The capital opens and the base closes with full-width slabs.
      if (y <= 4) {
        EXPECT_NE(at(top, x, y), '.') << x << "," << y;
      }
      if (y >= 11) {
        EXPECT_NE(at(base, x, y), '.') << x << "," << y;
      }
    }
  // The shaft meets the middle tiles at the same width: top's last row and
  // base's first row fill exactly columns 2 to 13.
  for (int x = 0; x < TILE; ++x) {
    const bool shaft = x >= 2 && x <= 13;
    EXPECT_EQ(at(top, x, 15) != '.', shaft);
    EXPECT_EQ(at(base, x, 0) != '.', shaft);
  }
  // Lit from the top left: the capital's top row is bright, its right edge dark.
  EXPECT_EQ(at(top, 0, 0), '7');
  EXPECT_LE(at(top, 15, 2), '3');
}

TEST(Tiles, FriezeAndRims) {
  const std::string_view frieze = tile("frieze");
  for (int y : {0, 1, 3, 4, 13, 14, 15})
    for (int x = 1; x < TILE; ++x) EXPECT_EQ(at(frieze, x, y), at(frieze, 0, y)) << "stripe row " << y;
  EXPECT_EQ(std::count(frieze.begin(), frieze.end(), '8'), 2);
  std::set<char> fret;
  for (int y = 5; y <= 12; ++y)
    for (int x = 0; x < TILE; ++x) fret.insert(at(frieze, x, y));
  EXPECT_TRUE(fret.count('4') && fret.count('5'));

  const std::string_view l = tile("rim_l"), r = tile("rim_r");
  for (int y = 0; y < TILE; ++y) {
    int width = 0;
    while (width < TILE && at(l, width, y) != '.') ++width;
    EXPECT_GE(width, 4) << y;
    EXPECT_LE(width, 10) << y;
    for (int x = 0; x < TILE; ++x) {
      EXPECT_EQ(at(l, x, y) == '.', x >= width) << "ragged band from the outer edge, row " << y;
      EXPECT_EQ(at(r, x, y), at(l, TILE - 1 - x, y)) << x << "," << y;
    }
  }
}

namespace {

using vextaris::platform::SurfacePtr;

// See-through pixels stay as they are; role 0 only where the tile paints it.
void paint_tile(SDL_Surface* s, std::string_view name, const render::SectorPalette& pal, int ox, int oy, int zoom) {
  const std::string_view p = render::VEXTARIS_TILES.pixels(name);
  const bool opaque = name.starts_with("sky_") || name == "frieze";
  for (int y = 0; y < TILE; ++y)
    for (int x = 0; x < TILE; ++x) {
      const char c = at(p, x, y);
      if (c == '.' || (c == '0' && !opaque)) continue;
      const fx::Rgb rgb = fx::hex_to_rgb(pal[static_cast<std::size_t>(c - '0')]);
      SDL_Rect rect{ox + x * zoom, oy + y * zoom, zoom, zoom};
      SDL_FillRect(
          s, &rect,
          SDL_MapRGB(s->format, static_cast<Uint8>(rgb.r), static_cast<Uint8>(rgb.g), static_cast<Uint8>(rgb.b)));
    }
}

Uint32 pixel(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

}  // namespace

// Writes tilesheet.png into the build folder to be looked at: per sector a
// strip of every tile (zoom 4) and a small backdrop built from them the way
// the game lays them out (zoom 3).
TEST(Tiles, SheetOfAllSectors) {
  constexpr int Z = 4, GAP = 4, SZ = 3;
  constexpr int SCENE_W = 22 + 10 * TILE + 22, SCENE_H = 8 * TILE;
  const int count = static_cast<int>(render::TILES.size());
  const int strip_w = count * (TILE * Z + GAP) + GAP;
  const int strip_h = TILE * Z + 2 * GAP;
  const int w = std::max(strip_w, SCENE_W * SZ + 2 * GAP);
  const int block_h = strip_h + SCENE_H * SZ + GAP;
  SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, w, 4 * block_h, 32, SDL_PIXELFORMAT_RGB888));
  ASSERT_TRUE(sheet);
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 40, 40, 48));

  const char* pillar[8] = {"pillar_top", "pillar_mid", "pillar_mid", "pillar_mid",
                           "pillar_mid", "pillar_mid", "pillar_mid", "pillar_base"};
  for (int si = 0; si < 4; ++si) {
    const render::SectorColors& sec = render::SECTORS[static_cast<std::size_t>(si)];
    const int y0 = si * block_h;
    for (int t = 0; t < count; ++t) {
      const int x = GAP + t * (TILE * Z + GAP);
      SDL_Rect back{x, y0 + GAP, TILE * Z, TILE * Z};
      SDL_FillRect(sheet.get(), &back, SDL_MapRGB(sheet->format, 255, 0, 255));
      paint_tile(sheet.get(), render::TILES[static_cast<std::size_t>(t)].name, sec.roles, x, y0 + GAP, Z);
    }
    const int sx = GAP, sy = y0 + strip_h;
    const int right = sx + (SCENE_W - 22) * SZ;
    for (int ty = 0; ty < SCENE_H / TILE; ++ty)
      for (int tx = 0; tx < SCENE_W / TILE + 1; ++tx)
        paint_tile(sheet.get(), (tx * 7 + ty * 3) % 5 == 0 ? "sky_b" : "sky_a", sec.roles, sx + tx * TILE * SZ,
                   sy + ty * TILE * SZ, SZ);
    for (auto [nx, ny] : {std::pair{40, 20}, {120, 70}})
      for (int d = 0; d < 4; ++d)
        paint_tile(sheet.get(), (d == 1 || d == 2) ? "nebula_b" : "nebula_a", sec.roles, sx + (nx + 16 * (d % 2)) * SZ,
                   sy + (ny + 16 * (d / 2)) * SZ, SZ);
    for (auto [px, py, name] : {std::tuple{60, 8, "star_a"}, {100, 40, "star_b"}, {150, 96, "star_a"}})
      paint_tile(sheet.get(), name, sec.roles, sx + px * SZ, sy + py * SZ, SZ);
    for (int r = 0; r < 8; ++r) {
      paint_tile(sheet.get(), "rim_l", sec.roles, sx, sy + 16 * r * SZ, SZ);
      paint_tile(sheet.get(), pillar[r], sec.roles, sx + 6 * SZ, sy + 16 * r * SZ, SZ);
      paint_tile(sheet.get(), "rim_r", sec.roles, right + 6 * SZ, sy + 16 * r * SZ, SZ);
      paint_tile(sheet.get(), pillar[r], sec.roles, right, sy + 16 * r * SZ, SZ);
    }
    for (int tx = 0; tx < SCENE_W / TILE + 1; ++tx)
      paint_tile(sheet.get(), "frieze", sec.roles, sx + tx * TILE * SZ, sy, SZ);

    // The frieze's first pixel is painted in the sector's own colour.
    const fx::Rgb c = fx::hex_to_rgb(sec.roles[static_cast<std::size_t>(at(tile("frieze"), 0, 0) - '0')]);
    EXPECT_EQ(pixel(sheet.get(), sx, sy),
              SDL_MapRGB(sheet->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b)));
  }
  const std::filesystem::path out = std::filesystem::path(VEXTARIS_BUILD_DIR) / "tilesheet.png";
  EXPECT_EQ(IMG_SavePNG(sheet.get(), out.string().c_str()), 0) << IMG_GetError();
}
