// How much a presented frame costs on each present path at the common window
// sizes, on whatever video driver SDL picks (the dummy one unless a display
// is there: run it under Xvfb or on a desktop to measure a real screen).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "app/media.hpp"
#include "app/scale.hpp"
#include "app/window.hpp"

using namespace vextaris;

static void BM_Present(benchmark::State& state) {
  const bool gpu = state.range(0) == 0;
  setenv("VEXTARIS_RENDER", gpu ? "gpu" : "surface", 1);
  app::init_media();
  {
    app::Window w;
    SDL_SetWindowSize(w.sdl_window(), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    SDL_PumpEvents();
    platform::SurfacePtr logical(
        SDL_CreateRGBSurfaceWithFormat(0, app::LOGICAL_W, app::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
    app::Viewport vp;
    for (auto _ : state) w.present(logical.get(), vp);
    state.SetLabel(std::string(app::present_path_name(w.path())) + " " + w.renderer_description());
  }
  app::quit_media();
  unsetenv("VEXTARIS_RENDER");
}
BENCHMARK(BM_Present)
    ->ArgNames({"gpu0_surface1", "w", "h"})
    ->Args({0, 960, 680})
    ->Args({1, 960, 680})
    ->Args({0, 1920, 1080})
    ->Args({1, 1920, 1080})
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
BENCHMARK(BM_Scale)->Args({960, 680})->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
