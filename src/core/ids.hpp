#pragma once
// The identities of the simulation as enums, so a misspelt id fails to
// compile. Each enum has one table of names in value order; names are used
// only where an identity leaves or enters the core: events, snapshots,
// traces, records and options. A value written to JSON becomes its name.
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::core {

enum class EnemyType { commander, striker, swarmer, jaguar, calavera, espejo, solar };
// How an enemy in formation moves: with the common sway, or its own sweep.
enum class MoveMode { sway, sweep };
enum class HazardKind { debris, beam };
// How a hazard looks and sounds; a beam is either a flare or lightning.
enum class HazardStyle { debris, flare, lightning };
enum class PickupType { core, shield, emp, life };
// In sector order: sector n's boss is the (n - 1)th.
enum class BossId { tlaloc, mictlantecuhtli, tezcatlipoca, huitzilopochtli, quetzalcoatl };
// "upgrade" waits for a card to be chosen; "over" is the end of the run.
enum class GameState { play, upgrade, over };
enum class Pattern { grid, vee, sweep, diamond };
// What a game tells its presentation, in the order a run meets them.
enum class EventType {
  sector_start,
  boss_spawn,
  shoot,
  enemy_shot,
  enemy_telegraph,
  enemy_hit,
  enemy_kill,
  calavera_split,
  solar_burst,
  combo_up,
  combo_lost,
  boss_hit,
  boss_phase,
  boss_summon,
  boss_swap,
  boss_kill,
  hazard_warn,
  hazard_break,
  hazard_hit,
  player_hit,
  powerup,
  emp,
  emp_kill,
  wave_clear,
  upgrade_offered,
  upgrade_chosen,
  game_over,
};
enum class ShipId { quetzal, colibri, jaguar_ship };
enum class UpgradeId { spread, pierce, rapid, magnet, plating, emp_plus, overdrive };
enum class Difficulty { casual, normal, hardcore };

inline constexpr std::array<std::string_view, 7> ENEMY_TYPES{"commander", "striker", "swarmer", "jaguar",
                                                             "calavera",  "espejo",  "solar"};
inline constexpr std::array<std::string_view, 2> MOVE_MODES{"sway", "sweep"};
inline constexpr std::array<std::string_view, 2> HAZARD_KINDS{"debris", "beam"};
inline constexpr std::array<std::string_view, 3> HAZARD_STYLES{"debris", "flare", "lightning"};
inline constexpr std::array<std::string_view, 4> PICKUP_TYPES{"core", "shield", "emp", "life"};
inline constexpr std::array<std::string_view, 5> BOSS_IDS{"tlaloc", "mictlantecuhtli", "tezcatlipoca",
                                                          "huitzilopochtli", "quetzalcoatl"};
inline constexpr std::array<std::string_view, 3> GAME_STATES{"play", "upgrade", "over"};
inline constexpr std::array<std::string_view, 4> PATTERNS{"grid", "vee", "sweep", "diamond"};
inline constexpr std::array<std::string_view, 27> EVENT_TYPES{
    "sectorStart",   "bossSpawn",  "shoot",      "enemyShot",      "enemyTelegraph", "enemyHit",  "enemyKill",
    "calaveraSplit", "solarBurst", "comboUp",    "comboLost",      "bossHit",        "bossPhase", "bossSummon",
    "bossSwap",      "bossKill",   "hazardWarn", "hazardBreak",    "hazardHit",      "playerHit", "powerup",
    "emp",           "empKill",    "waveClear",  "upgradeOffered", "upgradeChosen",  "gameOver"};
inline constexpr std::array<std::string_view, 3> SHIP_IDS{"quetzal", "colibri", "jaguar_ship"};
inline constexpr std::array<std::string_view, 7> UPGRADE_IDS{"spread",  "pierce",   "rapid",    "magnet",
                                                             "plating", "emp_plus", "overdrive"};
inline constexpr std::array<std::string_view, 3> DIFFICULTIES{"CASUAL", "NORMAL", "HARDCORE"};

// The name table of each enum.
template <class E>
struct Names;
#define VEXTARIS_NAMES(E, TABLE)                \
  template <>                                   \
  struct Names<E> {                             \
    static constexpr const auto& table = TABLE; \
  }
VEXTARIS_NAMES(EnemyType, ENEMY_TYPES);
VEXTARIS_NAMES(MoveMode, MOVE_MODES);
VEXTARIS_NAMES(HazardKind, HAZARD_KINDS);
VEXTARIS_NAMES(HazardStyle, HAZARD_STYLES);
VEXTARIS_NAMES(PickupType, PICKUP_TYPES);
VEXTARIS_NAMES(BossId, BOSS_IDS);
VEXTARIS_NAMES(GameState, GAME_STATES);
VEXTARIS_NAMES(Pattern, PATTERNS);
VEXTARIS_NAMES(EventType, EVENT_TYPES);
VEXTARIS_NAMES(ShipId, SHIP_IDS);
VEXTARIS_NAMES(UpgradeId, UPGRADE_IDS);
VEXTARIS_NAMES(Difficulty, DIFFICULTIES);
#undef VEXTARIS_NAMES
// A name for every value, the last value's included.
static_assert(EVENT_TYPES.size() == static_cast<std::size_t>(EventType::game_over) + 1);
static_assert(SHIP_IDS.size() == static_cast<std::size_t>(ShipId::jaguar_ship) + 1);
static_assert(UPGRADE_IDS.size() == static_cast<std::size_t>(UpgradeId::overdrive) + 1);
static_assert(DIFFICULTIES.size() == static_cast<std::size_t>(Difficulty::hardcore) + 1);

template <class E>
concept Named = requires {
  Names<E>::table;
};

template <Named E>
constexpr std::string_view name(E v) {
  return Names<E>::table[static_cast<std::size_t>(v)];
}

// The value with that exact name, or absent.
template <Named E>
constexpr std::optional<E> from_name(std::string_view text) {
  for (std::size_t i = 0; i < Names<E>::table.size(); ++i)
    if (Names<E>::table[i] == text) return static_cast<E>(i);
  return std::nullopt;
}

// Every value in table order.
template <Named E>
constexpr auto all_of() {
  std::array<E, Names<E>::table.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
  return out;
}

// Found by argument lookup: JSON and test output show the name, never a number.
template <Named E>
void to_json(nlohmann::json& j, E v) {
  j = name(v);
}
template <Named E>
std::ostream& operator<<(std::ostream& os, E v) {
  return os << name(v);
}

}  // namespace vextaris::core
