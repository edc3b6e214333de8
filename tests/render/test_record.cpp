// A frame drawn only where it changed must be the frame drawn whole: for the
// recorder's own steps in sequences made to trip it (steps moving, swapping
// order, repeated, replaced by an image at the same place, layers marking
// their own changes), and for the game's frames as the renderer draws them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/geometry.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/pixel_kit.hpp"
#include "render/record.hpp"
#include "render/renderer.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

platform::SurfacePtr picture(int w, int h) {
  return platform::SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
}

// The first row where two pictures differ, or -1.
int first_difference(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                    static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<std::size_t>(a->w) * 4) != 0)
      return y;
  return -1;
}

// A keyed image of n x n with a hole of its key in the middle.
platform::SurfacePtr image(int n, Uint32 colour) {
  platform::SurfacePtr s = picture(n, n);
  SDL_FillRect(s.get(), nullptr, colour);
  SDL_Rect hole{n / 4, n / 4, n / 2, n / 2};
  SDL_FillRect(s.get(), &hole, 0xff00ff);
  SDL_SetColorKey(s.get(), SDL_TRUE, 0xff00ff);
  return s;
}

// A layer of its own: stripes across the whole picture, their phase its
// state, drawn inside the clip only; it marks the rows it changes.
struct Stripes {
  int phase = 0, shown = -1;
  void draw(SDL_Surface* s) const {
    const SDL_Rect& c = s->clip_rect;
    for (int y = c.y; y < c.y + c.h; ++y)
      if ((y + phase) % 9 == 0) fill_pixels(s, {c.x, y, c.w, 1}, 0x123456);
  }
  void changes(Dirty& d) {
    if (shown != phase)
      for (int y = 0; y < d.height(); ++y)
        if ((y + phase) % 9 == 0 || (shown >= 0 && (y + shown) % 9 == 0)) d.add({0, y, d.width(), 1});
    if (shown < 0) d.add_all();
    shown = phase;
  }
};

TEST(Recorder, FramesDrawnInPartsEqualFramesDrawnWhole) {
  constexpr int W = 300, H = 200;
  platform::SurfacePtr kept = picture(W, H), whole = picture(W, H);
  std::vector<platform::SurfacePtr> images;
  for (Uint32 c : {0xff0000u, 0x00ff00u, 0x0000ffu}) images.push_back(image(24, c));
  Recorder rec;
  Stripes stripes;
  std::mt19937 random(7);
  std::vector<SDL_Rect> movers(6);
  for (auto& m : movers) m = {int(random() % W), int(random() % H), 10 + int(random() % 30), 10 + int(random() % 30)};

  for (int frame = 0; frame < 60; ++frame) {
    if (frame % 7 == 3) stripes.phase = (stripes.phase + 1) % 9;
    for (std::size_t i = 0; i < movers.size(); ++i)
      if ((frame + static_cast<int>(i)) % 3 == 0) movers[i].x = (movers[i].x + 5 + static_cast<int>(i)) % (W + 20) - 10;
    // At frame 30 an image is made anew: the same place, another picture.
    if (frame == 30) images[1] = image(24, 0xffff00);

    auto steps = [&](SDL_Surface* s, Recorder* r) {
      fill_pixels(s, {0, 0, W, H}, 0x101010);
      if (r) {
        stripes.changes(r->dirty());
        r->custom(1, {0, 0, W, H}, [&stripes](SDL_Surface* t) { stripes.draw(t); });
      } else {
        stripes.draw(s);
      }
      // Two overlapping panels that swap places in the drawing order now and then.
      const bool swapped = frame / 10 % 2 == 1;
      for (int k = 0; k < 2; ++k)
        fill_pixels(s, {100 + (k ^ swapped) * 15, 50, 40, 40}, (k ^ swapped) ? 0xaa0000 : 0x00aa00);
      // The same step twice, then once: a count that changes.
      for (int k = 0; k < (frame % 4 == 0 ? 1 : 2); ++k) fill_pixels(s, {20, 150, 30, 10}, 0x777777);
      if (frame % 4 == 0) fill_pixels(s, {20, 150, 10, 10}, 0x999999);
      for (std::size_t i = 0; i < movers.size(); ++i) fill_pixels(s, movers[i], 0x202020 * static_cast<Uint32>(i + 1));
      blit(images[0].get(), nullptr, s, {movers[0].x, 120});
      blit(images[1].get(), nullptr, s, {200, 20});  // still, until it is made anew
      const SDL_Rect part{4, 4, 12, 30};             // a part reaching past the image
      blit(images[2].get(), &part, s, {W - 10, H - 10});
      // A clip set around a step, as the renderer's dither fills do.
      SDL_Rect clip{(frame * 3) % W, 0, 40, H};
      SDL_SetClipRect(s, &clip);
      fill_pixels(s, {0, 100, W, 8}, 0x00ffff);
      SDL_SetClipRect(s, nullptr);
    };
    rec.begin(kept.get());
    steps(kept.get(), &rec);
    rec.end();
    rec.replay();
    steps(whole.get(), nullptr);
    ASSERT_EQ(first_difference(kept.get(), whole.get()), -1) << "frame " << frame;
    if (frame > 0 && frame % 7 != 3 && frame != 46) {
      EXPECT_FALSE(rec.changed().all()) << "frame " << frame;  // only the parts that changed
    }
    if (frame == 45) {
      // Drawn on behind the recorder's back: told so, it draws the next frame whole.
      fill_pixels(kept.get(), {0, 0, W, H}, 0);
      rec.forget();
    }
  }
}

// The game's frames through the renderer: a run in play, a boss fight and a
// change of sector with its dissolve, the screen shaking and the EMP
// flashing, each frame drawn in parts against the same frame drawn whole.
TEST(Recorder, TheGamesFramesDrawnInPartsEqualThemDrawnWhole) {
  platform::SurfacePtr kept = picture(core::LOGICAL_W, core::LOGICAL_H);
  platform::SurfacePtr whole = picture(core::LOGICAL_W, core::LOGICAL_H);
  Renderer r(kept.get());
  Recorder rec;
  long long parts = 0;
  for (const int wave : {1, 4, 13, 15}) {
    std::optional<core::Game> g;
    g.emplace(core::desktop_options({{"difficulty", "HARDCORE"}, {"start_wave", wave}}), core::create_rng(5),
              [&r](const core::GameEvent& e) { r.on_event(e, true); });
    r.reset();
    r.update(&*g, {.banner = true});
    for (int tick = 0; tick < 240; ++tick) {
      g->player.invuln_ticks = 1'000'000;
      core::Input in = core::autopilot_input(*g);
      if (in.emp) g->emp();
      g->step(in);
      r.update(&*g, {.banner = true});
      const RenderOptions opts{.hud = true, .shake = true};
      rec.begin(kept.get());
      r.render(&*g, opts, kept.get());
      rec.end();
      rec.replay();
      if (!rec.changed().all()) ++parts;
      r.render(&*g, opts, whole.get());
      ASSERT_EQ(first_difference(kept.get(), whole.get()), -1) << "wave " << wave << ", tick " << tick;
    }
  }
  RecordProperty("frames_drawn_in_parts", static_cast<int>(parts));
}

}  // namespace
