#pragma once
// Wave numbers to sectors, patterns and bosses; the formations themselves.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/entities.hpp"

namespace vextaris::core {

bool is_boss_wave(long long wave);
// Absent on boss waves.
std::optional<Pattern> pattern_for(long long wave);
long long sector_for(long long wave);
// Sectors from 6 on loop through the content of sectors 2 to 5.
int sector_slot(long long sector);
BossId boss_id_for(long long sector);

struct SectorInfo {
  long long sector;
  int slot;
  std::string_view theme;
  BossId boss_id;
  std::optional<EnemyType> new_enemy;  // sectors 1 to 4 only
};
SectorInfo sector_info(long long sector);

std::vector<EnemyType> enemy_types_for(long long sector);

struct HazardLevels {
  double debris = 0, wind = 0, beam = 0;
};
HazardLevels hazard_levels(long long sector);

// The enemies of a formation wave, in list (and uid) order.
std::vector<Enemy> build_formation(long long wave, const Bounds& bounds);
// A bounds-like map (W, H, is_mobile, pillar, field_top, margin, min_y,
// max_y, start_y); odd or absent values keep what was there.
Bounds bounds_from_json(const nlohmann::json& b);
void patch_bounds(Bounds& bounds, const nlohmann::json& patch);

}  // namespace vextaris::core
