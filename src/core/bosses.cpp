/*
 * Moves the boss, runs its attacks and handles its phases and death. _update_boss steps the motion
 * first, then hands the boss to one attack set, whose shots are timed by remainders of the shared
 * shoot_timer. _check_boss_state turns lost health into a new phase, which the next update reads
 * for speed and attack rhythm, or removes the boss. The decoy is kept as the boss's mirror image
 * across the field throughout.
 */
#include "core/bosses.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_steps.hpp"
#include "core/waves.hpp"

namespace vextaris::core {

BossStats boss_stats(long long wave) { return {42 + 11 * wave, 42 + 11 * wave}; }

int boss_phase_for(double hp, double max_hp) {
  const double r = hp / max_hp;
  // The bounds are strict: of 75 health, 50 is still phase 1, 49 is phase 2, 25 is still 2 and 24
  // is phase 3.
  return r > 0.66 ? 1 : r > 0.33 ? 2 : 3;
}

Boss _make_boss(const Game& g, BossId id) {
  const BossDef& def = boss_def(id);
  Boss b;
  b.id = id;
  b.x = g.bounds.W / 2;
  b.y = g.bounds.field_top + BOSS_SPAWN_DY + def.spawn_dy;
  b.vx = def.vx;
  b.hp = b.max_hp = boss_stats(g.wave).hp;
  // In the middle of the field the mirror image coincides with the boss, so both start at one
  // spot.
  if (def.decoy) b.decoy = Decoy{g.bounds.W / 2, b.y};
  return b;
}

namespace {

// Movement speeds up as the boss weakens.
double phase_speed(int ph) { return ph >= 3 ? 1.6 : ph == 2 ? 1.3 : 1.0; }

// Which of rain, death, mirror, sun the serpent uses: a new set every 360
// ticks, and each phase starts one set further along.
AttackSet serpent_set(long long t, int ph) {
  constexpr AttackSet ORDER[] = {AttackSet::rain, AttackSet::death, AttackSet::mirror, AttackSet::sun};
  // At t = 800 in phase 2 this is 2 + 1 = 3, the sun set. A phase change shifts the set at once,
  // even in mid-window.
  return ORDER[floor_mod(t / 360 + ph - 1, 4)];
}

}  // namespace

void _update_boss(Game& g) {
  if (!g.boss) return;
  Boss& bo = *g.boss;
  const double sm = g.diff().speed_mult;
  const double ps = phase_speed(bo.phase);
  const double W = g.bounds.W;
  const double margin = g.bounds.is_mobile ? 110 : 170;
  const double base = g.bounds.field_top + BOSS_SPAWN_DY;

  const BossDef& def = boss_def(bo.id);
  const double x0 = bo.x;
  if (def.motion == BossMotion::orbit) {
    // The angle is accumulated, so a faster phase speeds up the orbit without a jump. The doubled
    // angle in y draws a figure of eight.
    bo.ang += 0.016 * sm * ps;
    bo.x = W / 2 + (W / 2 - margin) * std::sin(bo.ang);
    bo.y = base + 26 + 22 * std::sin(2 * bo.ang);
  } else {
    bo.x += bo.vx * sm * ps;
    // No pull-back: the boss turns on its next step.
    if (bo.x < margin || bo.x > W - margin) bo.vx = -bo.vx;
    if (def.motion == BossMotion::bob)
      bo.y = base + def.spawn_dy + 14 * std::sin(static_cast<double>(bo.shoot_timer) * 0.02);
    else
      bo.y = base;
  }
  // The real movement of this tick, which the autopilot uses to lead its aim. Taken before the
  // attacks, so a mirror swap does not count as speed.
  bo.dx_last = bo.x - x0;
  // Placed before the attacks, since the mirror set fires from the decoy.
  if (bo.decoy) *bo.decoy = Decoy{W - bo.x, bo.y};

  ++bo.shoot_timer;
  const long long t = bo.shoot_timer;
  const int ph = bo.phase;
  // The serpent borrows one of the other four sets, so the switch gets a concrete one.
  const AttackSet set = def.attacks == AttackSet::serpent ? serpent_set(t, ph) : def.attacks;
  switch (set) {
    case AttackSet::rain: _set_rain(g, bo, t, ph); break;
    case AttackSet::death: _set_death(g, bo, t, ph, def.summons); break;
    case AttackSet::mirror: _set_mirror(g, bo, t, ph); break;
    case AttackSet::sun: _set_sun(g, bo, t, ph); break;
    case AttackSet::serpent: break;  // resolved above
  }
  // A swap may have moved the boss.
  if (bo.decoy) bo.decoy->x = W - bo.x;
}

void _set_rain(Game& g, Boss& bo, long long t, int ph) {
  const double sm = g.diff().speed_mult;
  const Point at{bo.x, bo.y};
  if (t % (ph == 3 ? 40 : 46) == 0) _fan(g, at, 5, 18, 1.35, 5.2 * sm);
  if (ph >= 2 && t % 70 == 0) _aimed_burst(g, at, 3, 0.18, 4.4 * sm);
  if (ph == 3 && t % 90 == 0) _ring(g, at, 12, 3.2 * sm, static_cast<double>(bo.shoot_timer) * 0.01);
  // Curtains come faster with each phase; in phase 3 they share their tick with the ring.
  const long long n = ph == 1 ? 120 : ph == 2 ? 100 : 90;
  if (t % n == 0) {
    const long long i = t / n;
    const int cols = g.content().drop_cols;
    // Columns start 40 inside the pillars: with W 800, pillar 60 and 10 columns the gap is 60,
    // giving x from 100 to 640, or 130 to 670 on shifted curtains.
    const double gap = (g.bounds.W - 2 * g.bounds.pillar - 80) / cols;
    for (int c = 0; c < cols; ++c) {
      double x = g.bounds.pillar + 40 + c * gap;
      // Successive curtains alternate, so no lane stays safe.
      if (i % 2 == 1) x += gap / 2;
      _push_enemy_bullet(g, x, g.bounds.field_top + 20, 0, 3.6 * sm);
    }
  }
  // Aimed at where the player stands now; the beam does not follow.
  if (ph == 3 && t % 180 == 0) _spawn_beam(g, g.player.x, 34, 45, 14, HazardStyle::lightning);
}

void _set_death(Game& g, Boss& bo, long long t, int ph, bool summon) {
  const double sm = g.diff().speed_mult;
  const Point at{bo.x, bo.y};
  if (t % (ph == 1 ? 80 : ph == 2 ? 70 : 55) == 0) _aimed_burst(g, at, ph == 1 ? 3 : 5, 0.2, 3.8 * sm);
  if (t % (ph == 3 ? 70 : 90) == 0) _fan(g, at, ph == 1 ? 3 : 5, 26, 0.9, 3.6 * sm);
  if (ph == 3 && t % 150 == 0) _ring(g, at, 10, 2.6 * sm, static_cast<double>(bo.shoot_timer) * 0.01);
  if (summon && ((ph == 2 && t % 360 == 0) || (ph == 3 && t % 300 == 0))) _summon_adds(g, bo);
}

void _summon_adds(Game& g, Boss& bo) {
  const auto alive =
      std::count_if(g.enemies.begin(), g.enemies.end(), [](const Enemy& e) { return e.add && e.hp > 0; });
  // Tested before a pair is added, so three alive can still become five.
  if (alive >= 4) return;
  const double W = g.bounds.W;
  for (int s : {-1, 1}) {
    const double sx = clamp(bo.x + 90 * s, g.bounds.pillar + 60, W - g.bounds.pillar - 60);
    Enemy e = _make_enemy(EnemyType::calavera, sx, g.bounds.field_top + 200, g.wave,
                          {{"returning", true}, {"add", true}, {"phase", s < 0 ? 0.0 : 1.3}});
    // Rises out of the boss and slides down into its slot.
    e.y = bo.y + 40;
    _add_enemy(g, std::move(e));
  }
  // The 2 matches the pair made by the loop above.
  _emit(g, EventType::boss_summon, BossSummon{bo.id, 2});
}

void _set_mirror(Game& g, Boss& bo, long long t, int ph) {
  const double sm = g.diff().speed_mult;
  const Point at{bo.x, bo.y};
  if (t % (ph == 1 ? 55 : ph == 2 ? 46 : 38) == 0) _aimed_burst(g, at, 3, 0.16, 4.6 * sm);
  if (ph >= 2 && t % 90 == 0) _fan(g, at, 5, 18, 1.2, 5.0 * sm);
  // A boss without a decoy has just the shots above from this set.
  if (!bo.decoy) return;
  // Offset by half a period, so the decoy's shots fall between the boss's fans.
  if (t % 90 == 45)
    for (int k = -1; k <= 1; ++k) _push_enemy_bullet(g, bo.decoy->x + 16 * k, bo.decoy->y + 34, 0.8 * k, 4.8 * sm);
  // Boss and decoy trade places: with W 800, a boss at 300 goes to 500 and the decoy to 300.
  // Reversing vx keeps the path mirrored as well.
  if (ph == 3 && t % 180 == 0) {
    bo.x = g.bounds.W - bo.x;
    bo.vx = -bo.vx;
    bo.decoy->x = g.bounds.W - bo.x;
    _emit(g, EventType::boss_swap, BossSwap{bo.x, bo.y, bo.id});
  }
}

void _set_sun(Game& g, Boss& bo, long long t, int ph) {
  const double sm = g.diff().speed_mult;
  const Point at{bo.x, bo.y};
  if (t % (ph == 1 ? 100 : ph == 2 ? 85 : 65) == 0)
    _ring(g, at, ph == 1 ? 10 : ph == 2 ? 12 : 14, 3.0 * sm, static_cast<double>(bo.shoot_timer) * 0.013);
  if (ph == 3 && t % 40 == 0) _fan(g, at, 5, 18, 1.35, 5.2 * sm);
  if ((ph == 2 && t % 260 == 0) || (ph == 3 && t % 200 == 0)) {
    const double px = g.player.x;
    _spawn_beam(g, px, BEAM_W, BEAM_WARN, BEAM_LIFE, HazardStyle::flare);
    // A twin only when the two lanes are far enough apart.
    if (ph == 3 && std::abs(g.bounds.W - 2 * px) > 140)
      _spawn_beam(g, g.bounds.W - px, BEAM_W, BEAM_WARN, BEAM_LIFE, HazardStyle::flare);
  }
}

void _check_boss_state(Game& g) {
  if (!g.boss) return;
  Boss& bo = *g.boss;
  if (bo.hp <= 0) {
    const long long pts = _award(g, 1000, false);
    ++g.kills;
    // Copied out because the reset below destroys what bo refers to, and the event still needs
    // them.
    const double x = bo.x, y = bo.y;
    const BossId id = bo.id;
    _spawn_particles(g, x, y, GOLD, 35);
    g.boss.reset();
    // Adds and halves vanish without points.
    g.enemies.clear();
    g.enemy_bullets.clear();
    g.boss_down = true;
    ++g.bosses_killed;
    g.max_boss_sector = std::max(g.max_boss_sector, g.sector);
    _emit(g, EventType::boss_kill, BossKill{g.wave, pts, x, y, id, g.sector});
    // bo no longer refers to a live boss, so the phase check must not run.
    return;
  }
  const int ph = boss_phase_for(static_cast<double>(bo.hp), static_cast<double>(bo.max_hp));
  // A heavy hit can go from phase 1 straight to 3, with a single event.
  if (ph != bo.phase) {
    bo.phase = ph;
    _emit(g, EventType::boss_phase, BossPhase{ph, bo.id});
  }
}

}  // namespace vextaris::core
