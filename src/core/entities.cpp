/*
 * Reads and writes a player's upgrade counts by text id, through the id's position in UPGRADE_IDS;
 * an unknown id reads as 0.
 */
#include "core/entities.hpp"

namespace vextaris::core {

namespace {
std::size_t upgrade_index(std::string_view id) {
  for (std::size_t i = 0; i < UPGRADE_IDS.size(); ++i)
    if (UPGRADE_IDS[i] == id) return i;
  return UPGRADE_IDS.size();
}
}  // namespace

int Player::upgrade(std::string_view id) const {
  const std::size_t i = upgrade_index(id);
  return i < upgrades.size() ? upgrades[i] : 0;
}

int& Player::upgrade_ref(std::string_view id) {
  static int nowhere = 0;
  const std::size_t i = upgrade_index(id);
  if (i < upgrades.size()) return upgrades[i];
  // Wipes anything written through an earlier miss.
  nowhere = 0;
  return nowhere;
}

}  // namespace vextaris::core
