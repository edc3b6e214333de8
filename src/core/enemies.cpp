#include "core/game.hpp"

namespace vextaris::core {

// Enemy movement and fire arrive with the enemy behaviour.
void Game::_update_enemies() {}
void Game::_death_effects(const Enemy&, std::vector<Enemy>&) {}

}  // namespace vextaris::core
