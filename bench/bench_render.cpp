// What a whole frame of the playfield costs on the 960 x 680 logical
// surface: the heaviest frame the game's caps allow, and the same frame while
// the backdrop dissolves from one sector to the next.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>

#include "core/game.hpp"
#include "core/geometry.hpp"
#include "core/numbers.hpp"
#include "render/bg.hpp"
#include "render/renderer.hpp"

using namespace vextaris;

namespace {

// A phase-3 boss with its decoy, 36 enemies, 140 enemy bullets, 300
// particles, both kinds of beams, debris, full effect lists and the HUD.
core::Game heavy_game() {
  core::Game g(core::desktop_options({{"difficulty", "HARDCORE"}, {"start_wave", 9}}), core::create_rng(1));
  g.boss->hp = g.boss->max_hp / 5;
  g.boss->phase = 3;
  g.boss->decoy = core::Decoy{g.boss->x + 200, g.boss->y + 30};
  g.score = 123456;
  g.combo = 12;
  g.combo_timer = 80;
  g.player.weapon_level = 3;
  g.player.shield = true;
  for (std::size_t u = 0; u < g.player.upgrades.size(); ++u) g.player.upgrades[u] = static_cast<int>(u % 3);
  for (int i = 0; i < 36; ++i) {
    core::Enemy e;
    e.type = static_cast<core::EnemyType>(static_cast<std::size_t>(i) % core::ENEMY_TYPES.size());
    e.x = 120 + (i % 9) * 88;
    e.y = 150 + (i / 9) * 56;
    e.tele = i % 7 == 0 ? 12 : 0;
    e.lock_x = e.x;
    g.enemies.push_back(e);
  }
  for (int i = 0; i < 140; ++i)
    g.enemy_bullets.push_back({60 + std::fmod(i * 37.0, 840), 120 + std::fmod(i * 53.0, 520), 0, 3, false});
  for (int i = 0; i < 300; ++i)
    g.particles.push_back({60 + std::fmod(i * 17.0, 840), 100 + std::fmod(i * 29.0, 560), 0, 0, 5 + i % 20,
                           core::parse_color(i % 2 ? "#ffd600" : "#22e57a")});
  for (int i = 0; i < 24; ++i) {
    core::PlayerBullet b;
    b.x = g.player.x - 30 + (i % 3) * 30;
    b.y = 200 + i * 18.0;
    b.vy = -12;
    b.color = core::parse_color("#22e57a");
    g.bullets.push_back(b);
  }
  core::Hazard beam{core::HazardKind::beam, 300, 380, 46, 600, 0, 40, 0, 0, 0, core::HazardStyle::lightning};
  core::Hazard flare{core::HazardKind::beam, 700, 380, 46, 600, 0, 40, 0, 0, 0, core::HazardStyle::flare};
  core::Hazard warning{core::HazardKind::beam, 520, 380, 46, 600, 25, 0, 0, 0, 0, core::HazardStyle::flare};
  g.hazards = {beam, flare, warning};
  for (int i = 0; i < 6; ++i)
    g.hazards.push_back({core::HazardKind::debris, 100 + i * 140.0, 300 + i * 30.0, 30, 30, 0, 0, 0, 2, 3});
  g.shake_ticks = 10;
  g.emp_flash_ticks = 14;
  return g;
}

struct Stage {
  platform::SurfacePtr surface{
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888)};
  render::Renderer r{surface.get()};
  core::Game g = heavy_game();

  explicit Stage(bool dissolve) {
    // The wave before: in sector 2 for the dissolve, else in sector 3 already.
    core::Game before(core::desktop_options({{"start_wave", dissolve ? 6 : 8}}));
    r.update(&before, {.banner = true});                         // fresh: the backdrop cuts straight to its sector
    r.update(&g, {.banner = true});                              // the boss's card, and with a new sector the dissolve
    for (int i = 0; i < 9; ++i) r.update(&g, {.banner = true});  // the card typing, the dissolve midway
    for (int i = 0; i < 28; ++i)
      r.on_event({core::EventType::enemy_kill, core::EnemyKill{core::EnemyType::striker, 0, 100.0 + i * 28, 300, 1}});
    for (int i = 0; i < 8; ++i) r.add_float(100 + i * 100, 400, "+1500", "#ffd600");
    for (int i = 0; i < 4; ++i) r.on_event({core::EventType::emp, core::EmpFired{0, core::CENTRE_X, 600}});
    // Six ticks on, the explosions past their first frames.
    for (int i = 0; i < 6; ++i) r.effects().age();
    r.effects().show_vignette(20);
  }
};

void BM_Frame(benchmark::State& state) {
  Stage stage(state.range(0) != 0);
  const bool swapping = stage.r.bg() && stage.r.bg()->swapping();
  for (auto _ : state) {
    stage.r.render(&stage.g, {.hud = true, .shake = true});
    benchmark::DoNotOptimize(stage.surface->pixels);
  }
  state.SetLabel(state.range(0) ? (swapping ? "dissolving" : "NOT dissolving") : "heavy play frame");
}
BENCHMARK(BM_Frame)->ArgName("dissolve")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
