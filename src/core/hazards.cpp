#include "core/game.hpp"

namespace vextaris::core {

// Debris, wind and beams arrive with the sector hazards.
bool Game::_spawn_beam(double, double, int, int, const std::string&) { return false; }
void Game::_update_hazards() {}

}  // namespace vextaris::core
