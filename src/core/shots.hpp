#pragma once
// The player's volleys: which shots one trigger pull makes.
#include <string>
#include <vector>

#include "core/entities.hpp"

namespace vextaris::core {

struct ShotMods {
  int spread = 0;  // extra side pairs
  ShipId ship = ShipId::quetzal;
};

// Shots in their fixed order; keeps no state.
std::vector<PlayerBullet> player_shots(int level, double x, double y, long long tick, const ShotMods& mods = {});

}  // namespace vextaris::core
