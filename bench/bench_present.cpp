// How much a presented frame costs on each present path at the common window
// sizes, on whatever video driver SDL picks (the dummy one unless a display
// is there: run it under Xvfb or on a desktop to measure a real screen).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/media.hpp"
#include "app/window/scale.hpp"
#include "app/window/window.hpp"
#include "core/geometry.hpp"

using namespace vextaris;

static void BM_Present(benchmark::State& state) {
  const bool gpu = state.range(0) == 0;
  setenv("VEXTARIS_RENDER", gpu ? "gpu" : "surface", 1);
  {
    app::Window w;
    SDL_SetWindowSize(w.sdl_window(), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    SDL_PumpEvents();
    platform::SurfacePtr logical(
        SDL_CreateRGBSurfaceWithFormat(0, app::LOGICAL_W, app::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
    app::Viewport vp;
    // Every row changes from one frame to the next, as in play; or none, as
    // on a still menu, where the surface path sends nothing again.
    const bool changing = state.range(3) != 0;
    Uint32 shade = 0;
    for (auto _ : state) {
      if (changing) SDL_FillRect(logical.get(), nullptr, shade ^= 1);
      w.present(logical.get(), vp);
    }
    state.SetLabel(std::string(app::present_path_name(w.path())) + " " + w.renderer_description());
  }
  unsetenv("VEXTARIS_RENDER");
}
BENCHMARK(BM_Present)
    ->ArgNames({"gpu0_surface1", "w", "h", "changing"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int path : {0, 1})
        for (auto [w, h] : {std::pair{core::LOGICAL_W, core::LOGICAL_H}, std::pair{1920, 1080}})
          for (int changing : {1, 0}) b->Args({path, w, h, changing});
    })
    ->Unit(benchmark::kMicrosecond);

// A play frame on the surface path: a few small things move, each leaving a
// changed rectangle (count of side x side, spread over the picture). Given
// with its rectangles, the window scales and sends just those; without them
// it finds the changed rows by comparing the picture with its copy.
static void BM_PresentRects(benchmark::State& state) {
  setenv("VEXTARIS_RENDER", "surface", 1);
  {
    app::Window w;
    SDL_SetWindowSize(w.sdl_window(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SDL_PumpEvents();
    platform::SurfacePtr logical(
        SDL_CreateRGBSurfaceWithFormat(0, app::LOGICAL_W, app::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
    const int count = static_cast<int>(state.range(2)), side = static_cast<int>(state.range(3));
    const bool given = state.range(4) != 0;
    std::vector<SDL_Rect> rects;
    unsigned seed = 1;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < count; ++i)
      rects.push_back({next(app::LOGICAL_W - side), next(app::LOGICAL_H - side), side, side});
    const app::PixelView view{static_cast<std::uint32_t*>(logical->pixels), logical->w, logical->h, logical->pitch};
    app::Viewport vp;
    w.present(logical.get(), vp);  // the bars and the first picture are on the screen
    Uint32 shade = 0;
    for (auto _ : state) {
      shade ^= 0x010101;
      // Plain stores: SDL_FillRect streams past the cache, which for small
      // rectangles costs more than presenting them.
      for (const SDL_Rect& r : rects) app::fill_pixels(view, r.x, r.y, r.w, r.h, shade);
      if (given)
        w.present(logical.get(), vp, std::span<const SDL_Rect>(rects));
      else
        w.present(logical.get(), vp);
    }
    state.SetLabel(std::string(app::present_path_name(w.path())) + " " + w.renderer_description());
  }
  unsetenv("VEXTARIS_RENDER");
}
BENCHMARK(BM_PresentRects)
    ->ArgNames({"w", "h", "rects", "side", "given"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (auto [w, h] : {std::pair{core::LOGICAL_W, core::LOGICAL_H}, std::pair{1920, 1080}})
        for (auto [count, side] : {std::pair{40, 40}, std::pair{400, 8}})
          for (int given : {1, 0}) b->Args({w, h, count, side, given});
    })
    ->Unit(benchmark::kMicrosecond);

// Our own scaler alone, from the logical picture into a screen-sized buffer
// with the picture centred between bars, as the window surface holds it.
static void BM_Scale(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  app::Viewport vp;
  const app::Rect d = vp.fit(sw, sh);
  std::vector<std::uint32_t> src(static_cast<std::size_t>(app::LOGICAL_W) * app::LOGICAL_H, 0x123456);
  std::vector<std::uint32_t> dst(static_cast<std::size_t>(sw) * sh);
  const app::PixelView s{src.data(), app::LOGICAL_W, app::LOGICAL_H, app::LOGICAL_W * 4};
  const app::PixelView out{dst.data(), sw, sh, sw * 4};
  app::Scaler scaler;
  for (auto _ : state) {
    scaler.scale(s, out, d.x, d.y, d.w, d.h, 0x040807);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetLabel(std::to_string(d.w) + "x" + std::to_string(d.h));
}
BENCHMARK(BM_Scale)
    ->Args({core::LOGICAL_W, core::LOGICAL_H})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

// Video starts once for the whole run: SDL on X11 will not start again in a
// process where an OpenGL driver has been loaded and let go.
