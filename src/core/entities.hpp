#pragma once
// The plain records a game is made of. Game owns them in vectors; everyone
// else only reads them between ticks.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/rules.hpp"

namespace vextaris::core {

// The playfield's geometry and the player's allowed box.
struct Bounds {
  double W = 540;
  double H = 960;
  bool is_mobile = true;
  double pillar = 12;
  double field_top = 80;
  double margin = 50;
  double min_y = 384;
  double max_y = 810;
  double start_y = 790;
};

struct Enemy {
  double base_x = 0, base_y = 0;
  double x = 0, y = 0;
  std::string type;
  long long hp = 1;
  int pts = 50;
  bool diving = false;
  bool returning = false;
  double vx = 0, vy = 0;
  double phase = 0;
  std::string mode = "sway";  // "sway" or "sweep"
  int dir = 1;
  double amp = 0;
  int tele = 0;
  double lock_x = 0;
  int cool = 0;
  double off = 0;
  bool add = false;
  long long uid = 0;
};

struct Decoy {
  double x = 0, y = 0;
};

struct Boss {
  std::string id;
  double x = 0, y = 0;
  double vx = 0;
  long long hp = 1, max_hp = 1;
  long long shoot_timer = 0;
  int phase = 1;
  double ang = 0;
  double dx_last = 0;
  std::optional<Decoy> decoy;
};

struct Player {
  double x = 0, y = 0;
  int lives = 3;
  bool shield = false;
  int weapon_level = 1;
  int emp_count = 2;
  int overdrive_ticks = 0;
  int invuln_ticks = 60;
  int shoot_cooldown = 0;
  std::string ship = "quetzal";
  double speed_mult = 1;
  std::array<int, UPGRADE_IDS.size()> upgrades{};  // by UPGRADE_IDS order

  int upgrade(std::string_view id) const;
  int& upgrade_ref(std::string_view id);
};

struct PlayerBullet {
  double x = 0, y = 0, vx = 0, vy = 0;
  std::string color;
  bool dead = false;
  int pierce = 0;
  std::vector<long long> hits;  // uids passed through while piercing
};

struct EnemyBullet {
  double x = 0, y = 0, vx = 0, vy = 0;
  bool dead = false;
};

struct Particle {
  double x = 0, y = 0, vx = 0, vy = 0;
  int life = 0;
  std::string color;
};

struct Hazard {
  std::string kind;  // "debris" or "beam"
  double x = 0, y = 0;
  double w = 0, h = 0;
  int warn = 0;
  int life = 0;
  double dx = 0, vy = 0;
  int hp = 0;
  std::string style;  // "debris", "flare" or "lightning"
};

struct Pickup {
  double x = 0, y = 0;
  std::string type;  // "core", "shield", "emp" or "life"
  bool collected = false;
};

}  // namespace vextaris::core
