#pragma once
// The events a game hands its presentation: a type and the payload that type
// carries. Events leave the program (traces, test logs) only through
// to_json, which writes each as the record it always was.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ids.hpp"

namespace vextaris::core {

// Payloads, by shape. The ones with a place have x and y.
struct NoData {};
struct Place {  // calaveraSplit, solarBurst
  double x, y;
};
struct SectorStart {
  long long sector;
  int slot;
  std::string_view theme;
  BossId boss_id;
  std::optional<EnemyType> new_enemy;  // written as null when absent
  long long wave;
};
struct BossSpawn {
  long long wave;
  BossId id;
};
struct Shoot {
  int level;
};
struct EnemyTelegraph {
  EnemyType type;
  double x, y;
  int ticks;
};
struct EnemyHit {
  EnemyType type;
};
struct EnemyKill {
  EnemyType type;
  long long pts;
  double x, y;
  double mult;
};
struct EmpKill {
  EnemyType type;
  long long pts;
  double x, y;
};
struct ComboUp {
  double multiplier;
  int combo;
};
struct ComboLost {
  int combo;
};
struct BossPhase {
  int phase;
  BossId id;
};
struct BossSummon {
  BossId id;
  int count;
};
struct BossSwap {
  double x, y;
  BossId id;
};
struct BossKill {
  long long wave;
  long long pts;
  double x, y;
  BossId id;
  long long sector;
};
struct BeamWarn {  // hazardWarn of a beam: kind "beam"
  double x, w;
  int ticks;
  HazardStyle style;
};
struct WindWarn {  // hazardWarn of the wind: kind "wind"
  int dir;
  int ticks;
};
struct HazardPlace {  // hazardBreak, hazardHit
  HazardKind kind;
  double x, y;
};
struct PlayerHit {
  int lives;
  bool shield_broken;
  double x, y;
};
struct PowerupTaken {
  PickupType type;
  double x, y;
  bool gained;
};
struct EmpFired {
  int remaining;
  double x, y;
};
struct WaveClear {
  long long wave;
  bool boss = false;  // the key is written only when true
};
struct UpgradeOffered {
  std::vector<UpgradeId> options;
  long long wave;
  long long sector;
};
struct UpgradeChosen {
  UpgradeId id;
  int level;
  long long index;
};
struct GameOver {
  long long score;
  long long wave;
};

using EventData =
    std::variant<NoData, Place, SectorStart, BossSpawn, Shoot, EnemyTelegraph, EnemyHit, EnemyKill, EmpKill, ComboUp,
                 ComboLost, BossPhase, BossSummon, BossSwap, BossKill, BeamWarn, WindWarn, HazardPlace, PlayerHit,
                 PowerupTaken, EmpFired, WaveClear, UpgradeOffered, UpgradeChosen, GameOver>;

struct GameEvent {
  EventType type;
  EventData data;

  // The payload as T, or null when the event carries another shape.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }
};

// Where the event happened, for the payloads that have a place.
std::optional<std::pair<double, double>> place_of(const GameEvent& e);

// The event's data record, field for field as it has always been written.
void to_json(nlohmann::json& j, const GameEvent& e);

}  // namespace vextaris::core
