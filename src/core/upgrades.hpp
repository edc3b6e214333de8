#pragma once
// Which ships a player's progress has opened.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vextaris::core {

// Ship ids in list order; stats may spell max_sector / maxSector either way.
std::vector<std::string> ships_unlocked(const nlohmann::json& stats);
// Newly opened ships: unlocked by the summary and not in `already`.
std::vector<std::string> unlock_check(const nlohmann::json& summary,
                                      const std::vector<std::string>& already = {"quetzal"});

}  // namespace vextaris::core
