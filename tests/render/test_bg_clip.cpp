// The backdrop drawn only inside the target's clip rectangle.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "render/bg.hpp"

using namespace vextaris;
using namespace vextaris::render;
using bg::Layer;

namespace {

constexpr int W = 960, H = 680;
constexpr Uint32 FILL = 0x00ff00ff;  // no sector has it

void fill(Canvas& c) { SDL_FillRect(c.s.get(), nullptr, FILL); }

// Whether pixels [x0, x1) of row y are the same in a and b (b's row 0 when b is one row high).
bool same(const Canvas& a, const Canvas& b, int y, int x0, int x1) {
  const int by = b.s->h == 1 ? 0 : y;
  return x0 >= x1 || std::memcmp(static_cast<const Uint8*>(a.s->pixels) + y * a.s->pitch + x0 * 4,
                                 static_cast<const Uint8*>(b.s->pixels) + by * b.s->pitch + x0 * 4,
                                 static_cast<std::size_t>(x1 - x0) * 4) == 0;
}

struct Frame {
  const char* name;
  const char* sector;
  int ticks;
  double speed;
  const char* dissolve_to;  // then dissolve_ticks more ticks; none when null
  int dissolve_ticks;
  std::optional<int> frieze_y;
  bool sky_only;
  int scale;
};

void draw(bg::Bg& b, Canvas& c, const Frame& f) {
  if (f.sky_only)
    b.draw_sky(c.s.get());
  else
    b.draw(c.s.get(), f.frieze_y);
}

}  // namespace

// Drawn through a clip rectangle, every pixel inside is what the whole draw
// paints there and nothing outside is touched.
TEST(BgClip, PaintsInsideTheClipExactlyAsTheWholeDrawAndNothingOutside) {
  const Frame frames[] = {
      {"still", "JADE", 0, 1, nullptr, 0, 0, false, 2},
      {"scrolled, the strips split", "TEAL", 377, 1, nullptr, 0, 0, false, 2},
      {"half speed, no frieze", "AMBER", 251, 0.5, nullptr, 0, std::nullopt, false, 2},
      {"frieze lower down", "MAGENTA", 90, 1, nullptr, 0, 300, false, 2},
      {"mid-dissolve", "JADE", 133, 1, "MAGENTA", 10, 0, false, 2},
      {"mid-dissolve at half speed", "TEAL", 61, 0.5, "AMBER", 4, 0, false, 2},
      {"quiet sky", "AMBER", 200, 1, nullptr, 0, std::nullopt, true, 2},
      {"quiet sky dissolving", "TEAL", 50, 1, "JADE", 13, std::nullopt, true, 2},
      {"scale 3 mid-dissolve", "MAGENTA", 409, 1, "TEAL", 7, 0, false, 3},
  };
  const SDL_Rect clips[] = {
      {300, 200, 50, 40},   // inside the playfield
      {0, 0, W, H},         // all of it
      {517, 333, 1, 1},     // one pixel
      {0, 0, W, 1},         // the top row
      {0, H - 1, W, 1},     // the bottom row
      {W - 1, 0, 1, H},     // the right edge
      {0, 0, 1, H},         // the left edge
      {30, 101, 40, 90},    // across the left column's inner edge
      {900, 500, 40, 30},   // across the right column's inner edge
      {100, 20, 70, 30},    // across the frieze's bottom
      {61, 61, 10, 10},     // across a dissolve cell's corner
      {950, 670, 100, 50},  // past the far corner
      {-20, -20, 40, 40},   // past the near corner
      {100, 100, 0, 0},     // empty
      {1000, 800, 50, 50},  // outside
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    bg::Bg b;
    b.resize(W, H, f.scale);
    b.set_sector(f.sector, true);
    for (int i = 0; i < f.ticks; ++i) b.update(f.speed);
    if (f.dissolve_to) {
      b.set_sector(f.dissolve_to);
      for (int i = 0; i < f.dissolve_ticks; ++i) b.update(f.speed);
      ASSERT_TRUE(b.swapping());
    }
    Canvas whole, clipped, fill_row(W, 1);
    fill(whole);
    fill(fill_row);
    draw(b, whole, f);
    for (const SDL_Rect& want : clips) {
      SCOPED_TRACE(std::to_string(want.x) + "," + std::to_string(want.y) + " " + std::to_string(want.w) + "x" +
                   std::to_string(want.h));
      fill(clipped);
      SDL_SetClipRect(clipped.s.get(), &want);
      const SDL_Rect in = clipped.s->clip_rect;
      draw(b, clipped, f);
      SDL_SetClipRect(clipped.s.get(), nullptr);
      for (int y = 0; y < H; ++y) {
        const bool row_in = y >= in.y && y < in.y + in.h;
        const int a = row_in ? in.x : W, b = row_in ? in.x + in.w : W;
        ASSERT_TRUE(same(clipped, fill_row, y, 0, a)) << "row " << y << " left of the clip";
        ASSERT_TRUE(same(clipped, whole, y, a, b)) << "row " << y << " in the clip";
        ASSERT_TRUE(same(clipped, fill_row, y, b, W)) << "row " << y << " right of the clip";
      }
    }
  }
}
