#include "core/game.hpp"

namespace vextaris::core {

// Debris, wind and beams arrive with the sector hazards.
void Game::_update_hazards() {}

}  // namespace vextaris::core
