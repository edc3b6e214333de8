// What the simulation costs: autopilot games in play on each difficulty, and
// one tick of the fullest field the caps allow.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/autopilot.hpp"

using namespace vextaris::core;

namespace {

json desktop(std::string_view difficulty, long long start_wave = 1) {
  return desktop_options({{"difficulty", difficulty}, {"start_wave", start_wave}});
}

// The caps all full at once: 36 enemies, 140 enemy bullets, 300 particles,
// 10 hazards and a phase-3 boss, with a volley of the player's shots in
// flight. The player cannot be hit, so every tick is a tick of play.
Game max_load() {
  Game g(desktop("HARDCORE", 15), create_rng(1));  // the sector-5 boss
  g.boss->hp = g.boss->max_hp / 4;
  g.boss->phase = 3;
  g.player.invuln_ticks = 1'000'000;
  for (int i = 0; i < 36; ++i) {
    Enemy e;
    e.type = static_cast<EnemyType>(static_cast<std::size_t>(i) % ENEMY_TYPES.size());
    const EnemyStats st = enemy_stats(e.type, 15);
    e.hp = st.hp + 50;  // they outlive the shots
    e.pts = st.pts;
    e.base_x = e.x = 150 + (i % 9) * 80;
    e.base_y = e.y = 200 + (i / 9) * 45;
    e.diving = i % 6 == 0;
    e.vy = e.diving ? 3 : 0;
    e.cool = 1;
    e.uid = ++g.uid_counter;
    g.enemies.push_back(e);
  }
  for (int i = 0; i < MAX_ENEMY_BULLETS; ++i) {
    const double a = i * 0.7;
    g.enemy_bullets.push_back(
        {100.0 + (i * 37) % 760, 120.0 + (i * 53) % 420, std::cos(a) * 2, 1.5 + std::sin(a), false});
  }
  for (int i = 0; i < MAX_PARTICLES; ++i)
    g.particles.push_back({100.0 + (i * 13) % 760, 100.0 + (i * 29) % 500, 0.3, -0.2, 1000, GOLD});
  for (int i = 0; i < MAX_HAZARDS; ++i) {
    Hazard h;
    if (i < 6) {
      h.kind = HazardKind::debris;
      h.style = HazardStyle::debris;
      h.x = 140 + i * 130;
      h.y = 150 + i * 30;
      h.w = h.h = 28;
      h.dx = i % 2 ? 0.6 : -0.6;
      h.vy = 2.2;
      h.hp = 3;
    } else {
      h.kind = HazardKind::beam;
      h.style = HazardStyle::flare;
      h.x = 200 + (i - 6) * 180;
      h.y = g.bounds.field_top;
      h.w = BEAM_W;
      h.h = g.bounds.H;
      h.warn = 20;
      h.life = BEAM_LIFE;
    }
    g.hazards.push_back(h);
  }
  for (int i = 0; i < 24; ++i)
    g.bullets.push_back(
        {150.0 + (i % 12) * 60, 300.0 + (i / 12) * 120, 0, -11.5, parse_color("#ffffff"), false, 0, {}});
  return g;
}

void BM_AutopilotPlay(benchmark::State& state) {
  const std::string_view diff = DIFFICULTIES[static_cast<std::size_t>(state.range(0))];
  long long seed = 1;
  Game g(desktop(diff), create_rng(seed));
  long long games = 1;
  for (auto _ : state) {
    if (g.over) {
      g = Game(desktop(diff), create_rng(++seed));
      ++games;
    }
    const Input in = autopilot_input(g);
    if (in.emp) g.emp();
    g.step(in);
    benchmark::DoNotOptimize(g.score);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(diff));
  state.counters["games"] = static_cast<double>(games);
  state.counters["wave"] = static_cast<double>(g.wave);
}
BENCHMARK(BM_AutopilotPlay)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_MaxLoadTick(benchmark::State& state) {
  const Game base = max_load();
  const Input in = autopilot_input(base);
  Game g = base;
  for (auto _ : state) {
    state.PauseTiming();
    g = base;
    state.ResumeTiming();
    g.step(in);
    benchmark::DoNotOptimize(g.enemy_bullets.data());
  }
  state.counters["enemies"] = static_cast<double>(base.enemies.size());
  state.counters["enemy_bullets"] = static_cast<double>(base.enemy_bullets.size());
}
BENCHMARK(BM_MaxLoadTick)->Unit(benchmark::kMicrosecond);

// The autopilot's own share of a full-field tick.
void BM_MaxLoadAutopilot(benchmark::State& state) {
  const Game g = max_load();
  for (auto _ : state) {
    Input in = autopilot_input(g);
    benchmark::DoNotOptimize(in);
  }
}
BENCHMARK(BM_MaxLoadAutopilot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
