/*
 * Copies a game's fields into one JSON value without changing the game. The snapshot function
 * writes the plain fields itself and calls the helpers for the player, the boss and the enemies.
 * Fields are listed by hand, so a new one stays out of comparisons and traces until it is added
 * here. Optional parts become null and empty lists become empty arrays, which keeps the set of
 * top-level keys the same for every game.
 */
#include "core/snapshot.hpp"

namespace vextaris::core {

// The key names are the format of the output: renaming one makes new traces differ from stored
// ones even when the game behaves the same.
json enemy_json(const Enemy& e) {
  return {{"base_x", e.base_x}, {"base_y", e.base_y}, {"x", e.x},
          {"y", e.y},           {"type", e.type},     {"hp", e.hp},
          {"pts", e.pts},       {"diving", e.diving}, {"returning", e.returning},
          {"vx", e.vx},         {"vy", e.vy},         {"phase", e.phase},
          {"mode", e.mode},     {"dir", e.dir},       {"amp", e.amp},
          {"tele", e.tele},     {"lock_x", e.lock_x}, {"cool", e.cool},
          {"off", e.off},       {"add", e.add},       {"uid", e.uid}};
}

json boss_json(const Boss& b) {
  json j{{"id", b.id},
         {"x", b.x},
         {"y", b.y},
         {"vx", b.vx},
         {"hp", b.hp},
         {"max_hp", b.max_hp},
         {"shoot_timer", b.shoot_timer},
         {"phase", b.phase},
         {"ang", b.ang},
         {"dx_last", b.dx_last}};
  // The key is written even without a decoy, so a boss that has none differs from one that has by
  // value and not by a missing key.
  j["decoy"] = b.decoy ? json{{"x", b.decoy->x}, {"y", b.decoy->y}} : json(nullptr);
  return j;
}

json player_json(const Player& p) {
  json up = json::object();
  // Upgrade levels are stored by position, in the order of UPGRADE_IDS. Writing them under their
  // ids keeps the output readable without that order, and a level of 0 is written too.
  for (std::size_t i = 0; i < UPGRADE_IDS.size(); ++i) up[std::string(UPGRADE_IDS[i])] = p.upgrades[i];
  return {{"x", p.x},
          {"y", p.y},
          {"lives", p.lives},
          {"shield", p.shield},
          {"weapon_level", p.weapon_level},
          {"emp_count", p.emp_count},
          {"overdrive_ticks", p.overdrive_ticks},
          {"invuln_ticks", p.invuln_ticks},
          {"shoot_cooldown", p.shoot_cooldown},
          {"ship", p.ship},
          {"speed_mult", p.speed_mult},
          {"upgrades", up}};
}

// The result owns copies of the values, so it stays as it was when the game moves on. Take one
// before and one after a step to see what the step changed.
json snapshot(const Game& g) {
  json j;
  j["difficulty"] = g.difficulty;
  const Bounds& b = g.bounds;
  j["bounds"] = {{"W", b.W},
                 {"H", b.H},
                 {"is_mobile", b.is_mobile},
                 {"pillar", b.pillar},
                 {"field_top", b.field_top},
                 {"margin", b.margin},
                 {"min_y", b.min_y},
                 {"max_y", b.max_y},
                 {"start_y", b.start_y}};
  j["tick"] = g.tick;
  j["state"] = g.state;
  j["over"] = g.over;
  j["wave"] = g.wave;
  j["sector"] = g.sector;
  j["sector_tick"] = g.sector_tick;
  j["wave_size"] = g.wave_size;
  // An empty optional becomes null, which is also what pattern_for in waves.cpp yields for a boss
  // wave.
  j["pattern"] = g.pattern ? json(*g.pattern) : json(nullptr);
  j["score"] = g.score;
  j["kills"] = g.kills;
  j["combo"] = g.combo;
  j["combo_timer"] = g.combo_timer;
  j["best_combo"] = g.best_combo;
  j["shake_ticks"] = g.shake_ticks;
  j["emp_flash_ticks"] = g.emp_flash_ticks;
  j["player"] = player_json(g.player);
  // Set to an array before the loop, because a key that is only pushed to would be missing when
  // the list is empty. The other lists below follow the same rule. Elements keep the order of the
  // game's container, so the same items in another order compare as different.
  j["bullets"] = json::array();
  for (const auto& x : g.bullets)
    j["bullets"].push_back({{"x", x.x},
                            {"y", x.y},
                            {"vx", x.vx},
                            {"vy", x.vy},
                            {"color", x.color},
                            {"dead", x.dead},
                            {"pierce", x.pierce},
                            {"hits", x.hits}});
  // Entries flagged dead are written with their flag and not filtered out, so the snapshot shows
  // the lists exactly as they stand at the time of the call.
  j["enemy_bullets"] = json::array();
  for (const auto& x : g.enemy_bullets)
    j["enemy_bullets"].push_back({{"x", x.x}, {"y", x.y}, {"vx", x.vx}, {"vy", x.vy}, {"dead", x.dead}});
  j["enemies"] = json::array();
  for (const auto& e : g.enemies) j["enemies"].push_back(enemy_json(e));
  j["powerups"] = json::array();
  for (const auto& p : g.powerups)
    j["powerups"].push_back({{"x", p.x}, {"y", p.y}, {"type", p.type}, {"collected", p.collected}});
  j["particles"] = json::array();
  for (const auto& p : g.particles)
    j["particles"].push_back(
        {{"x", p.x}, {"y", p.y}, {"vx", p.vx}, {"vy", p.vy}, {"life", p.life}, {"color", p.color}});
  j["hazards"] = json::array();
  for (const auto& h : g.hazards)
    j["hazards"].push_back({{"kind", h.kind},
                            {"x", h.x},
                            {"y", h.y},
                            {"w", h.w},
                            {"h", h.h},
                            {"warn", h.warn},
                            {"life", h.life},
                            {"dx", h.dx},
                            {"vy", h.vy},
                            {"hp", h.hp},
                            {"style", h.style}});
  j["wind"] = g.wind;
  j["wind_dir"] = g.wind_dir;
  j["wind_warn"] = g.wind_warn;
  // The optional is tested before it is dereferenced; without a boss the key holds null.
  j["boss"] = g.boss ? boss_json(*g.boss) : json(nullptr);
  // Holds the ids on offer in the order choose_upgrade counts them, so a position in this array is
  // the index to pass there.
  j["upgrade_options"] = g.upgrade_options;
  j["bosses_killed"] = g.bosses_killed;
  j["max_boss_sector"] = g.max_boss_sector;
  j["boss_down"] = g.boss_down;
  j["debris_cool"] = g.debris_cool;
  j["beam_cool"] = g.beam_cool;
  j["uid_counter"] = g.uid_counter;
  j["hit_radius"] = g.hit_radius;
  return j;
}

}  // namespace vextaris::core
