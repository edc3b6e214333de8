/*
 * Fires the player's weapon, applies hits to the player and rolls, moves and collects pickups, all
 * by changing one shared Game and reporting through _emit. A volley takes its cooldown from
 * _fire_interval and its bullets from player_shots, which reads no game state. The weapon level
 * links the parts: a core pickup raises it to at most 3, a lost life lowers it to at least 1, and
 * player_shots picks the pattern from it.
 */
#include <algorithm>
#include <cmath>

#include "core/game_steps.hpp"
#include "core/shots.hpp"

namespace vextaris::core {

std::vector<PlayerBullet> player_shots(int level, double x, double y, long long tick, const ShotMods& mods) {
  const double sy = y - 24;
  // Swings between -6 and 6 pixels about every 52 ticks; it depends on the tick alone, so a
  // replayed run gets the same positions.
  const double wobble = std::sin(static_cast<double>(tick) * 0.12) * 6;
  std::vector<PlayerBullet> out;
  auto shot = [&](double sx, double sy_, double vx, double vy, Color color) {
    PlayerBullet b;
    b.x = sx, b.y = sy_, b.vx = vx, b.vy = vy, b.color = color;
    out.push_back(std::move(b));
  };
  const bool colibri = mods.ship == ShipId::colibri, jaguar = mods.ship == ShipId::jaguar_ship;
  if (colibri && level <= 1) {
    shot(x, sy, 0, -11.5, JADE_BRIGHT);
  } else if (colibri && level == 2) {
    shot(x, sy, 0, -13, GOLD);
  } else if (colibri) {
    shot(x, sy - 4, 0, -12.5, CYAN);
    shot(x - 16, sy, -1.4, -11.5, GOLD);
    shot(x + 16, sy, 1.4, -11.5, GOLD);
  } else if (jaguar && level <= 1) {
    shot(x - 18, sy, 0, -11.5, JADE_BRIGHT);
    shot(x + 18, sy, 0, -11.5, JADE_BRIGHT);
  } else if (jaguar && level == 2) {
    shot(x - 26, sy, 0, -11.5, GOLD);
    shot(x + 26, sy, 0, -11.5, GOLD);
  } else if (level <= 1) {
    shot(x, sy, 0, -11.5, JADE_BRIGHT);
  } else if (level == 2) {
    shot(x - 14, sy, 0, -11.5, GOLD);
    shot(x + 14, sy, 0, -11.5, GOLD);
  } else {
    // Level 3 and up for ships other than colibri; jaguar's own branches end at level 2, so it
    // lands here too.
    shot(x, sy - 4, 0, -12.5, CYAN);
    shot(x - 16, sy, -1.4, -11.5, GOLD);
    shot(x + 16, sy, 1.4, -11.5, GOLD);
    shot(x - 42, y + wobble, 0, -11, JADE_BRIGHT);
    shot(x + 42, y - wobble, 0, -11, JADE_BRIGHT);
  }
  // Spread adds pairs to whichever pattern was chosen: l = 1 starts 26 pixels to each side with a
  // sideways speed of 1.8.
  for (int l = 1; l <= mods.spread; ++l) {
    shot(x - (20 + 6 * l), sy + 6, -(1 + 0.8 * l), -11, CYAN);
    shot(x + (20 + 6 * l), sy + 6, 1 + 0.8 * l, -11, CYAN);
  }
  return out;
}

int _fire_interval(const Game& g) {
  // Whole-number arithmetic: base x (1 - 0.12 r) x fire_pct / 100, halves up.
  const long long base = g.player.overdrive_ticks > 0 ? 6 : 10;
  const long long r = g.player.upgrade(UpgradeId::rapid);
  const long long f = g.ship().fire_pct;
  // With base 10, two rapid levels and fire_pct 88: 10 * 76 * 88 + 5000 = 71880, which divides
  // down to 7 ticks.
  const long long interval = (base * (100 - 12 * r) * f + 5000) / 10000;
  return static_cast<int>(std::max(3LL, interval));
}

void _fire_weapon(Game& g) {
  if (g.player.shoot_cooldown > 0) return;
  g.player.shoot_cooldown = _fire_interval(g);
  auto volley = player_shots(g.player.weapon_level, g.player.x, g.player.y, g.tick,
                             ShotMods{g.player.upgrade(UpgradeId::spread), g.player.ship});
  const int p = g.player.upgrade(UpgradeId::pierce);
  for (PlayerBullet& b : volley) {
    if (p > 0) {
      b.pierce = p;
      b.hits.clear();
    }
    g.bullets.push_back(std::move(b));
  }
  _emit(g, EventType::shoot, Shoot{g.player.weapon_level});
}

// Sets invuln_ticks but does not test it, so a caller that honours the grace period must check
// first. Shake, combo loss and particles apply even when the shield takes the hit.
void _damage_player(Game& g) {
  g.shake_ticks = 16;
  g.combo = 0;
  g.combo_timer = 0;
  _spawn_particles(g, g.player.x, g.player.y, PINK, 20);
  if (g.player.shield) {
    g.player.shield = false;
    g.player.invuln_ticks = 70;
    _emit(g, EventType::player_hit, PlayerHit{g.player.lives, true, g.player.x, g.player.y});
    return;
  }
  // Lowered before the event is emitted, so PlayerHit carries the lives that remain.
  --g.player.lives;
  g.player.weapon_level = std::max(1, g.player.weapon_level - 1);
  g.player.invuln_ticks = 90;
  _emit(g, EventType::player_hit, PlayerHit{g.player.lives, false, g.player.x, g.player.y});
  if (g.player.lives <= 0) {
    g.over = true;
    g.state = GameState::over;
    _emit(g, EventType::game_over, GameOver{g.score, g.wave});
  }
}

void _roll_drop(Game& g, const Enemy& e) {
  if (!(_rand(g) < g.diff().drop_rate)) return;
  PickupType type;
  // The tests short-circuit, so the life roll is drawn only when a life can drop. Adding or
  // reordering draws changes what later rolls get.
  if (g.diff().life_share > 0 && g.player.lives < g.diff().max_lives && _rand(g) < g.diff().life_share) {
    type = PickupType::life;
  } else {
    constexpr PickupType KINDS[] = {PickupType::core, PickupType::shield, PickupType::emp};
    // The clamp keeps the index inside KINDS even if the product reaches 3.
    const int k = std::clamp(static_cast<int>(std::floor(_rand(g) * 3)), 0, 2);
    type = KINDS[k];
  }
  g.powerups.push_back({e.x, e.y, type, false});
}

void _update_pickups(Game& g) {
  const int m = g.player.upgrade(UpgradeId::magnet);
  for (Pickup& p : g.powerups) {
    p.y += 2.4;
    if (m > 0) {
      const double d = std::hypot(g.player.x - p.x, g.player.y - p.y);
      // Reach is 180 pixels at level 1 and 250 at level 2; the lower limit avoids dividing by a
      // distance near zero.
      if (d < 110 + 70 * m && d > 0.001) {
        p.x += (g.player.x - p.x) / d * 4;
        p.y += (g.player.y - p.y) / d * 4;
      }
    }
    if (std::hypot(g.player.x - p.x, g.player.y - p.y) < 30) {
      p.collected = true;
      g.score += 25;
      bool gained = false;
      if (p.type == PickupType::core) {
        g.player.weapon_level = std::min(3, g.player.weapon_level + 1);
        // Restarts the timer instead of adding to it: 300, 420 or 540 ticks for upgrade levels 0
        // to 2.
        g.player.overdrive_ticks = 300 + 120 * g.player.upgrade(UpgradeId::overdrive);
      } else if (p.type == PickupType::shield) {
        g.player.shield = true;
      } else if (p.type == PickupType::emp) {
        g.player.emp_count = std::min(5, g.player.emp_count + 1);
      } else if (p.type == PickupType::life) {
        // At the cap the pickup pays 250 on top of the usual 25, and gained stays false.
        if (g.player.lives < g.diff().max_lives) {
          ++g.player.lives;
          gained = true;
        } else {
          g.score += 250;
        }
      }
      _emit(g, EventType::powerup, PowerupTaken{p.type, p.x, p.y, gained});
    }
  }
  // Erased after the loop, because removing elements inside it would invalidate the iteration.
  std::erase_if(g.powerups, [&g](const Pickup& p) { return p.collected || p.y >= g.bounds.H - 25; });
}

}  // namespace vextaris::core
