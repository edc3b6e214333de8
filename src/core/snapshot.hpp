#pragma once
// The whole public state of a game as one JSON value: for comparing two games
// and for writing traces.
#include <nlohmann/json.hpp>

#include "core/game.hpp"

namespace vextaris::core {

json enemy_json(const Enemy& e);
json boss_json(const Boss& b);
json player_json(const Player& p);
json snapshot(const Game& g);

}  // namespace vextaris::core
