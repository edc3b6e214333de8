#include <algorithm>
#include <cmath>

#include "core/game.hpp"
#include "core/shots.hpp"

namespace vextaris::core {

std::vector<PlayerBullet> player_shots(int level, double x, double y, long long tick, const ShotMods& mods) {
  const double sy = y - 24;
  const double wobble = std::sin(static_cast<double>(tick) * 0.12) * 6;
  std::vector<PlayerBullet> out;
  auto shot = [&](double sx, double sy_, double vx, double vy, const char* color) {
    PlayerBullet b;
    b.x = sx, b.y = sy_, b.vx = vx, b.vy = vy, b.color = color;
    out.push_back(std::move(b));
  };
  const std::string_view ship = mods.ship;
  const bool colibri = ship == "colibri", jaguar = ship == "jaguar_ship";
  if (colibri && level <= 1) {
    shot(x, sy, 0, -11.5, "#22e57a");
  } else if (colibri && level == 2) {
    shot(x, sy, 0, -13, "#ffd600");
  } else if (colibri) {
    shot(x, sy - 4, 0, -12.5, "#00e5ff");
    shot(x - 16, sy, -1.4, -11.5, "#ffd600");
    shot(x + 16, sy, 1.4, -11.5, "#ffd600");
  } else if (jaguar && level <= 1) {
    shot(x - 18, sy, 0, -11.5, "#22e57a");
    shot(x + 18, sy, 0, -11.5, "#22e57a");
  } else if (jaguar && level == 2) {
    shot(x - 26, sy, 0, -11.5, "#ffd600");
    shot(x + 26, sy, 0, -11.5, "#ffd600");
  } else if (level <= 1) {
    shot(x, sy, 0, -11.5, "#22e57a");
  } else if (level == 2) {
    shot(x - 14, sy, 0, -11.5, "#ffd600");
    shot(x + 14, sy, 0, -11.5, "#ffd600");
  } else {
    shot(x, sy - 4, 0, -12.5, "#00e5ff");
    shot(x - 16, sy, -1.4, -11.5, "#ffd600");
    shot(x + 16, sy, 1.4, -11.5, "#ffd600");
    shot(x - 42, y + wobble, 0, -11, "#22e57a");
    shot(x + 42, y - wobble, 0, -11, "#22e57a");
  }
  for (int l = 1; l <= mods.spread; ++l) {
    shot(x - (20 + 6 * l), sy + 6, -(1 + 0.8 * l), -11, "#00e5ff");
    shot(x + (20 + 6 * l), sy + 6, 1 + 0.8 * l, -11, "#00e5ff");
  }
  return out;
}

int Game::_fire_interval() const {
  // Whole-number arithmetic: base x (1 - 0.12 r) x fire_pct / 100, halves up.
  const long long base = player.overdrive_ticks > 0 ? 6 : 10;
  const long long r = player.upgrade("rapid");
  const long long f = ship().fire_pct;
  const long long interval = (base * (100 - 12 * r) * f + 5000) / 10000;
  return static_cast<int>(std::max(3LL, interval));
}

void Game::_fire_weapon() {
  if (player.shoot_cooldown > 0) return;
  player.shoot_cooldown = _fire_interval();
  auto volley = player_shots(player.weapon_level, player.x, player.y, tick,
                             ShotMods{player.upgrade("spread"), player.ship});
  const int p = player.upgrade("pierce");
  for (PlayerBullet& b : volley) {
    if (p > 0) {
      b.pierce = p;
      b.hits.clear();
    }
    bullets.push_back(std::move(b));
  }
  _emit("shoot", {{"level", player.weapon_level}});
}

void Game::_damage_player() {
  shake_ticks = 16;
  combo = 0;
  combo_timer = 0;
  _spawn_particles(player.x, player.y, "#ff2a6d", 20);
  if (player.shield) {
    player.shield = false;
    player.invuln_ticks = 70;
    _emit("playerHit", {{"lives", player.lives}, {"shield_broken", true}, {"x", player.x}, {"y", player.y}});
    return;
  }
  --player.lives;
  player.weapon_level = std::max(1, player.weapon_level - 1);
  player.invuln_ticks = 90;
  _emit("playerHit", {{"lives", player.lives}, {"shield_broken", false}, {"x", player.x}, {"y", player.y}});
  if (player.lives <= 0) {
    over = true;
    state = "over";
    _emit("gameOver", {{"score", score}, {"wave", wave}});
  }
}

void Game::_roll_drop(const Enemy& e) {
  if (!(_rand() < diff().drop_rate)) return;
  std::string type;
  if (diff().life_share > 0 && player.lives < diff().max_lives && _rand() < diff().life_share) {
    type = "life";
  } else {
    static const char* kinds[] = {"core", "shield", "emp"};
    const int k = std::clamp(static_cast<int>(std::floor(_rand() * 3)), 0, 2);
    type = kinds[k];
  }
  powerups.push_back({e.x, e.y, type, false});
}

void Game::_update_pickups() {
  const int m = player.upgrade("magnet");
  for (Pickup& p : powerups) {
    p.y += 2.4;
    if (m > 0) {
      const double d = std::hypot(player.x - p.x, player.y - p.y);
      if (d < 110 + 70 * m && d > 0.001) {
        p.x += (player.x - p.x) / d * 4;
        p.y += (player.y - p.y) / d * 4;
      }
    }
    if (std::hypot(player.x - p.x, player.y - p.y) < 30) {
      p.collected = true;
      score += 25;
      bool gained = false;
      if (p.type == "core") {
        player.weapon_level = std::min(3, player.weapon_level + 1);
        player.overdrive_ticks = 300 + 120 * player.upgrade("overdrive");
      } else if (p.type == "shield") {
        player.shield = true;
      } else if (p.type == "emp") {
        player.emp_count = std::min(5, player.emp_count + 1);
      } else if (p.type == "life") {
        if (player.lives < diff().max_lives) {
          ++player.lives;
          gained = true;
        } else {
          score += 250;
        }
      }
      _emit("powerup", {{"type", p.type}, {"x", p.x}, {"y", p.y}, {"gained", gained}});
    }
  }
  std::erase_if(powerups, [this](const Pickup& p) { return p.collected || p.y >= bounds.H - 25; });
}

}  // namespace vextaris::core
