// What a whole frame costs on the surface path, drawn and presented as the
// App does it: recorded, drawn again where it changed on the kept logical
// surface and sent to a window of SDL's dummy driver (or of the display there
// is), for the title over its attract game (the veil and the title panel on
// it), a run in play at wave 13 and a boss fight at wave 15, each some
// seconds in. The simulation steps between frames, outside the timing.
// Beside each frame's CPU time, its share of the frame budget at 60 Hz
// (16.7 ms) and at 144 Hz (6.9 ms).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <optional>

#include "app/startup/media.hpp"
#include "app/window/pixels.hpp"
#include "app/window/viewport.hpp"
#include "app/window/window.hpp"
#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/geometry.hpp"
#include "render/record.hpp"
#include "render/renderer.hpp"
#include "screens/screens.hpp"

using namespace vextaris;

namespace {

constexpr double BUDGET_60HZ_MS = 1000.0 / 60, BUDGET_144HZ_MS = 1000.0 / 144;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Stage {
  platform::SurfacePtr logical{
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888)};
  render::Renderer r{logical.get()};
  render::Recorder rec;
  std::optional<core::Game> g;
  int wave;  // 0: the title's attract game

  explicit Stage(int start_wave) : wave(start_wave) { restart(); }

  bool boss_fight() const { return wave > 0 && wave % 3 == 0; }
  // A new run that cannot be lost, played on by the autopilot some seconds
  // into its first wave (for the boss, until it is on the field).
  void restart() {
    const nlohmann::json options = wave > 0 ? nlohmann::json{{"difficulty", "HARDCORE"}, {"start_wave", wave}}
                                            : nlohmann::json{{"difficulty", "NORMAL"}};
    g.emplace(core::desktop_options(options), core::create_rng(3),
              [this](const core::GameEvent& e) { r.on_event(e, true); });
    r.update(&*g);
    for (int i = 0; i < 240 || (boss_fight() && !g->boss && i < 6000); ++i) step();
  }
  void step() {
    g->player.invuln_ticks = 1'000'000;
    r.end_card();
    core::Input in = core::autopilot_input(*g);
    // In play the ship only dodges, so the formation stays whole and firing;
    // the boss is fought, so that it moves through its phases, and the
    // attract game plays as it does behind the title.
    if (wave > 0 && !boss_fight()) in.fire = in.emp = false;
    if (in.emp) g->emp();
    g->step(in);
    r.update(&*g);
  }
};

screens::PanelView title_view(long long tick) {
  screens::PanelView v;
  v.state = "START";
  v.selected_ship = "quetzal";
  v.unlocked_ships = {"quetzal"};
  v.high_score = 48250;
  v.anim_tick = tick;
  return v;
}

void frame(benchmark::State& state, int wave) {
  setenv("VEXTARIS_RENDER", "surface", 1);
  {
    app::Window w;
    app::Viewport vp;
    Stage stage(wave);
    screens::Screens panels{stage.r.sprites(), stage.r.fonts()};
    // As the App does: straight into the window surface where it is the
    // picture's size, else onto the picture, scaled when presented.
    SDL_Surface* direct = w.drawing_surface(stage.logical->format->format);
    SDL_Surface* s = direct ? direct : stage.logical.get();
    double cpu = 0;
    long long tick = 0;
    for (auto _ : state) {
      const double t0 = thread_cpu_ms();
      stage.rec.begin(s);
      if (wave > 0) {
        stage.r.render(&*stage.g, {.hud = true, .shake = true}, s);
      } else {
        stage.r.render(&*stage.g, {.hud = false, .shake = false}, s);
        app::lay_veil(s);
        panels.draw(s, title_view(++tick));
      }
      stage.rec.end();
      stage.rec.replay();
      const std::vector<SDL_Rect>& changed = stage.rec.changed_rects();
      if (direct)
        w.present_drawn(changed);
      else
        w.present(s, vp, changed);
      cpu += thread_cpu_ms() - t0;
      state.PauseTiming();
      stage.step();
      // A boss fight stays one, a wave in play stays one: a new run when the
      // boss is beaten, or when the run has reached the next boss.
      if (wave > 0 && stage.boss_fight() != stage.g->boss.has_value()) stage.restart();
      if (wave == 0 && stage.g->over) stage.restart();
      state.ResumeTiming();
    }
    const double ms = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = ms;
    state.counters["pct_of_60Hz"] = 100 * ms / BUDGET_60HZ_MS;
    state.counters["pct_of_144Hz"] = 100 * ms / BUDGET_144HZ_MS;
    state.SetLabel(std::string(app::present_path_name(w.path())) + (direct ? " (drawn straight in)" : "") + ", " +
                   std::to_string(stage.g->enemies.size()) + " enemies, " +
                   std::to_string(stage.g->enemy_bullets.size()) + " bullets" + (stage.g->boss ? ", boss" : ""));
  }
  unsetenv("VEXTARIS_RENDER");
}

void BM_TitleFrame(benchmark::State& state) { frame(state, 0); }
void BM_PlayFrame(benchmark::State& state) { frame(state, 13); }
void BM_BossFrame(benchmark::State& state) { frame(state, 15); }
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BossFrame)->Unit(benchmark::kMillisecond);

}  // namespace
