/*
 * Turns JSON settings and names into difficulties and ships, and sets enemy strength by wave.
 * Values that are not strings or match no known name fall back to normal difficulty or the first
 * ship.
 */
#include "core/rules.hpp"

#include "core/numbers.hpp"

namespace vextaris::core {

Difficulty difficulty_from(const nlohmann::json& difficulty) {
  // The type test comes first because get_ref throws on a value of another type.
  if (difficulty.is_string())
    if (const auto d = from_name<Difficulty>(difficulty.get_ref<const std::string&>())) return *d;
  return Difficulty::normal;
}

std::string_view sanitize_difficulty_name(const nlohmann::json& difficulty) {
  return name(difficulty_from(difficulty));
}

bool is_ship_id(std::string_view id) { return from_name<ShipId>(id).has_value(); }

const Ship& ship_by_id(const nlohmann::json& ship_id) {
  if (ship_id.is_string())
    if (const auto s = from_name<ShipId>(ship_id.get_ref<const std::string&>())) return ship_def(*s);
  return SHIPS[0];
}

EnemyStats enemy_stats(EnemyType type, long long wave) {
  switch (type) {
    // One more hit point every 8 waves: 2 at wave 7, 3 at wave 8.
    case EnemyType::commander: return {2 + floor_div(wave, 8), 150};
    case EnemyType::striker: return {wave >= 10 ? 2 : 1, 80};
    case EnemyType::jaguar: return {wave >= 14 ? 3 : 2, 80};
    case EnemyType::calavera: return {2, 50};
    case EnemyType::espejo: return {wave >= 14 ? 4 : 3, 120};
    case EnemyType::solar: return {2, 50};
    case EnemyType::swarmer: break;
  }
  return {1, 50};
}

}  // namespace vextaris::core
