// What the sector backdrop costs per drawn frame at the logical 960 x 680: a
// plain frame (the sky, the star and cloud layers, the pillars, the frieze),
// a frame mid-dissolve (both sectors plus the revealed cells), the first frame
// after a new surface size or scale (the placements, the clouds and the shown
// sector painted again) and the first frame of a sector not shown before.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "core/geometry.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/bg.hpp"
#include "render/renderer.hpp"

using namespace vextaris;

namespace {

platform::SurfacePtr logical() {
  return platform::SurfacePtr(
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
}

}  // namespace

static void BM_BgFrame(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  for (auto _ : state) {
    bg.update();  // scrolls, so the strips split at a moving wrap
    bg.draw(target.get(), 0);
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(BM_BgFrame)->Unit(benchmark::kMicrosecond);

// Level 8: half of the 660 cells come from the new sector.
static void BM_BgDissolveFrame(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  bg.set_sector("MAGENTA");
  for (int i = 0; i < 10; ++i) bg.update();
  for (auto _ : state) {
    bg.draw(target.get(), 0);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.SetLabel(bg.swapping() ? "dissolving" : "not dissolving");
}
BENCHMARK(BM_BgDissolveFrame)->Unit(benchmark::kMicrosecond);

static void BM_BgRepaint(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  int w = core::LOGICAL_W;
  for (auto _ : state) {
    w = w == core::LOGICAL_W ? core::LOGICAL_W + 1 : core::LOGICAL_W;  // a new size each time
    benchmark::DoNotOptimize(bg.resize(w, core::LOGICAL_H, 2));
    bg.draw(target.get(), 0);
  }
}
BENCHMARK(BM_BgRepaint)->Unit(benchmark::kMillisecond);

// A hard cut to the other of two sectors each time: only the shown one is kept.
static void BM_BgNewSector(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  double sector = 0;
  for (auto _ : state) {
    sector = 1 - sector;
    bg.set_sector(sector, true);
    bg.draw(target.get(), 0);
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(BM_BgNewSector)->Unit(benchmark::kMillisecond);

// The renderer's frame without a game: its fill, then the backdrop with its frieze.
static void BM_RendererBackdrop(benchmark::State& state) {
  auto target = logical();
  render::Renderer r(target.get());
  for (auto _ : state) {
    r.render(nullptr);
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(BM_RendererBackdrop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
