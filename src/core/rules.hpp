#pragma once
// The rules tables: difficulties, ships, upgrades, enemies, hazards and the
// bounds of a plausible run. Every value here is exact.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/geometry.hpp"
#include "core/ids.hpp"

namespace vextaris::core {

struct DiffConfig {
  int lives;
  double speed_mult;
  double shot_rate;
  double dive_rate;
  double score_mult;
  double drop_rate;
  double life_share;
  int max_lives;
};

struct ContentConfig {
  double hazard_mult;
  int drop_cols;
};

inline constexpr std::array<DiffConfig, 3> DIFF_CONFIG{{
    {4, 0.78, 1.05, 0.2, 0.85, 0.12, 0.14, 6},
    {3, 0.97, 1.85, 0.36, 1.0, 0.12, 0.1, 5},
    {2, 1.28, 3.2, 0.65, 1.5, 0.12, 0, 2},
}};

inline constexpr std::array<ContentConfig, 3> CONTENT_CONFIG{{
    {0.7, 3},
    {1, 4},
    {1.35, 6},
}};

// Anything that is not exactly one of the names is NORMAL.
Difficulty difficulty_from(const nlohmann::json& difficulty);
std::string_view sanitize_difficulty_name(const nlohmann::json& difficulty);
constexpr const DiffConfig& diff_config(Difficulty d) { return DIFF_CONFIG[static_cast<std::size_t>(d)]; }
constexpr const ContentConfig& content_config(Difficulty d) { return CONTENT_CONFIG[static_cast<std::size_t>(d)]; }

inline constexpr int COMBO_WINDOW = 120;
inline constexpr int MAX_ENEMY_BULLETS = 140;
inline constexpr int MAX_PARTICLES = 300;
inline constexpr int BOSS_SPAWN_DY = 74;
inline constexpr int ENEMY_ENTRY_DY = 28;
inline constexpr int SOLAR_BONUS = 50;
inline constexpr int JAGUAR_TELEGRAPH = 20;
inline constexpr int MAX_HAZARDS = 10;
inline constexpr int MAX_DEBRIS = 5;
inline constexpr int MAX_BEAMS = 4;
inline constexpr int HAZARD_GRACE = 240;
inline constexpr int WIND_START = 195;
inline constexpr int WIND_PERIOD = 180;
inline constexpr int WIND_WARN = 45;
inline constexpr double WIND_MAG = 1.5;
inline constexpr int BEAM_W = 56;
inline constexpr int BEAM_WARN = 60;
inline constexpr int BEAM_LIFE = 30;

inline constexpr std::array<std::string_view, 4> THEMES{"JADE", "TEAL", "MAGENTA", "AMBER"};
// The type each of sectors 1 to 4 brings in, in sector order.
inline constexpr std::array<EnemyType, 4> NEW_ENEMY_TYPES{EnemyType::jaguar, EnemyType::calavera, EnemyType::espejo,
                                                          EnemyType::solar};

struct Upgrade {
  UpgradeId id;
  int max;
};
// In UpgradeId order.
inline constexpr std::array<Upgrade, 7> UPGRADES{{
    {UpgradeId::spread, 1},
    {UpgradeId::pierce, 1},
    {UpgradeId::rapid, 2},
    {UpgradeId::magnet, 2},
    {UpgradeId::plating, 99},
    {UpgradeId::emp_plus, 3},
    {UpgradeId::overdrive, 2},
}};
// The most times the upgrade can be taken.
constexpr int upgrade_max(UpgradeId id) { return UPGRADES[static_cast<std::size_t>(id)].max; }

struct Ship {
  ShipId id;
  int speed_pct;
  int fire_pct;
  bool start_shield;
  std::string_view unlock_kind;  // "" (always available), "sector" or "boss"
  int unlock_n;
};
// In ShipId order.
inline constexpr std::array<Ship, 3> SHIPS{{
    {ShipId::quetzal, 100, 100, false, "", 0},
    {ShipId::colibri, 112, 88, false, "sector", 3},
    {ShipId::jaguar_ship, 90, 115, true, "boss", 4},
}};
constexpr const Ship& ship_def(ShipId id) { return SHIPS[static_cast<std::size_t>(id)]; }
// Anything that is not a known ship id (or not a text at all) is the quetzal.
const Ship& ship_by_id(const nlohmann::json& ship_id);
bool is_ship_id(std::string_view id);

// The bounds of a run the leaderboard believes; server/scores.sql repeats
// them. Long autopilot runs end below 2 million points, 5.6 hours of play
// and wave 340, and the fastest HARDCORE starts reach about 1,600 points a
// second of play for a moment (hence the base). The rate and the pace catch
// a forged run; the ceilings sit far above real ones, inside the table's
// columns and the nine digits the score columns show.
struct Limits {
  int SCORE_RATE;            // points per second of play
  int SCORE_BASE;            // points allowed at second 0: a fast start
  int SCORE_CAP;             // the highest score anywhere in the game
  int MAX_DURATION_S;        // 100 hours of play
  int MIN_SECONDS_PER_WAVE;  // for every wave beyond the first
  int MAX_WAVE;
};
inline constexpr Limits LIMITS{1500, 50'000, 999'999'999, 360'000, 2, 10'000};

struct EnemyStats {
  long long hp;  // hit points at creation
  int pts;       // base points of a kill
};
EnemyStats enemy_stats(EnemyType type, long long wave);

// How a boss moves: bouncing between the margins, bouncing while it bobs up
// and down, or flying a figure eight.
enum class BossMotion { patrol, bob, orbit };
// Which attacks a boss fires; the serpent cycles through the other four.
enum class AttackSet { rain, death, mirror, sun, serpent };

struct BossDef {
  BossId id;
  double spawn_dy;  // pixels below the usual spawn height (and the centre of a bob)
  double vx;        // horizontal speed per tick before multipliers
  BossMotion motion;
  AttackSet attacks;
  bool decoy;    // a reflection mirrors it across the field
  bool summons;  // its own death set raises adds
};
// In BossId order.
inline constexpr std::array<BossDef, 5> BOSSES{{
    {BossId::tlaloc, 0, 2.6, BossMotion::patrol, AttackSet::rain, false, false},
    {BossId::mictlantecuhtli, 46, 1.8, BossMotion::bob, AttackSet::death, false, true},
    {BossId::tezcatlipoca, 0, 2.6, BossMotion::patrol, AttackSet::mirror, true, false},
    {BossId::huitzilopochtli, 0, 2.2, BossMotion::patrol, AttackSet::sun, false, false},
    {BossId::quetzalcoatl, 0, 2.6, BossMotion::orbit, AttackSet::serpent, false, false},
}};
static_assert([] {
  for (std::size_t i = 0; i < UPGRADES.size(); ++i)
    if (UPGRADES[i].id != static_cast<UpgradeId>(i)) return false;
  for (std::size_t i = 0; i < SHIPS.size(); ++i)
    if (SHIPS[i].id != static_cast<ShipId>(i)) return false;
  return UPGRADES.size() == UPGRADE_IDS.size() && SHIPS.size() == SHIP_IDS.size() &&
         DIFF_CONFIG.size() == DIFFICULTIES.size() && CONTENT_CONFIG.size() == DIFFICULTIES.size();
}());
static_assert([] {
  for (std::size_t i = 0; i < BOSSES.size(); ++i)
    if (BOSSES[i].id != static_cast<BossId>(i)) return false;
  return BOSSES.size() == BOSS_IDS.size();
}());
constexpr const BossDef& boss_def(BossId id) { return BOSSES[static_cast<std::size_t>(id)]; }

}  // namespace vextaris::core
