#pragma once
// A 960 x 680 surface to draw on and read back, and a renderer fixture with a
// sprite folder of its own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/renderer.hpp"
#include "temp_dir.hpp"

namespace vextaris::render {
// The renderer's insides that tests reach.
struct RendererTestAccess {
  static void set_offset(Renderer& r, int ox, int oy) {
    r._ox = ox;
    r._oy = oy;
  }
  // Draws a boss by any id, even one the game has no name for.
  static void draw_boss(Renderer& r, std::string_view id, const core::Boss& b) { r._draw_boss(id, b); }
  static void draw_boss_bar(Renderer& r, std::string_view id, const core::Boss& b) { r._draw_boss_bar(id, b); }
};

// The default view at another pixel scale.
inline View at_scale(double px_scale) {
  View v;
  v.px_scale = px_scale;
  return v;
}
}  // namespace vextaris::render

// A "#rrggbb" colour as Canvas::at reads it, and the palette's most used ones.
constexpr Uint32 palette_rgb(std::string_view hex) { return vextaris::core::parse_color(hex).rgb; }
inline constexpr Uint32 BG = palette_rgb(vextaris::fx::PALETTE.bg);
inline constexpr Uint32 GOLD = palette_rgb(vextaris::fx::PALETTE.gold);
inline constexpr Uint32 CYAN = palette_rgb(vextaris::fx::PALETTE.cyan);

struct Canvas {
  vextaris::platform::SurfacePtr s;
  explicit Canvas(int w = 960, int h = 680) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)) {}
  // The pixel as 0xrrggbb.
  Uint32 at(int x, int y) const {
    Uint32 v;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
  }
  void clear(Uint32 rgb = 0) {
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff));
  }
  // The x range of colour c in row y between x0 and x1, or (-1, -1).
  std::pair<int, int> span(int y, Uint32 c, int x0 = 0, int x1 = 960) const {
    int lo = -1, hi = -1;
    for (int x = x0; x < x1; ++x)
      if (at(x, y) == c) {
        if (lo < 0) lo = x;
        hi = x;
      }
    return {lo, hi};
  }
  // The y range of colour c in column x, or (-1, -1).
  std::pair<int, int> column(int x, Uint32 c) const {
    int lo = -1, hi = -1;
    for (int y = 0; y < 680; ++y)
      if (at(x, y) == c) {
        if (lo < 0) lo = y;
        hi = y;
      }
    return {lo, hi};
  }
  // Pixels of colour c in the box from (x0, y0) to (x1, y1), exclusive.
  int count(Uint32 c, int x0 = 0, int y0 = 0, int x1 = 960, int y1 = 680) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }
  // The first column holding colour c in rows [y0, y1), or -1.
  int first_column(int y0, int y1, Uint32 c) const {
    for (int x = 0; x < 960; ++x)
      for (int y = y0; y < y1; ++y)
        if (at(x, y) == c) return x;
    return -1;
  }
  // Every pixel, row by row.
  std::vector<Uint32> pixels() const {
    std::vector<Uint32> out;
    out.reserve(static_cast<std::size_t>(s->w * s->h));
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) out.push_back(at(x, y));
    return out;
  }
  // Where colour c is, row by row.
  std::vector<bool> mask(Uint32 c) const {
    std::vector<bool> m(960 * 680);
    for (int y = 0; y < 680; ++y)
      for (int x = 0; x < 960; ++x) m[static_cast<std::size_t>(y * 960 + x)] = at(x, y) == c;
    return m;
  }
};

// A renderer without a background on a cleared canvas, its sprites read from a
// fresh folder.
class RenderFixture : public ::testing::Test {
 protected:
  TempDir dir;
  Canvas c;
  vextaris::render::Sprites sprites{dir.path()};
  std::unique_ptr<vextaris::render::Renderer> r;
  void SetUp() override {
    ASSERT_TRUE(c.s);
    r = std::make_unique<vextaris::render::Renderer>(c.s.get(), &sprites, nullptr, nullptr, false);
    c.clear();
  }
  // A 2 x 2 art-pixel sprite (8 x 8 source pixels) in one colour, gold unless told.
  void write_sprite(const char* name, Uint32 rgb = 0xffd600) {
    vextaris::platform::SurfacePtr img(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(img.get(), nullptr, SDL_MapRGBA(img->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff, 255));
    ASSERT_EQ(IMG_SavePNG(img.get(), (dir.path() / (std::string(name) + ".png")).c_str()), 0);
  }
};
