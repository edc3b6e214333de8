/*
 * Maps sector numbers, including damaged or huge ones, to the fixed text records, and finds
 * upgrade and ship texts by id. Lookups by sector go through one folding function, so the index
 * into SECTORS stays in range. The JSON overloads convert the value and then share the numeric
 * path.
 */
#include "core/story_data.hpp"

#include <climits>
#include <cmath>

#include "core/numbers.hpp"

namespace vextaris::core {

int _sector_index(double sector) {
  if (!std::isfinite(sector)) return 1;
  const double n = std::floor(sector);
  if (n < 1) return 1;
  if (n <= LAST_SECTOR) return static_cast<int>(n);
  // ((n - 2) mod 4) + 2, taken from n mod 4 so huge values stay exact.
  const int r = static_cast<int>(std::fmod(n, 4.0));
  // Sector 9 leaves r = 1, so (1 + 2) % 4 + 2 gives 5; sector 10 leaves 2 and gives 2.
  return (r + 2) % 4 + 2;
}

int _sector_index(const nlohmann::json& sector) { return _sector_index(to_number(sector)); }

const SectorEntry& sector_entry(double sector) { return SECTORS[static_cast<std::size_t>(_sector_index(sector) - 1)]; }

const SectorEntry& sector_entry(const nlohmann::json& sector) { return sector_entry(to_number(sector)); }

std::string_view boss_id_for_sector(double sector) { return sector_entry(sector).boss; }

std::string_view boss_id_for_sector(const nlohmann::json& sector) { return boss_id_for_sector(to_number(sector)); }

int sector_lap(double sector) {
  if (!std::isfinite(sector)) return 1;
  const double n = std::floor(sector);
  if (n <= LAST_SECTOR) return 1;
  const double lap = 1 + std::floor((n - 2) / 4);
  // The limit is tested before the cast, since converting a double beyond the int range is
  // undefined.
  return lap >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(lap);
}

int sector_lap(const nlohmann::json& sector) { return sector_lap(to_number(sector)); }

const UpgradeText* upgrade_text(std::string_view id) {
  for (const UpgradeText& u : UPGRADE_TEXTS)
    if (u.id == id) return &u;
  return nullptr;
}

const ShipText* ship_text(std::string_view id) {
  for (const ShipText& s : SHIP_TEXTS)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace vextaris::core
