/*
 * Drives whole Game objects through creation, stepping and wave changes, and compares their fields
 * and reported events with exact values. Options enter as loose JSON, a seeded or scripted random
 * source feeds the draws, and an EventLog callback records events in the order they are emitted.
 * Several tests arrange enemies, bullets or timers by hand and then call step, so the outcome
 * hangs on the order of work inside one tick. Others call the helpers for awards and particles
 * directly, without a tick in between. Logs are cleared before the action under test, or creation
 * events would be counted too.
 */
#include <gtest/gtest.h>

#include "core/snapshot.hpp"
#include "core/waves.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

TEST(Game, CreationDefaultsAndLenientOptions) {
  Game g;  // every field absent
  EXPECT_EQ(g.bounds.W, 540);
  EXPECT_EQ(g.bounds.H, 960);
  EXPECT_TRUE(g.bounds.is_mobile);
  EXPECT_EQ(g.hit_radius, 16);
  EXPECT_EQ(g.difficulty, Difficulty::normal);
  EXPECT_EQ(g.player.x, 270);
  EXPECT_EQ(g.player.y, 790);
  EXPECT_EQ(g.player.lives, 3);
  EXPECT_EQ(g.player.invuln_ticks, 60);
  EXPECT_EQ(g.player.emp_count, 2);
  EXPECT_EQ(g.wave, 1);
  EXPECT_EQ(g.sector, 1);
  EXPECT_EQ(g.state, GameState::play);
  EXPECT_EQ(g.wave_size, 12);

  // A numeric string is parsed and a fraction is cut, so 2.7 gives wave 2. Values below 1, and
  // those that give no finite number, end at wave 1 instead of throwing.
  struct Case {
    json start_wave;
    long long want;
  } waves[] = {{"5", 5}, {2.7, 2}, {"abc", 1}, {0, 1}, {-4, 1}, {nullptr, 1}, {"Infinity", 1}, {json::array(), 1}};
  for (const auto& c : waves)
    EXPECT_EQ(Game(desktop_options({{"start_wave", c.start_wave}})).wave, c.want) << c.start_wave;

  // Difficulty and ship names must match exactly: "EASY" falls back to NORMAL and "jaguar" to the
  // quetzal, since the accepted id is "jaguar_ship", used further down.
  Game odd(desktop_options({{"difficulty", "EASY"}, {"ship", "jaguar"}, {"W", "wide"}, {"H", nullptr}}));
  EXPECT_EQ(odd.difficulty, Difficulty::normal);
  EXPECT_EQ(odd.player.lives, 3);
  EXPECT_EQ(odd.player.ship, ShipId::quetzal);
  EXPECT_EQ(odd.bounds.W, 540);  // not a number: the default
  EXPECT_EQ(odd.bounds.H, 960);
  EXPECT_EQ(odd.hit_radius, 22);

  Game hard(desktop_options({{"difficulty", "HARDCORE"}, {"ship", "jaguar_ship"}, {"hit_radius", 9}}));
  EXPECT_EQ(hard.player.lives, 2);
  EXPECT_TRUE(hard.player.shield);
  EXPECT_EQ(hard.player.speed_mult, 0.9);
  EXPECT_EQ(hard.hit_radius, 9);
  EXPECT_NO_THROW(Game(json("not a map")));
}

TEST(Game, CreationEventsAndTheBossStart) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 3}}), create_rng(1), log.callback());
  ASSERT_EQ(log.types(), (std::vector<std::string>{"sectorStart", "bossSpawn"}));
  EXPECT_EQ(
      log.events[0].second,
      (json{
          {"sector", 1}, {"slot", 1}, {"theme", "JADE"}, {"boss_id", "tlaloc"}, {"new_enemy", "jaguar"}, {"wave", 3}}));
  EXPECT_EQ(log.events[1].second, (json{{"wave", 3}, {"id", "tlaloc"}}));
  ASSERT_TRUE(g.boss);
  EXPECT_EQ(g.boss->hp, 75);
  EXPECT_EQ(g.boss->x, 480);
  EXPECT_EQ(g.boss->y, 154);
  EXPECT_EQ(g.wave_size, 1);
  EXPECT_FALSE(g.pattern);
  EXPECT_TRUE(g.enemies.empty());

  log.clear();
  // Wave 13 opens sector 5, at three waves to a sector. It introduces no enemy, and the key must
  // then be present with a null value, not left out.
  Game five(desktop_options({{"start_wave", 13}}), create_rng(1), log.callback());
  ASSERT_EQ(log.types(), std::vector<std::string>{"sectorStart"});
  const json& d = log.events[0].second;
  ASSERT_TRUE(d.contains("new_enemy"));
  EXPECT_TRUE(d["new_enemy"].is_null());
  EXPECT_EQ(d["slot"], 5);

  Game mirror(desktop_options({{"start_wave", 9}}));
  ASSERT_TRUE(mirror.boss->decoy);
  EXPECT_EQ(mirror.boss->decoy->x, 480);
  Game death(desktop_options({{"start_wave", 6}}));
  EXPECT_EQ(death.boss->y, 200);
  EXPECT_EQ(death.boss->vx, 1.8);
  EXPECT_EQ(death.boss->hp, 108);
}

TEST(Game, MovementEasesToTargetsAndClamps) {
  Game g(desktop_options());
  g.step(json{{"target", {{"x", 480}, {"y", 300}}}});
  // One step covers 28% of the remaining distance: from 598 towards 300 that is 298 x 0.28 =
  // 83.44, leaving y at 514.56.
  EXPECT_DOUBLE_EQ(g.player.y, 598 - 298 * 0.28);
  EXPECT_DOUBLE_EQ(g.player.x, 480);

  Game c(desktop_options({{"ship", "colibri"}}));
  const double x0 = c.player.x;
  c.step(json{{"dx", 6.5}});
  // The ship's speed multiplier scales the input, so 6.5 becomes 7.28 pixels a step. The loops of
  // 200 steps could cover 1456 pixels, far more than the field, so the player ends pinned to each
  // limit.
  EXPECT_EQ(c.player.x, x0 + 6.5 * 1.12);
  for (int i = 0; i < 200; ++i) c.step(json{{"dx", 6.5}, {"dy", 6.5}});
  EXPECT_EQ(c.player.x, 876);
  EXPECT_EQ(c.player.y, 622);
  for (int i = 0; i < 200; ++i) c.step(json{{"dx", -6.5}, {"dy", -6.5}});
  EXPECT_EQ(c.player.x, 84);
  EXPECT_EQ(c.player.y, 306);
  // An empty target counts as none; null movement is zero.
  c.step(json{{"target", json::object()}, {"dx", nullptr}});
  EXPECT_EQ(c.player.x, 84);
  // Changing the margin pulls the player inside the new bounds at once; no step runs between this
  // call and the check.
  c.set_bounds({{"margin", 100}});
  EXPECT_EQ(c.player.x, 100);
  EXPECT_DOUBLE_EQ(c.duration_seconds(), c.tick / 60.0);
}

TEST(Game, PiercingShotsPassThroughOnceThenStop) {
  EventLog log;
  Game g(desktop_options(), create_rng(3), log.callback());
  g.enemies.clear();
  Enemy a = _make_enemy(EnemyType::striker, 300, 300, 1);
  Enemy b = _make_enemy(EnemyType::commander, 300, 300, 1);
  _add_enemy(g, a);
  _add_enemy(g, b);
  PlayerBullet shot;
  // With pierce 1 the shot may pass through one enemy. Both enemies stand on the same spot, so a
  // single tick has to resolve both hits.
  shot.x = 300, shot.y = 300, shot.pierce = 1;
  g.bullets.push_back(shot);
  g.step(Input{});
  // Through the striker (killed), stopped by the commander (hit, survives).
  ASSERT_EQ(g.enemies.size(), 1u);
  EXPECT_EQ(g.enemies[0].type, EnemyType::commander);
  EXPECT_EQ(g.enemies[0].hp, 1);
  EXPECT_TRUE(g.bullets.empty());
  EXPECT_EQ(g.kills, 1);

  // Parked on one sturdy enemy, a piercing shot hits it once only.
  g.enemies[0].hp = 3;
  // A fresh bullet starts with an empty hits list; reusing the old one could carry over uids that
  // were already struck.
  shot = PlayerBullet{};
  shot.x = 300, shot.y = 300, shot.pierce = 1;
  g.bullets.push_back(shot);
  for (int i = 0; i < 3; ++i) g.step(Input{});
  // Three ticks of overlap cost one hit point, 3 to 2, because the bullet remembers the uid it
  // struck and skips it afterwards.
  EXPECT_EQ(g.enemies[0].hp, 2);
  ASSERT_EQ(g.bullets.size(), 1u);
  EXPECT_EQ(g.bullets[0].hits, std::vector<long long>{g.enemies[0].uid});
}

TEST(Game, AwardsCombosAndLapses) {
  EventLog log;
  Game g(desktop_options({{"difficulty", "HARDCORE"}}), create_rng(1), log.callback());
  for (int i = 0; i < 4; ++i) _award(g, 80, true);
  EXPECT_EQ(g.score, 480);  // 4 x round(80 x 1.5)
  log.clear();
  // The combo is raised before the points are worked out: 80 x 1.5 for HARDCORE x 1.5 for the
  // combo = 180. The other order would give 120.
  EXPECT_EQ(_award(g, 80, true), 180);  // the fifth kill lifts the multiplier to 1.5 first
  EXPECT_EQ(log.types(), std::vector<std::string>{"comboUp"});
  EXPECT_EQ(log.events[0].second, (json{{"multiplier", 1.5}, {"combo", 5}}));
  EXPECT_EQ(_award(g, 33, false), 74);  // flat: no combo change, still multiplied (74.25)
  EXPECT_EQ(g.combo, 5);
  EXPECT_EQ(g.best_combo, 5);

  g.enemies.clear();  // keep the wave from ending
  _add_enemy(g, _make_enemy(EnemyType::striker, 100, 100, 1));
  log.clear();
  for (int i = 0; i < COMBO_WINDOW; ++i) g.step(Input{});
  EXPECT_EQ(g.combo, 0);
  EXPECT_EQ(log.of("comboLost"), (std::vector<json>{{{"combo", 5}}}));

  // A combo of 4 has not yet lifted the multiplier, so it lapses without an event, while the combo
  // of 5 above was reported.
  g.combo = 4, g.combo_timer = 1;
  log.clear();
  g.step(Input{});
  EXPECT_EQ(g.combo, 0);
  EXPECT_TRUE(log.of("comboLost").empty());
}

TEST(Game, ParticlesDrawThreeTimesEachUpToTheCap) {
  Script s;
  Game g(desktop_options(), s.rng());
  s.used = 0;
  _spawn_particles(g, 10, 20, parse_color("#ffd600"), 2);
  EXPECT_EQ(s.used, 6u);
  ASSERT_EQ(g.particles.size(), 2u);
  EXPECT_EQ(g.particles[0].life, 18 + 7);
  // Starting from 299 leaves room for one particle, so a request for 14 adds one and uses three
  // draws.
  g.particles.resize(299, g.particles[0]);
  s.used = 0;
  _spawn_particles(g, 10, 20, parse_color("#ffd600"), 14);
  EXPECT_EQ(g.particles.size(), 300u);
  EXPECT_EQ(s.used, 3u);  // no draws once the cap is reached
}

TEST(Game, WaveEndOrderAndTheNextFormation) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 2}}), create_rng(5), log.callback());
  // Leave one enemy and shoot it.
  g.enemies.resize(1);
  g.enemies[0].hp = 1;
  PlayerBullet shot;
  // The shot starts one tick of travel below the enemy, so its own movement of -11.5 carries it to
  // the spot where the enemy stood.
  shot.x = g.enemies[0].x, shot.y = g.enemies[0].y + 11.5, shot.vy = -11.5;
  g.bullets.push_back(shot);
  log.clear();
  g.step(Input{});
  const auto types = log.types();
  // The kill comes first, then the cleared wave, then the boss of wave 3. There is no sectorStart,
  // as waves 1 to 3 share a sector.
  ASSERT_EQ(types, (std::vector<std::string>{"enemyKill", "waveClear", "bossSpawn"}));
  EXPECT_EQ(log.events[1].second, (json{{"wave", 2}}));  // no boss key at all
  EXPECT_FALSE(log.events[1].second.contains("boss"));
  EXPECT_EQ(g.wave, 3);
  ASSERT_TRUE(g.boss);

  // A formation wave right after another one: the new formation is in place at once.
  Game f(desktop_options(), create_rng(5));
  for (auto& e : f.enemies) e.hp = 0;
  f.enemies.resize(1);
  f.enemies[0].hp = 1;
  PlayerBullet s2;
  s2.x = f.enemies[0].x, s2.y = f.enemies[0].y;
  f.bullets.push_back(s2);
  // Read before the step, because the new formation is built inside it and continues the same uid
  // counter instead of starting again.
  const long long uid_before = f.uid_counter;
  f.step(Input{});
  EXPECT_EQ(f.wave, 2);
  EXPECT_EQ(f.enemies.size(), 10u);
  EXPECT_EQ(f.enemies[0].uid, uid_before + 1);
}

TEST(Game, UpgradeStateHoldsTheClockAndPlayIgnoresPicks) {
  Game g(desktop_options());
  const json before = snapshot(g);
  g.step(json{{"pick", 0}});  // a pick during play is nothing but a tick
  EXPECT_EQ(g.tick, 1);
  // In this state a step still runs down the shake, 3 to 1 over two steps, but leaves the tick
  // alone. A fraction or a boolean is no valid pick, so the game stays here.
  g.state = GameState::upgrade;
  g.shake_ticks = 3;
  const long long t = g.tick;
  g.step(json{{"pick", 1.5}});
  g.step(json{{"pick", true}});
  EXPECT_EQ(g.tick, t);
  EXPECT_EQ(g.shake_ticks, 1);
  EXPECT_EQ(g.state, GameState::upgrade);
  (void)before;
}

TEST(Game, SameSeedSameGameWithOrWithoutACallback) {
  EventLog log;
  Game a(desktop_options({{"difficulty", "HARDCORE"}}), create_rng(77), log.callback());
  Game b(desktop_options({{"difficulty", "HARDCORE"}}), create_rng(77));
  for (int t = 0; t < 3000; ++t) {
    Input in;
    // The direction flips every 40 ticks across and every 90 ticks up and down, which takes both
    // games through varied positions with identical input.
    in.dx = (t / 40) % 2 ? 6.5 : -6.5;
    in.dy = (t / 90) % 2 ? 3 : -3;
    in.fire = true;
    a.step(in);
    b.step(in);
  }
  // Comparing full snapshots shows that reporting events neither uses draws nor changes state.
  EXPECT_EQ(snapshot(a), snapshot(b));
  EXPECT_GT(a.tick, 0);
}
