// How much a presented frame costs on each present path at the common window
// sizes, on whatever video driver SDL picks (the dummy one unless a display
// is there: run it under Xvfb or on a desktop to measure a real screen).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstdint>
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
