// The backdrop drawn only inside the target's clip rectangle, and the cells
// where its picture changed from one frame to the next.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas.hpp"
#include "render/bg.hpp"
#include "render/dirty.hpp"

using namespace vextaris;
using namespace vextaris::render;
using bg::Layer;

namespace {

constexpr int W = 960, H = 680;
constexpr Uint32 FILL = 0x00ff00ff;  // no sector has it

void fill(Canvas& c) { SDL_FillRect(c.s.get(), nullptr, FILL); }

Uint32 raw(const Canvas& c, int x, int y) {
  Uint32 v;
  std::memcpy(&v, static_cast<const Uint8*>(c.s->pixels) + y * c.s->pitch + x * 4, 4);
  return v;
}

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

namespace {

// The cells of a 16-pixel grid that a picture of w x h has, and those marked.
struct Share {
  int marked = 0, cells = 0;
};
Share share(const Dirty& d) {
  Share s;
  for (int y = 0; y < d.height(); y += Dirty::CELL)
    for (int x = 0; x < d.width(); x += Dirty::CELL) {
      ++s.cells;
      s.marked += d.covers(x, y);
    }
  return s;
}

}  // namespace

// Frame after frame, through scrolling at both speeds, a dissolve, ticks
// skipped, changes of frieze, of the quiet sky and of scale: every pixel that
// differs from the frame before lies in a marked cell, and where only one
// moving layer moved, little else is marked.
TEST(BgChanges, MarkEveryChangedPixelAndLittleMore) {
  struct Step {
    int calls;
    int ticks = 1;  // before each call
    double speed = 1;
    std::optional<int> frieze_y = 0;
    bool sky_only = false;
    const char* dissolve_to = nullptr;  // at the first call
    bool instant = false;
    int scale = 2;
  };
  const Step script[] = {
      {60},
      {30, 1, 1, 0, false, "MAGENTA"},
      {40, 1, 0.5},
      {30, 1, 0.5, 0, false, "AMBER"},
      {3, 0},  // no tick: nothing moved
      {20, 3},
      {20, 1, 1, std::nullopt},
      {40, 1, 1, std::nullopt, true},
      {10, 1, 0.5, std::nullopt, true, "TEAL"},
      {20, 1, 0.5, std::nullopt, true},
      {20, 1, 1, 300},
      {10, 1, 1, 300, false, "JADE", true},
      {60, 1, 1, 0, false, nullptr, false, 3},
  };
  bg::Bg b;
  Canvas before, after;
  Dirty d(W, H);
  long long half = 0;  // the test's own count of half steps
  int scale = 0;
  bool first = true;
  Step last = script[0];
  int clouds_only = 0, columns_only = 0, still = 0;
  Share clouds_most{}, clouds_total{};
  for (const Step& step : script)
    for (int call = 0; call < step.calls; ++call) {
      SCOPED_TRACE("half step " + std::to_string(half) + " scale " + std::to_string(step.scale));
      const bool rebuilt = b.resize(W, H, step.scale);
      const bool was_swapping = b.swapping();
      const long long half_before = half;
      bool started = false;
      if (call == 0 && step.dissolve_to) {
        b.set_sector(step.dissolve_to, step.instant);
        started = !step.instant;
      }
      for (int t = 0; t < step.ticks; ++t) {
        b.update(step.speed);
        half += step.speed < 1 ? 1 : 2;
      }
      d.clear();
      b.changes(d, step.frieze_y, step.sky_only);
      fill(after);
      if (step.sky_only)
        b.draw_sky(after.s.get());
      else
        b.draw(after.s.get(), step.frieze_y);
      const bool all = d.all();
      for (int y = 0; y < H && !all; ++y)
        if (!same(after, before, y, 0, W))
          for (int x = 0; x < W; ++x)
            if (raw(after, x, y) != raw(before, x, y)) {
              ASSERT_TRUE(d.covers(x, y)) << "unmarked change at " << x << "," << y;
            }
      std::swap(before, after);

      const bool redrawn = first || rebuilt || scale != step.scale || was_swapping || b.swapping() || started ||
                           (step.instant && call == 0) || last.frieze_y != step.frieze_y ||
                           last.sky_only != step.sky_only;
      first = false;
      scale = step.scale;
      last = step;
      auto moved = [&](Layer l) { return bg::layer_offset(half_before, l, 0) != bg::layer_offset(half, l, 0); };
      const bool far = moved(Layer::far), deep = moved(Layer::deep);
      const bool mid = moved(Layer::mid) && !step.sky_only, near = moved(Layer::near) && !step.sky_only;
      if (redrawn || far) {
        EXPECT_TRUE(all);
      } else if (!deep && !mid && !near) {
        EXPECT_TRUE(d.empty());
        ++still;
      } else if (!deep && !mid) {
        // Only the side columns: their two bands and nothing else.
        const int band = bg::SIDE_W * step.scale;
        EXPECT_FALSE(d.empty());
        constexpr int C = Dirty::CELL;
        for (int y = 0; y < H; y += C)
          for (int x = 0; x < W; x += C) {
            if (x < band || x + C > W - band) continue;  // a cell that reaches into a band
            ASSERT_FALSE(d.covers(x, y)) << x << "," << y;
          }
        ++columns_only;
      } else if (!deep && !near) {
        const Share s = share(d);
        EXPECT_GT(s.marked, 0);
        EXPECT_LT(s.marked * 5, s.cells) << "clouds alone mark under a fifth of the picture";
        if (s.marked * clouds_most.cells >= clouds_most.marked * s.cells) clouds_most = s;
        clouds_total.marked += s.marked;
        clouds_total.cells += s.cells;
        ++clouds_only;
      }
    }
  // Each kind of frame came up, at both scales for the moving layers.
  EXPECT_GE(still, 3);
  EXPECT_GE(columns_only, 20);
  EXPECT_GE(clouds_only, 20);
  std::printf("clouds-only frames: %d, marked %.1f%% of the cells on average, %.1f%% at most; columns-only: %d\n",
              clouds_only, 100.0 * clouds_total.marked / clouds_total.cells,
              100.0 * clouds_most.marked / clouds_most.cells, columns_only);
}

// Whatever the other layers do, the quiet sky ignores clouds and columns; a
// picture of another size, or a change of frieze, is marked whole.
TEST(BgChanges, AskedDifferentlyMarksAll) {
  bg::Bg b;
  b.resize(W, H, 2);
  Dirty d(W, H);
  b.changes(d, std::nullopt, true);
  EXPECT_TRUE(d.all());
  // Ticks 1 to 5 move the clouds (at 3) and the columns (at 2 and 4), not the sky.
  for (int t = 1; t <= 5; ++t) {
    b.update();
    d.clear();
    b.changes(d, std::nullopt, true);
    EXPECT_TRUE(d.empty()) << t;
  }
  struct Case {
    const char* name;
    int w, h;
    std::optional<int> frieze_y;
    bool sky_only;
  };
  const Case cases[] = {
      {"the whole backdrop", W, H, std::nullopt, false},
      {"with a frieze", W, H, 0, false},
      {"the frieze elsewhere", W, H, 40, false},
      {"a smaller picture", 320, 200, 40, false},
  };
  for (const Case& c : cases) {
    Dirty out(c.w, c.h);
    b.changes(out, c.frieze_y, c.sky_only);
    EXPECT_TRUE(out.all()) << c.name;
  }
  // Asked again the same way with nothing moved: nothing.
  Dirty out(320, 200);
  b.changes(out, 40, false);
  EXPECT_TRUE(out.empty());
}
