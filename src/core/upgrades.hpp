#pragma once
// Which ships a player's progress has opened.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vextaris::core {

// How far a player has come: the farthest sector reached and the farthest
// sector whose boss fell.
struct Reach {
  double max_sector = 0;
  double max_boss_sector = 0;
};

// Ship ids in list order.
std::vector<std::string> ships_unlocked(const Reach& reach);
// The same from a record read leniently; stats may spell max_sector /
// maxSector either way.
std::vector<std::string> ships_unlocked(const nlohmann::json& stats);
// Newly opened ships: unlocked by the reach and not in `already`.
std::vector<std::string> unlock_check(const Reach& reach, const std::vector<std::string>& already);
// Newly opened ships: unlocked by the summary and not in `already`.
std::vector<std::string> unlock_check(const nlohmann::json& summary,
                                      const std::vector<std::string>& already = {"quetzal"});

}  // namespace vextaris::core
