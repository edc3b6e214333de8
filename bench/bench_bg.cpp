// What the sector backdrop costs per drawn frame at the logical 960 x 680: a
// plain frame (the sky, the star and cloud layers, the pillars, the frieze),
// a frame mid-dissolve (both sectors plus the revealed cells), the first frame
// after a new surface size or scale (the placements, the clouds and the shown
// sector painted again) and the first frame of a sector not shown before.
// The plain and the dissolving frame also drawn only inside 20 small boxes
// (boxes:1), and the cost of working out where the picture changed on a frame
// where only the clouds moved.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "core/geometry.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/bg.hpp"
#include "render/dirty.hpp"
#include "render/renderer.hpp"

using namespace vextaris;

namespace {

platform::SurfacePtr logical() {
  return platform::SurfacePtr(
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
}

// 20 boxes of 48 x 48 scattered over the picture, the side columns and the
// frieze among them: about what a busy frame changes.
std::vector<SDL_Rect> boxes() {
  std::vector<SDL_Rect> out;
  for (int i = 0; i < 20; ++i) {
    const std::uint32_t h = render::bg::hash(i, 77);
    out.push_back(
        {static_cast<int>(h % (core::LOGICAL_W - 48)), static_cast<int>((h >> 12) % (core::LOGICAL_H - 48)), 48, 48});
  }
  out[0].x = 0;                     // over the left column
  out[1].x = core::LOGICAL_W - 48;  // the right one
  out[2].y = 0;                     // the frieze
  return out;
}

// The whole backdrop, or with boxes set (the argument 1) only inside them.
void draw_frame(render::bg::Bg& bg, SDL_Surface* target, bool boxed) {
  static const std::vector<SDL_Rect> at = boxes();
  if (!boxed) {
    bg.draw(target, 0);
    return;
  }
  for (const SDL_Rect& r : at) {
    SDL_SetClipRect(target, &r);
    bg.draw(target, 0);
  }
  SDL_SetClipRect(target, nullptr);
}

}  // namespace

static void BM_BgFrame(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  for (auto _ : state) {
    bg.update();  // scrolls, so the strips split at a moving wrap
    draw_frame(bg, target.get(), state.range(0) != 0);
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(BM_BgFrame)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Level 8: half of the 660 cells come from the new sector.
static void BM_BgDissolveFrame(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  bg.set_sector("MAGENTA");
  for (int i = 0; i < 10; ++i) bg.update();
  for (auto _ : state) {
    draw_frame(bg, target.get(), state.range(0) != 0);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.SetLabel(bg.swapping() ? "dissolving" : "not dissolving");
}
BENCHMARK(BM_BgDissolveFrame)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// At full speed the clouds alone move on ticks 3 and 9 of every 12: the
// state is taken on the tick before, untimed, then one tick is timed.
static void BM_BgChangesCloudsOnly(benchmark::State& state) {
  auto target = logical();
  render::bg::Bg bg;
  bg.resize(core::LOGICAL_W, core::LOGICAL_H, 2);
  render::Dirty dirty(core::LOGICAL_W, core::LOGICAL_H);
  bg.draw(target.get(), 0);
  for (int i = 0; i < 2; ++i) bg.update();
  bg.changes(dirty, 0);
  std::size_t marked = 0, pixels = 0;
  for (auto _ : state) {
    bg.update();
    dirty.clear();
    bg.changes(dirty, 0);
    state.PauseTiming();
    for (const SDL_Rect& r : dirty.rects()) marked += static_cast<std::size_t>(r.w) * r.h;
    pixels += static_cast<std::size_t>(core::LOGICAL_W) * core::LOGICAL_H;
    for (int i = 0; i < 5; ++i) bg.update();
    bg.changes(dirty, 0);
    state.ResumeTiming();
  }
  // The share of the picture marked, in per cent.
  state.counters["marked_pct"] = pixels ? 100.0 * static_cast<double>(marked) / static_cast<double>(pixels) : 0;
}
BENCHMARK(BM_BgChangesCloudsOnly)->Unit(benchmark::kMicrosecond);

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
