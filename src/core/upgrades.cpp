/*
 * Runs the choice between waves, the EMP blast and the rules that open ships. Entering the upgrade
 * state draws the options and halts there until choose_upgrade accepts an index, which applies the
 * upgrade and starts the next wave. Ship unlocking is separate: it compares a Reach, given
 * directly or read from JSON, with the conditions in SHIPS.
 */
#include <algorithm>
#include <cmath>

#include "core/game_steps.hpp"
#include "core/upgrades.hpp"

namespace vextaris::core {

void _enter_upgrade(Game& g) {
  std::vector<UpgradeId> pool;
  for (const Upgrade& u : UPGRADES)
    if (g.player.upgrade(u.id) < u.max) pool.push_back(u.id);
  std::vector<UpgradeId> options;
  // Draws without repeats: a picked id leaves the pool. With four ids left, a random value of 0.6
  // gives floor(2.4), index 2. The min keeps the index valid should the product reach the pool
  // size. Fewer than three options come out when fewer upgrades are below their maximum.
  while (options.size() < 3 && !pool.empty()) {
    const auto i =
        std::min(pool.size() - 1, static_cast<std::size_t>(std::floor(_rand(g) * static_cast<double>(pool.size()))));
    options.push_back(pool[i]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  g.enemy_bullets.clear();
  g.bullets.clear();
  g.hazards.clear();
  g.wind = 0;
  g.wind_warn = 0;
  if (options.empty()) {
    // Every upgrade is at its maximum: nothing to choose, so the run goes on
    // as it would after a choice instead of waiting for ever.
    g.upgrade_options.clear();
    g.player.invuln_ticks = std::max(g.player.invuln_ticks, 60);
    _enter_wave(g, g.wave + 1);
    return;
  }
  g.state = GameState::upgrade;
  g.upgrade_options = options;
  _emit(g, EventType::upgrade_offered, UpgradeOffered{options, g.wave, g.sector});
}

bool Game::choose_upgrade(const json& index) {
  if (state != GameState::upgrade || !index.is_number()) return false;
  // Kept as a double until it is known to be whole and in range, so 1.5, -1 or a huge number is
  // refused before the cast. A refused index changes nothing and the offer stays open.
  const double i = index.get<double>();
  if (!std::isfinite(i) || i != std::floor(i) || i < 0 || i >= static_cast<double>(upgrade_options.size()))
    return false;
  const auto k = static_cast<std::size_t>(i);
  // Copied out because the options are cleared before the event below uses it.
  const UpgradeId id = upgrade_options[k];
  int& level = player.upgrade_ref(id);
  ++level;
  if (id == UpgradeId::plating) {
    if (player.lives < diff().max_lives)
      ++player.lives;
    else
      score += 500;
  } else if (id == UpgradeId::emp_plus) {
    player.emp_count = std::min(5, player.emp_count + 1);
  }
  upgrade_options.clear();
  state = GameState::play;
  // Extends short protection to 60 ticks but does not cut a longer one.
  player.invuln_ticks = std::max(player.invuln_ticks, 60);
  // Sent before the next wave is entered, so listeners hear of the choice ahead of anything that
  // wave emits.
  _emit(*this, EventType::upgrade_chosen, UpgradeChosen{id, level, static_cast<long long>(k)});
  _enter_wave(*this, wave + 1);
  return true;
}

bool Game::emp() {
  if (over || state != GameState::play || player.emp_count <= 0) return false;
  --player.emp_count;
  emp_flash_ticks = 18;
  shake_ticks = 15;
  enemy_bullets.clear();
  for (Enemy& e : enemies) {
    e.hp -= 2;
    _spawn_particles(*this, e.x, e.y, CYAN, 8);
    if (e.hp <= 0) {
      ++kills;
      const long long pts = _award(*this, e.pts, false);
      _emit(*this, EventType::emp_kill, EmpKill{e.type, pts, e.x, e.y});
    }
  }
  // Removed only after the loop, since erasing inside it would invalidate the iteration.
  std::erase_if(enemies, [](const Enemy& e) { return e.hp <= 0; });
  std::erase_if(hazards, [](const Hazard& h) { return h.kind == HazardKind::debris; });
  if (boss) {
    boss->hp -= 12;
    _spawn_particles(*this, boss->x, boss->y, CYAN, 18);
    _check_boss_state(*this);
  }
  _emit(*this, EventType::emp, EmpFired{player.emp_count, player.x, player.y});
  return true;
}

std::vector<std::string> ships_unlocked(const Reach& reach) {
  std::vector<std::string> out;
  for (const Ship& s : SHIPS) {
    // An empty unlock_kind means open from the start; a kind other than sector or boss stays
    // locked.
    const bool open = s.unlock_kind.empty() || (s.unlock_kind == "sector" && reach.max_sector >= s.unlock_n) ||
                      (s.unlock_kind == "boss" && reach.max_boss_sector >= s.unlock_n);
    if (open) out.emplace_back(name(s.id));
  }
  return out;
}

namespace {

Reach reach_of(const json& stats) {
  if (stats.is_null()) return {};
  return {_stat_number(stats, "max_sector", "maxSector"), _stat_number(stats, "max_boss_sector", "maxBossSector")};
}

}  // namespace

std::vector<std::string> ships_unlocked(const json& stats) { return ships_unlocked(reach_of(stats)); }

std::vector<std::string> unlock_check(const Reach& reach, const std::vector<std::string>& already) {
  std::vector<std::string> out;
  for (const std::string& id : ships_unlocked(reach))
    if (std::find(already.begin(), already.end(), id) == already.end()) out.push_back(id);
  return out;
}

std::vector<std::string> unlock_check(const json& summary, const std::vector<std::string>& already) {
  return unlock_check(reach_of(summary), already);
}

}  // namespace vextaris::core
