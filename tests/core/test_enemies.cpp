#include <gtest/gtest.h>

#include <cmath>

#include "core/waves.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

TEST(Enemies, NoDiveRollWhileDiversAreAtTheLimit) {
  for (int diving : {1, 2}) {
    Script s;
    Game g(desktop_options(), s.rng());
    for (int i = 0; i < diving; ++i) g.enemies[i].diving = true;
    s.draws = {0.99, 0.99};  // no dive, no shot
    s.used = 0;
    _update_enemies(g);
    // Wave 1 allows 2 divers: with two already out only the shot roll draws.
    EXPECT_EQ(s.used, diving == 2 ? 1u : 2u) << diving;
  }
}

TEST(Enemies, FormationShotsThinOutWithTheFormation) {
  // NORMAL, wave 1: full rate 1.85 x 1.03 / 60 per tick; a quarter left fires at half.
  const double full = 1.85 * 1.03 / 60;
  struct Case {
    std::size_t left;
    double d3;
    bool fires;
  } cases[] = {{12, full * 0.999, true},
               {12, full * 1.001, false},
               {3, full * 0.5 * 0.999, true},
               {3, full * 0.5 * 1.001, false},
               {1, full * 0.5 * 0.999, true}};
  for (const auto& c : cases) {
    Script s;
    EventLog log;
    Game g(desktop_options(), s.rng(), log.callback());
    g.enemies.resize(c.left);
    s.draws = {0.99, c.d3, 0.0};
    s.used = 0;
    _update_enemies(g);
    EXPECT_EQ(g.enemy_bullets.size(), c.fires ? 1u : 0u) << c.left << " " << c.d3;
    if (c.fires) {
      EXPECT_EQ(g.enemy_bullets[0].vx, 0);  // wave 1 commanders shoot straight down
      EXPECT_EQ(log.of("enemyShot").size(), 1u);
    }
  }
}

TEST(Enemies, CommandersAimFromWaveFourWithAFifthDraw) {
  Script s;
  Game g(desktop_options({{"start_wave", 4}}), s.rng());
  g.enemies.resize(1);  // a commander
  ASSERT_EQ(g.enemies[0].type, EnemyType::commander);
  s.draws = {0.99, 0.0, 0.0, 0.2};
  s.used = 0;
  _update_enemies(g);
  EXPECT_EQ(s.used, 4u);
  ASSERT_EQ(g.enemy_bullets.size(), 1u);
  const auto& b = g.enemy_bullets[0];
  EXPECT_NEAR(std::atan2(b.vy, b.vx), std::atan2(g.player.y - b.y, g.player.x - b.x), 1e-9);
}

TEST(Enemies, JaguarsLockThenPounceDownwards) {
  Script s;
  EventLog log;
  Game g(desktop_options({{"start_wave", 2}}), s.rng(), log.callback());
  std::size_t j = 0;
  while (g.enemies[j].type != EnemyType::jaguar) ++j;
  // Dive roll succeeds; the pick lands on the jaguar (it sits in the pool twice).
  const double pos = static_cast<double>(j);  // no jaguar before it in the pool
  const double pool = 10 + 2;                 // ten enemies, two jaguars counted twice
  s.draws = {0.0, (pos + 0.5) / pool, 0.99};
  s.used = 0;
  _update_enemies(g);
  ASSERT_EQ(g.enemies[j].tele, 19);
  EXPECT_EQ(g.enemies[j].lock_x, g.player.x);
  ASSERT_EQ(log.of("enemyTelegraph").size(), 1u);
  EXPECT_EQ(log.of("enemyTelegraph")[0]["ticks"], 20);
  // The player flies above the jaguar and away; the pounce still heads down to the lock.
  const double lock = g.enemies[j].lock_x;
  g.enemies[j].base_y = 600;
  g.player.y = 306;
  g.player.x = 100;
  s.draws.assign(100, 0.99);
  s.used = 0;
  for (int i = 0; i < 19; ++i) _update_enemies(g);
  const Enemy& e = g.enemies[j];
  EXPECT_TRUE(e.diving);
  EXPECT_GT(e.vy, 0);
  EXPECT_NEAR(std::atan2(e.vy, e.vx), std::atan2(60.0, lock - e.x), 1e-9);
  EXPECT_NEAR(std::hypot(e.vx, e.vy), 7.2 * 0.97 * 1.02, 1e-9);
}

TEST(Enemies, MirrorEnemiesShootOnTheirOwnClock) {
  Game g(desktop_options({{"start_wave", 8}}), create_rng(4));
  Enemy m = g.enemies[3];
  ASSERT_EQ(m.type, EnemyType::espejo);
  ASSERT_EQ(m.cool, 111);
  g.enemies = {m};
  std::vector<int> fired;
  for (int t = 1; t <= 111 + 162 + 1; ++t) {
    const int before = g.enemies[0].cool;
    _update_enemies(g);
    if (g.enemies[0].cool > before) fired.push_back(t);
  }
  EXPECT_EQ(fired, (std::vector<int>{111, 111 + 162}));
}

TEST(Enemies, SkullsSplitAndSolarDronesBurst) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 11}}), create_rng(2), log.callback());
  Enemy skull = _make_enemy(EnemyType::calavera, 300, 200, 11);
  skull.uid = 99;
  std::vector<Enemy> spawned;
  const long long uid0 = g.uid_counter;
  _death_effects(g, skull, spawned);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0].uid, uid0 + 1);
  EXPECT_EQ(spawned[1].uid, uid0 + 2);
  EXPECT_TRUE(spawned[0].diving);
  EXPECT_EQ(spawned[0].pts, 30);
  EXPECT_EQ(spawned[0].mode, MoveMode::sway);
  EXPECT_DOUBLE_EQ(spawned[0].vx, -2.6 * 0.97);
  EXPECT_EQ(log.of("calaveraSplit").size(), 1u);

  Enemy sun = _make_enemy(EnemyType::solar, 300, 200, 11);
  log.clear();
  g.enemy_bullets.clear();
  _death_effects(g, sun, spawned);
  EXPECT_EQ(g.enemy_bullets.size(), 8u);
  for (const auto& b : g.enemy_bullets) {
    EXPECT_GT(std::abs(b.vx), 1e-6);  // nothing straight down ...
    EXPECT_GT(std::abs(b.vy), 1e-6);  // ... or sideways
  }
  std::vector<std::string> want(8, "enemyShot");
  want.push_back("solarBurst");
  EXPECT_EQ(log.types(), want);
  // At the cap: no bullets, no shots, but the burst is still reported.
  g.enemy_bullets.resize(140);
  log.clear();
  _death_effects(g, sun, spawned);
  EXPECT_EQ(g.enemy_bullets.size(), 140u);
  EXPECT_EQ(log.types(), std::vector<std::string>{"solarBurst"});
}
