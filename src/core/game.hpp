#pragma once
// One running game: the whole state of a run and the tick that advances it.
// Pure: no drawing, sound, files or clock. Outside values are read leniently.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/entities.hpp"
#include "core/numbers.hpp"
#include "core/rules.hpp"

namespace vextaris::core {

using OnEvent = std::function<void(const std::string& type, const json& data)>;

struct Point {
  double x = 0, y = 0;
};

// One tick's input. `emp` is not read by step: the autopilot sets it to ask
// its caller to fire the EMP.
struct Input {
  std::optional<Point> target;
  double dx = 0, dy = 0;
  bool fire = false;
  std::optional<double> pick;  // upgrade card index, numbers only
  bool emp = false;
};
// A map with any of target {x, y}, dx, dy, fire, pick, emp; odd values count
// as absent.
Input input_from_json(const json& in);

class Game {
 public:
  // `options` is a map; unknown or odd fields fall back to their defaults.
  explicit Game(const json& options = json::object(), Rng rng = nullptr, OnEvent on_event = nullptr);

  std::string difficulty;
  Bounds bounds;
  long long tick = 0;
  std::string state = "play";  // "play", "upgrade" or "over"
  bool over = false;
  long long wave = 1;
  long long sector = 0;
  long long sector_tick = 0;
  long long wave_size = 1;
  std::optional<std::string> pattern;
  long long score = 0;
  long long kills = 0;
  int combo = 0;
  int combo_timer = 0;
  int best_combo = 0;
  int shake_ticks = 0;
  int emp_flash_ticks = 0;
  Player player;
  std::vector<PlayerBullet> bullets;
  std::vector<EnemyBullet> enemy_bullets;
  std::vector<Enemy> enemies;
  std::vector<Pickup> powerups;
  std::vector<Particle> particles;
  std::vector<Hazard> hazards;
  double wind = 0;
  int wind_dir = 0;
  int wind_warn = 0;
  std::optional<Boss> boss;
  std::vector<std::string> upgrade_options;
  int bosses_killed = 0;
  long long max_boss_sector = 0;
  bool boss_down = false;
  int debris_cool = 60;
  int beam_cool = 90;
  long long uid_counter = 0;
  double hit_radius = 22;

  void step(const Input& input = {});
  void step(const json& input);
  bool emp();
  bool choose_upgrade(const json& index);
  void set_bounds(const json& patch);
  double duration_seconds() const;
  // The record of the run so far and its statistics for unlocks.
  json run_summary() const;
  json run_stats() const;

  // Internal operations, public so the other rule files and tests reach them.
  void _emit(const std::string& type, const json& data = json());
  long long _award(double base_pts, bool chain);
  void _spawn_particles(double x, double y, const std::string& color, int count);
  void _enter_wave(long long w);
  void _spawn_wave(long long w);
  void _add_enemy(Enemy e);
  double _rand();

  // Player side: firing, damage, drops and pickups.
  int _fire_interval() const;
  void _fire_weapon();
  void _damage_player();
  void _roll_drop(const Enemy& e);
  void _update_pickups();
  // Enemies: movement and fire, and what a kill leaves behind.
  void _update_enemies();
  void _death_effects(const Enemy& e, std::vector<Enemy>& spawned);
  // Enemy fire shared with the bosses; every bullet obeys the cap.
  double _bullet_speed() const;
  void _push_enemy_bullet(double x, double y, double vx, double vy);
  // A bullet from (x, y) towards the player at speed spd.
  void _aimed_shot(double x, double y, double spd);
  void _fan(const Point& bo, int n, double gap, double vx_step, double vy);
  void _aimed_burst(const Point& bo, int n, double step, double spd);
  void _ring(const Point& bo, int n, double spd, double rot);
  // Bosses.
  Boss _make_boss(std::string_view id) const;
  void _update_boss();
  void _check_boss_state();
  void _set_rain(Boss& bo, long long t, int ph);
  void _set_death(Boss& bo, long long t, int ph, bool summon);
  void _set_mirror(Boss& bo, long long t, int ph);
  void _set_sun(Boss& bo, long long t, int ph);
  void _summon_adds(Boss& bo);
  // Hazards.
  bool _spawn_beam(double x, double w, int warn, int life, const std::string& style);
  void _update_hazards();
  // Upgrades.
  void _enter_upgrade();

  const DiffConfig& diff() const { return *diff_; }
  const ContentConfig& content() const { return *content_; }
  const Ship& ship() const { return *ship_; }

 private:
  const DiffConfig* diff_;
  const ContentConfig* content_;
  const Ship* ship_;
  Rng rng_;
  OnEvent on_event_;
};

Game create_game(const json& options = json::object(), Rng rng = nullptr, OnEvent on_event = nullptr);

// The field as the desktop shell plays it (the logical picture, side pillars of 38),
// with the fields of `extra` laid over it.
json desktop_options(const json& extra = json::object());

// The first wave of a game: the lenient number, floored, at least 1; not
// finite gives 1.
long long read_start_wave(const json& value);

}  // namespace vextaris::core
