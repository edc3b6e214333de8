// How much a presented frame costs at common window sizes (dummy or real
// video driver, whichever SDL picks).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "app/media.hpp"
#include "app/window.hpp"

using namespace vextaris;

static void BM_Present(benchmark::State& state) {
  app::init_media();
  {
    app::Window w;
    SDL_SetWindowSize(w.sdl_window(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SDL_PumpEvents();
    platform::SurfacePtr logical(SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888));
    app::Viewport vp;
    for (auto _ : state) w.present(logical.get(), vp);
  }
  app::quit_media();
}
BENCHMARK(BM_Present)->Args({960, 680})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
