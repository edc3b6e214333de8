// What a menu frame costs on the 960 x 680 logical surface, drawn the way the
// App draws it: the title (the attract game, the veil, the title panel) and
// the controls panel over the quiet sky under the veil.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "app/window/pixels.hpp"
#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/geometry.hpp"
#include "core/numbers.hpp"
#include "render/renderer.hpp"
#include "screens/screens.hpp"

using namespace vextaris;

namespace {

struct Stage {
  platform::SurfacePtr surface{
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888)};
  render::Renderer r{surface.get()};
  screens::Screens sc{r.sprites(), r.fonts()};
  core::Game demo{core::desktop_options({{"difficulty", "NORMAL"}}), core::create_rng(11),
                  [this](const core::GameEvent& e) { r.on_event(e, true); }};

  // The attract game a few seconds in: a formation on screen, the card gone.
  Stage() {
    r.update(&demo);
    for (int i = 0; i < 400; ++i) {
      r.end_card();
      const core::Input in = core::autopilot_input(demo);
      if (in.emp) demo.emp();
      demo.step(in);
      r.update(&demo);
    }
  }
};

screens::PanelView view(const char* state) {
  screens::PanelView v;
  v.state = state;
  v.selected_ship = "quetzal";
  v.unlocked_ships = {"quetzal"};
  v.high_score = 48250;
  v.anim_tick = 40;
  return v;
}

void BM_TitleFrame(benchmark::State& state) {
  Stage stage;
  const screens::PanelView v = view("START");
  for (auto _ : state) {
    stage.r.render(&stage.demo, {.hud = false, .shake = false});
    app::lay_veil(stage.surface.get());
    stage.sc.draw(stage.surface.get(), v);
    benchmark::DoNotOptimize(stage.surface->pixels);
  }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_ControlsFrame(benchmark::State& state) {
  Stage stage;
  const screens::PanelView v = view("CONTROLES");
  SDL_Surface* s = stage.surface.get();
  for (auto _ : state) {
    stage.r.update(nullptr);  // the sky drifts on behind the menu
    stage.r.render_sky(s);
    app::lay_veil(s);
    stage.sc.draw(s, v);
    benchmark::DoNotOptimize(s->pixels);
  }
}
BENCHMARK(BM_ControlsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
