#include "core/bosses.hpp"

#include "core/game.hpp"

namespace vextaris::core {

BossStats boss_stats(long long wave) { return {42 + 11 * wave, 42 + 11 * wave}; }

int boss_phase_for(double hp, double max_hp) {
  const double r = hp / max_hp;
  return r > 0.66 ? 1 : r > 0.33 ? 2 : 3;
}

Boss Game::_make_boss(std::string_view id) const {
  Boss b;
  b.id = std::string(id);
  b.x = bounds.W / 2;
  b.y = bounds.field_top + BOSS_SPAWN_DY + (id == "mictlantecuhtli" ? 46 : 0);
  b.vx = id == "mictlantecuhtli" ? 1.8 : id == "huitzilopochtli" ? 2.2 : 2.6;
  b.hp = b.max_hp = boss_stats(wave).hp;
  if (id == "tezcatlipoca") b.decoy = Decoy{bounds.W / 2, b.y};
  return b;
}

// Boss movement and attacks come with the boss behaviour; until then a boss
// holds its place and does not fire.
void Game::_update_boss() {}

void Game::_check_boss_state() {}
void Game::_set_rain(Boss&, long long, int) {}
void Game::_set_death(Boss&, long long, int, bool) {}
void Game::_set_mirror(Boss&, long long, int) {}
void Game::_set_sun(Boss&, long long, int) {}
void Game::_summon_adds(Boss&) {}

}  // namespace vextaris::core
