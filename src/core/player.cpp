#include "core/game.hpp"

namespace vextaris::core {

// Firing, damage, drops and pickups arrive with the player's weapons.
int Game::_fire_interval() const { return 10; }
void Game::_fire_weapon() {}
void Game::_damage_player() {}
void Game::_roll_drop(const Enemy&) {}
void Game::_update_pickups() {}

}  // namespace vextaris::core
