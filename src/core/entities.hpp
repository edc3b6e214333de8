#pragma once
// The plain records a game is made of. Game owns them in vectors; everyone
// else only reads them between ticks. Positions are pixels of the field,
// speeds pixels per tick, timers ticks of 1/60 s.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/color.hpp"
#include "core/geometry.hpp"
#include "core/ids.hpp"
#include "core/rules.hpp"

namespace vextaris::core {

// The playfield's geometry and the player's allowed box.
struct Bounds {
  double W = TOUCH_FIELD_W;      // field width
  double H = TOUCH_FIELD_H;      // field height
  bool is_mobile = true;         // touch layout: tighter formations, smaller hit radius, narrower boss margins
  double pillar = 12;            // width of each side pillar; player bullets beyond it are gone
  double field_top = FIELD_TOP;  // y of the top of the field, under the HUD
  double margin = 50;            // least distance of the player's centre from the side edges
  double min_y = 384;            // highest (smallest) y the player may reach
  double max_y = 810;            // lowest y the player may reach
  double start_y = 790;          // the player's start y, and the autopilot's resting height
};

struct Enemy {
  double base_x = 0, base_y = 0;  // home slot in the formation
  double x = 0, y = 0;
  EnemyType type = EnemyType::swarmer;
  long long hp = 1;        // hit points left
  int pts = 50;            // base points of a kill
  bool diving = false;     // flying a straight dive
  bool returning = false;  // sliding back down into its slot after a dive
  double vx = 0, vy = 0;   // dive velocity
  double phase = 0;        // phase offset of the bobbing, radians
  MoveMode mode = MoveMode::sway;
  int dir = 1;        // sweep direction, 1 or -1
  double amp = 0;     // sweep amplitude
  int tele = 0;       // ticks left of a jaguar's telegraph before it pounces
  double lock_x = 0;  // the x a telegraphing jaguar aims at
  int cool = 0;       // a mirror enemy's ticks to its next shot
  double off = 0;     // a mirror enemy's offset from the player's mirror image
  bool add = false;   // summoned by a boss
  long long uid = 0;  // identity within the game, given when the game adds it
};

// The mirror boss's reflection: it fires but cannot be hit.
struct Decoy {
  double x = 0, y = 0;
};

struct Boss {
  BossId id = BossId::tlaloc;
  double x = 0, y = 0;           // centre
  double vx = 0;                 // speed before multipliers; its sign is the direction
  long long hp = 1, max_hp = 1;  // hit points left and at the start
  long long shoot_timer = 0;     // ticks the boss has acted: the clock of its attacks
  int phase = 1;                 // 1 to 3, falling with its health
  double ang = 0;                // orbit angle of the figure eight, radians
  double dx_last = 0;            // x moved in the last tick
  std::optional<Decoy> decoy;
};

struct Player {
  double x = 0, y = 0;  // the ship's centre
  int lives = 3;
  bool shield = false;      // absorbs the next hit
  int weapon_level = 1;     // 1 to 3
  int emp_count = 2;        // EMP charges, at most 5
  int overdrive_ticks = 0;  // faster firing while above 0
  int invuln_ticks = 60;    // cannot be hit while above 0
  int shoot_cooldown = 0;   // ticks until the next volley may fire
  ShipId ship = ShipId::quetzal;
  double speed_mult = 1;                           // movement multiplier of the ship
  std::array<int, UPGRADE_IDS.size()> upgrades{};  // times each was taken, by UPGRADE_IDS order

  // Times the upgrade was taken.
  int upgrade(UpgradeId id) const { return upgrades[static_cast<std::size_t>(id)]; }
  int& upgrade_ref(UpgradeId id) { return upgrades[static_cast<std::size_t>(id)]; }
};

struct PlayerBullet {
  double x = 0, y = 0, vx = 0, vy = 0;
  Color color;
  bool dead = false;
  int pierce = 0;               // enemies it may still pass through
  std::vector<long long> hits;  // uids passed through while piercing
};

struct EnemyBullet {
  double x = 0, y = 0, vx = 0, vy = 0;
  bool dead = false;
};

// A short-lived spark of a hit, a kill or damage.
struct Particle {
  double x = 0, y = 0, vx = 0, vy = 0;
  int life = 0;  // ticks left
  Color color;
};

// Debris falls and can be shot; a beam warns, then burns a lane of the
// whole field height.
struct Hazard {
  HazardKind kind = HazardKind::debris;
  double x = 0, y = 0;    // centre (of the lane, for a beam)
  double w = 0, h = 0;    // size; a beam's w is its lane width
  int warn = 0;           // warning ticks left, harmless
  int life = 0;           // burning ticks left
  double dx = 0, vy = 0;  // drift and fall per tick (debris)
  int hp = 0;             // bullet hits left (debris)
  HazardStyle style = HazardStyle::debris;
};

struct Pickup {
  double x = 0, y = 0;
  PickupType type = PickupType::core;
  bool collected = false;
};

}  // namespace vextaris::core
