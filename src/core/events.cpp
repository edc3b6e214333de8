/*
 * Turns an event's payload into JSON and finds where the event happened. Both public functions
 * visit the payload variant: to_json picks the record overload for the type held, while place_of
 * asks at compile time whether that type has a position. The event's own type is not written, so
 * whoever stores the record must keep it separately.
 */
#include "core/events.hpp"

namespace vextaris::core {

namespace {

using json = nlohmann::json;

// Each payload's record, with the keys and number types it always had.
json record(const NoData&) { return json::object(); }
json record(const Place& d) { return {{"x", d.x}, {"y", d.y}}; }
json record(const SectorStart& d) {
  return {{"sector", d.sector},
          {"slot", d.slot},
          {"theme", d.theme},
          {"boss_id", d.boss_id},
          {"new_enemy", d.new_enemy ? json(*d.new_enemy) : json(nullptr)},
          {"wave", d.wave}};
}
json record(const BossSpawn& d) { return {{"wave", d.wave}, {"id", d.id}}; }
// Both pairs of braces matter: a list of key and value pairs becomes an object, while {"level", 2}
// alone would become an array.
json record(const Shoot& d) { return {{"level", d.level}}; }
json record(const EnemyTelegraph& d) { return {{"type", d.type}, {"x", d.x}, {"y", d.y}, {"ticks", d.ticks}}; }
json record(const EnemyHit& d) { return {{"type", d.type}}; }
json record(const EnemyKill& d) { return {{"type", d.type}, {"pts", d.pts}, {"x", d.x}, {"y", d.y}, {"mult", d.mult}}; }
json record(const EmpKill& d) { return {{"type", d.type}, {"pts", d.pts}, {"x", d.x}, {"y", d.y}}; }
json record(const ComboUp& d) { return {{"multiplier", d.multiplier}, {"combo", d.combo}}; }
json record(const ComboLost& d) { return {{"combo", d.combo}}; }
json record(const BossPhase& d) { return {{"phase", d.phase}, {"id", d.id}}; }
json record(const BossSummon& d) { return {{"id", d.id}, {"count", d.count}}; }
json record(const BossSwap& d) { return {{"x", d.x}, {"y", d.y}, {"id", d.id}}; }
json record(const BossKill& d) {
  return {{"wave", d.wave}, {"pts", d.pts}, {"x", d.x}, {"y", d.y}, {"id", d.id}, {"sector", d.sector}};
}
// BeamWarn holds no kind, so it is written here; WindWarn does the same, which tells the two
// warnings apart.
json record(const BeamWarn& d) {
  return {{"kind", HazardKind::beam}, {"x", d.x}, {"w", d.w}, {"ticks", d.ticks}, {"style", d.style}};
}
json record(const WindWarn& d) { return {{"kind", "wind"}, {"dir", d.dir}, {"ticks", d.ticks}}; }
json record(const HazardPlace& d) { return {{"kind", d.kind}, {"x", d.x}, {"y", d.y}}; }
json record(const PlayerHit& d) {
  return {{"lives", d.lives}, {"shield_broken", d.shield_broken}, {"x", d.x}, {"y", d.y}};
}
json record(const PowerupTaken& d) { return {{"type", d.type}, {"x", d.x}, {"y", d.y}, {"gained", d.gained}}; }
json record(const EmpFired& d) { return {{"remaining", d.remaining}, {"x", d.x}, {"y", d.y}}; }
json record(const WaveClear& d) {
  json out{{"wave", d.wave}};
  if (d.boss) out["boss"] = true;
  return out;
}
json record(const UpgradeOffered& d) { return {{"options", d.options}, {"wave", d.wave}, {"sector", d.sector}}; }
json record(const UpgradeChosen& d) { return {{"id", d.id}, {"level", d.level}, {"index", d.index}}; }
json record(const GameOver& d) { return {{"score", d.score}, {"wave", d.wave}}; }

}  // namespace

std::optional<std::pair<double, double>> place_of(const GameEvent& e) {
  return std::visit(
      [](const auto& d) -> std::optional<std::pair<double, double>> {
        // Needs both x and y: EnemyKill yields a pair, but BeamWarn, with x alone, yields nullopt.
        // A plain if would not compile for payloads without these fields.
        if constexpr (requires { d.x + d.y; })
          return std::pair{d.x, d.y};
        else
          return std::nullopt;
      },
      e.data);
}

void to_json(json& j, const GameEvent& e) {
  // A type added to EventData needs its own record overload, or this visit does not compile.
  j = std::visit([](const auto& d) { return record(d); }, e.data);
}

}  // namespace vextaris::core
