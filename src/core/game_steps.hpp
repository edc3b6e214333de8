#pragma once
// The steps a tick is made of, shared among the simulation's own files and
// its tests. The shell and the presentation go through core/game.hpp only.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game.hpp"

namespace vextaris::core {

// A draw from the game's random source, in [0, 1).
double _rand(Game& g);
// Reports one event through the game's callback; non-map data is sent as {}.
void _emit(Game& g, EventType type, EventData data);
// Points for a kill (with the combo when `chain`), added to the score.
long long _award(Game& g, double base_pts, bool chain);
void _spawn_particles(Game& g, double x, double y, Color color, int count);
// Sets the wave, starting a new sector when the wave begins one, and spawns it.
void _enter_wave(Game& g, long long w);
void _spawn_wave(Game& g, long long w);
// Gives the enemy the next uid and appends it.
void _add_enemy(Game& g, Enemy e);

// Fields of `extra` (mode, dir, amp, phase, off, cool, add, ...) overwrite
// the fresh record's.
Enemy _make_enemy(EnemyType type, double x, double y, long long wave,
                  const nlohmann::json& extra = nlohmann::json::object());

// Swaps newer enemy types into a built formation, by the wave's sector.
void _apply_sector_mix(std::vector<Enemy>& out, long long wave);

// Player side: firing, damage, drops and pickups.
int _fire_interval(const Game& g);
void _fire_weapon(Game& g);
void _damage_player(Game& g);
void _roll_drop(Game& g, const Enemy& e);
void _update_pickups(Game& g);

// Enemies: movement and fire, and what a kill leaves behind.
void _update_enemies(Game& g);
void _death_effects(Game& g, const Enemy& e, std::vector<Enemy>& spawned);
// Enemy fire shared with the bosses; every bullet obeys the cap.
double _bullet_speed(const Game& g);
void _push_enemy_bullet(Game& g, double x, double y, double vx, double vy);
// A bullet from (x, y) towards the player at speed spd.
void _aimed_shot(Game& g, double x, double y, double spd);
void _fan(Game& g, const Point& bo, int n, double gap, double vx_step, double vy);
void _aimed_burst(Game& g, const Point& bo, int n, double step, double spd);
void _ring(Game& g, const Point& bo, int n, double spd, double rot);

// Bosses.
Boss _make_boss(const Game& g, BossId id);
void _update_boss(Game& g);
void _check_boss_state(Game& g);
void _set_rain(Game& g, Boss& bo, long long t, int ph);
void _set_death(Game& g, Boss& bo, long long t, int ph, bool summon);
void _set_mirror(Game& g, Boss& bo, long long t, int ph);
void _set_sun(Game& g, Boss& bo, long long t, int ph);
void _summon_adds(Game& g, Boss& bo);

// Hazards.
bool _spawn_beam(Game& g, double x, double w, int warn, int life, HazardStyle style);
void _update_hazards(Game& g);

// Upgrades.
void _enter_upgrade(Game& g);

}  // namespace vextaris::core
