#include "core/game.hpp"

namespace vextaris::core {

// The upgrade offer and the EMP arrive with the upgrades.
void Game::_enter_upgrade() { state = "upgrade"; }
bool Game::choose_upgrade(const json&) { return false; }
bool Game::emp() { return false; }

}  // namespace vextaris::core
