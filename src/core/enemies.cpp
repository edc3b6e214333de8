/*
 * Runs the enemies' dives, motion and shots, and supplies the bullet patterns that bosses use too.
 * Every pattern ends in _push_enemy_bullet, which holds the cap on bullets. _update_enemies first
 * may start a dive, then moves each enemy by its state, then may fire one formation shot. The
 * random draws depend on conditions tested before them, so reordering those changes how a seeded
 * game unfolds. _death_effects adds what some types leave behind when they die.
 */
#include <algorithm>
#include <cmath>

#include "core/game_steps.hpp"

namespace vextaris::core {

double _bullet_speed(const Game& g) {
  // Growth stops at wave 20, where the factor is 1.24: 5.952 at a speed_mult of 1.
  return 4.8 * g.diff().speed_mult * (1 + 0.012 * static_cast<double>(std::min(g.wave, 20LL)));
}

void _push_enemy_bullet(Game& g, double x, double y, double vx, double vy) {
  // At the cap the shot is dropped without an event, so a fan or ring may come out incomplete.
  if (g.enemy_bullets.size() >= static_cast<std::size_t>(MAX_ENEMY_BULLETS)) return;
  g.enemy_bullets.push_back({x, y, vx, vy, false});
  _emit(g, EventType::enemy_shot, NoData{});
}

void _aimed_shot(Game& g, double x, double y, double spd) {
  const double a = std::atan2(g.player.y - y, g.player.x - x);
  _push_enemy_bullet(g, x, y, std::cos(a) * spd, std::sin(a) * spd);
}

void _fan(Game& g, const Point& bo, int n, double gap, double vx_step, double vy) {
  for (int k = 0; k < n; ++k) {
    // Centres the fan: five shots get -2 to 2, four get -1.5 to 1.5 with none in the middle.
    const double off = k - (n - 1) / 2.0;
    _push_enemy_bullet(g, bo.x + off * gap, bo.y + 34, off * vx_step, vy);
  }
}

void _aimed_burst(Game& g, const Point& bo, int n, double step, double spd) {
  const double base = std::atan2(g.player.y - bo.y, g.player.x - bo.x);
  for (int k = 0; k < n; ++k) {
    // An odd count sends its middle shot along the aimed angle; an even one straddles it.
    const double a = base + (k - (n - 1) / 2.0) * step;
    _push_enemy_bullet(g, bo.x, bo.y + 30, std::cos(a) * spd, std::sin(a) * spd);
  }
}

void _ring(Game& g, const Point& bo, int n, double spd, double rot) {
  for (int k = 0; k < n; ++k) {
    const double a = static_cast<double>(k) / n * 2 * M_PI + rot;
    _push_enemy_bullet(g, bo.x, bo.y, std::cos(a) * spd, std::sin(a) * spd);
  }
}

void _update_enemies(Game& g) {
  const DiffConfig& d = g.diff();
  const double wf = static_cast<double>(std::min(g.wave, 20LL));
  const double t = static_cast<double>(g.tick);
  // One value for the whole tick, so the formation sways as a block.
  const double sway = std::sin(t * 0.04) * (g.bounds.is_mobile ? 30 : 38);
  const double sweep_t = std::sin(t * 0.035);

  // Dive start.
  const auto divers =
      std::count_if(g.enemies.begin(), g.enemies.end(), [](const Enemy& e) { return e.diving || e.tele > 0; });
  // Two divers at first, one more per four waves, six from wave 16 on. Telegraphing enemies take
  // up a place as well.
  const long long max_divers = std::min(6LL, 2 + floor_div(g.wave, 4));
  // The rate is per second, hence the division. No number is drawn while the places are full.
  if (divers < max_divers &&
      _rand(g) < d.dive_rate * (1 + 0.04 * static_cast<double>(std::min(g.wave, 25LL))) / TICKS_PER_SEC) {
    std::vector<std::size_t> pool;
    for (std::size_t i = 0; i < g.enemies.size(); ++i) {
      const Enemy& e = g.enemies[i];
      if (e.diving || e.returning || e.tele != 0 || e.type == EnemyType::espejo) continue;
      pool.push_back(i);
      if (e.type == EnemyType::jaguar) pool.push_back(i);  // twice as likely
    }
    if (!pool.empty()) {
      // The min keeps the index in range should the product round up to the pool's size.
      const auto pick =
          std::min(pool.size() - 1, static_cast<std::size_t>(std::floor(_rand(g) * static_cast<double>(pool.size()))));
      Enemy& e = g.enemies[pool[pick]];
      if (e.type == EnemyType::jaguar) {
        // The jaguar stays in formation for now; its dive starts in the motion step when this
        // count runs out, towards the x locked here.
        e.tele = JAGUAR_TELEGRAPH;
        e.lock_x = g.player.x;
        _emit(g, EventType::enemy_telegraph, EnemyTelegraph{EnemyType::jaguar, e.x, e.y, JAGUAR_TELEGRAPH});
      } else {
        // The heading is fixed once; a diver does not steer afterwards.
        const double angle = std::atan2(g.player.y - e.y, g.player.x - e.x);
        const double speed = 3.8 * d.speed_mult * (1 + 0.01 * wf);
        e.diving = true;
        e.vx = std::cos(angle) * speed;
        e.vy = std::sin(angle) * speed;
      }
    }
  }

  // Motion.
  const double W = g.bounds.W;
  for (Enemy& e : g.enemies) {
    const double tx = e.mode == MoveMode::sweep ? e.base_x + e.dir * sweep_t * e.amp : e.base_x + sway;
    const double ty = e.base_y + std::sin(t * 0.08 + e.phase) * 5;
    // The order of these branches matters: an espejo ignores the dive states, and a telegraph runs
    // out before the dive begins.
    if (e.type == EnemyType::espejo) {
      const double mx = clamp(W - g.player.x + e.off, g.bounds.pillar + 40, W - g.bounds.pillar - 40);
      // Closes 4 % of the gap per tick, so it trails the player's mirrored position: a gap of 100
      // moves it 4.
      e.x += (mx - e.x) * 0.04;
      e.y = ty;
      if (--e.cool <= 0) {
        _aimed_shot(g, e.x, e.y + 18, 0.9 * _bullet_speed(g));
        // A higher shot rate shortens the wait: 1.5 gives 200 ticks.
        e.cool = static_cast<int>(std::floor(300 / d.shot_rate));
      }
    } else if (e.tele > 0) {
      e.x = tx;
      e.y = ty;
      if (--e.tele == 0) {
        // At least 60 of height is assumed, so the dive heads downward even when the player is
        // level with the jaguar or above it.
        const double angle = std::atan2(std::max(g.player.y - e.y, 60.0), e.lock_x - e.x);
        const double speed = 7.2 * d.speed_mult * (1 + 0.01 * wf);
        e.diving = true;
        e.vx = std::cos(angle) * speed;
        e.vy = std::sin(angle) * speed;
      }
    } else if (e.diving) {
      e.x += e.vx;
      e.y += e.vy;
      if (e.y > g.bounds.H - 20 || e.x < -20 || e.x > W + 20) {
        // A diver that leaves by the bottom or a side re-enters at the top and sinks back 5 a
        // tick.
        e.diving = false;
        e.returning = true;
        e.y = g.bounds.field_top + ENEMY_ENTRY_DY;
        e.x = tx;
      }
    } else if (e.returning) {
      e.x = tx;
      e.y += 5;
      if (e.y >= ty) {
        // Snaps to the slot, since a step of 5 may overshoot it.
        e.y = ty;
        e.returning = false;
      }
    } else {
      e.x = tx;
      e.y = ty;
    }
  }

  // Formation shot, thinner as the formation thins.
  if (!g.enemies.empty()) {
    const double n = static_cast<double>(g.enemies.size());
    // With 9 left of 36 the root gives 0.5, which is also the floor, so the last few keep shooting
    // at half the rate. The upper bound holds when more are present than the wave began with.
    const double thin = clamp(std::sqrt(n / static_cast<double>(std::max(1LL, g.wave_size))), 0.5, 1);
    if (_rand(g) < d.shot_rate * (1 + 0.03 * wf) * thin / TICKS_PER_SEC) {
      const auto idx = std::min(g.enemies.size() - 1, static_cast<std::size_t>(std::floor(_rand(g) * n)));
      const Enemy& s = g.enemies[idx];
      const double v = _bullet_speed(g);
      if (s.type == EnemyType::commander && g.wave >= 4 && _rand(g) < 0.35)
        _aimed_shot(g, s.x, s.y + 18, v);
      else
        _push_enemy_bullet(g, s.x, s.y + 18, 0, v);
    }
  }
}

// Halves go into `spawned` and not g.enemies, where growth of the vector could invalidate e if it
// lives there.
void _death_effects(Game& g, const Enemy& e, std::vector<Enemy>& spawned) {
  const double sm = g.diff().speed_mult;
  if (e.type == EnemyType::calavera) {
    for (int s : {-1, 1}) {
      Enemy half;
      half.type = EnemyType::swarmer;
      half.x = e.x, half.y = e.y;
      // The parent's slot is passed on, so a half that dives off the field returns there.
      half.base_x = e.base_x, half.base_y = e.base_y;
      half.phase = e.phase;
      half.hp = enemy_stats(EnemyType::swarmer, g.wave).hp;
      half.pts = 30;
      half.diving = true;
      half.vx = s * 2.6 * sm;
      half.vy = 2.2 * sm;
      // The next uid at once, so the halves count as divers straight away.
      half.uid = ++g.uid_counter;
      spawned.push_back(std::move(half));
    }
    _emit(g, EventType::calavera_split, Place{e.x, e.y});
  } else if (e.type == EnemyType::solar) {
    const double rv = 0.55 * _bullet_speed(g);
    for (int k = 0; k < 8; ++k) {
      // Turned by an eighth of pi, so none of the eight shots goes straight down.
      const double a = k / 8.0 * 2 * M_PI + M_PI / 8;
      _push_enemy_bullet(g, e.x, e.y, std::cos(a) * rv, std::sin(a) * rv);
    }
    _emit(g, EventType::solar_burst, Place{e.x, e.y});
  }
}

}  // namespace vextaris::core
