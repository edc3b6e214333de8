#pragma once
// One running game: the whole state of a run and the tick that advances it.
// Pure: no drawing, sound, files or clock. Outside values are read leniently.
//
// The simulation module, pure C++ throughout:
//   game.hpp, game_steps.hpp   the game and the steps of its tick
//   entities.hpp, events.hpp   the records a game is made of and the events it reports
//   ids.hpp, rules.hpp         identities as enums with their names, the rules tables
//   geometry.hpp               the picture's sizes and the tick rate every layer shares
//   waves.hpp, bosses.hpp      sectors, waves, formations and boss numbers
//   shots.hpp, upgrades.hpp    volleys, upgrades, the EMP and ship unlocks
//   autopilot.hpp              the bot of the attract game and the self-check
//   run_summary.hpp            a finished run's summary and the plausibility rule
//   replay.hpp                 a run's recording: written, read back and played to check it
//   story_data.hpp             every narrative text and the sector records
//   numbers.hpp, json_text.hpp, color.hpp, initials.hpp, sound_levels.hpp,
//   snapshot.hpp               number rules, JSON text, colours, initials, loudness
//                              levels, a game's state as JSON
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/entities.hpp"
#include "core/events.hpp"
#include "core/numbers.hpp"
#include "core/rules.hpp"

namespace vextaris::core {

using OnEvent = std::function<void(const GameEvent& event)>;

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

  Difficulty difficulty = Difficulty::normal;
  Bounds bounds;
  long long tick = 0;  // ticks of play so far; the upgrade screen does not count
  GameState state = GameState::play;
  bool over = false;  // exactly when state is over
  long long wave = 1;
  long long sector = 0;            // set by the first wave
  long long sector_tick = 0;       // ticks since the sector began
  long long wave_size = 1;         // enemies the wave started with (1 for a boss wave)
  std::optional<Pattern> pattern;  // none on boss waves
  long long score = 0;
  long long kills = 0;  // enemies and bosses destroyed
  int combo = 0;        // chained kills
  int combo_timer = 0;  // ticks before the combo lapses
  int best_combo = 0;
  int shake_ticks = 0;      // screen shake left, for the presentation
  int emp_flash_ticks = 0;  // EMP flash left, for the presentation
  Player player;
  std::vector<PlayerBullet> bullets;
  std::vector<EnemyBullet> enemy_bullets;  // enemies' and the boss's
  std::vector<Enemy> enemies;
  std::vector<Pickup> powerups;
  std::vector<Particle> particles;
  std::vector<Hazard> hazards;
  double wind = 0;    // sideways drift this tick
  int wind_dir = 0;   // 1 or -1 once a wind cycle has begun
  int wind_warn = 0;  // warning ticks left before the wind blows
  std::optional<Boss> boss;
  std::vector<UpgradeId> upgrade_options;  // the upgrades on offer
  int bosses_killed = 0;
  long long max_boss_sector = 0;  // highest sector whose boss fell
  bool boss_down = false;         // this wave's boss has just fallen
  int debris_cool = 60;           // ticks to the next ambient debris
  int beam_cool = 90;             // ticks to the next ambient flare
  long long uid_counter = 0;      // last enemy uid given out
  double hit_radius = 22;         // the player's, in pixels

  // One tick of 1/60 s. Events of the tick go to the callback as they happen.
  void step(const Input& input = {});
  void step(const json& input);
  // Fires an EMP charge; false (and nothing happens) when none is left or
  // the game is not in play.
  bool emp();
  // Takes the card at `index` of upgrade_options and starts the next wave;
  // false for anything but a whole number in range while an offer waits.
  bool choose_upgrade(const json& index);
  // A new field size (a window resize), with the player kept inside it.
  void set_bounds(const json& patch);
  // Seconds of play: ticks / TICKS_PER_SEC.
  double duration_seconds() const;
  // The record of the run so far and its statistics for unlocks.
  json run_summary() const;
  json run_stats() const;

  const DiffConfig& diff() const { return *diff_; }
  const ContentConfig& content() const { return *content_; }
  const Ship& ship() const { return *ship_; }

 private:
  // The tick's own steps reach the random source and the callback.
  friend double _rand(Game& g);
  friend void _emit(Game& g, EventType type, EventData data);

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
