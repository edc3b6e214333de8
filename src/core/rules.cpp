#include "core/rules.hpp"

#include "core/numbers.hpp"

namespace vextaris::core {

int difficulty_index(const nlohmann::json& difficulty) {
  if (difficulty.is_string()) {
    const auto& s = difficulty.get_ref<const std::string&>();
    for (std::size_t i = 0; i < DIFFICULTIES.size(); ++i)
      if (s == DIFFICULTIES[i]) return static_cast<int>(i);
  }
  return 1;
}

std::string_view sanitize_difficulty_name(const nlohmann::json& difficulty) {
  return DIFFICULTIES[static_cast<std::size_t>(difficulty_index(difficulty))];
}

const DiffConfig& diff_config(std::string_view difficulty) {
  return DIFF_CONFIG[static_cast<std::size_t>(difficulty_index(std::string(difficulty)))];
}

const ContentConfig& content_config(std::string_view difficulty) {
  return CONTENT_CONFIG[static_cast<std::size_t>(difficulty_index(std::string(difficulty)))];
}

int upgrade_max(std::string_view id) {
  for (const auto& u : UPGRADES)
    if (u.id == id) return u.max;
  return 0;
}

bool is_ship_id(std::string_view id) {
  for (const auto& s : SHIPS)
    if (s.id == id) return true;
  return false;
}

const Ship& ship_by_id(const nlohmann::json& ship_id) {
  if (ship_id.is_string()) {
    const auto& s = ship_id.get_ref<const std::string&>();
    for (const auto& ship : SHIPS)
      if (ship.id == s) return ship;
  }
  return SHIPS[0];
}

EnemyStats enemy_stats(EnemyType type, long long wave) {
  switch (type) {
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
