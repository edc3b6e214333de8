/*
 * Drives the player's side of the game: firing, damage, drops and pickups. Some tests call one
 * rule directly, such as _fire_interval, _damage_player or _roll_drop; others set up a state and
 * run step to see the rules act in their real order. Most start from quiet_game, which swaps the
 * formation for one distant enemy so that little else interferes. Scripted random draws and the
 * event callback make the results exact.
 */
#include <gtest/gtest.h>

#include "core/shots.hpp"
#include "core/waves.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {
// A game whose formation is gone, so nothing shoots back.
Game quiet_game(json extra = json::object(), Rng rng = create_rng(9), OnEvent cb = nullptr) {
  Game g(desktop_options(extra), std::move(rng), std::move(cb));
  // Building the game has already placed the formation, so it can only be removed afterwards.
  g.enemies.clear();
  _add_enemy(g, _make_enemy(EnemyType::striker, 40, 90, 1));  // far off, keeps the wave alive
  return g;
}
}  // namespace

// Each overdrive value in the table is 0.6 of the plain one, rounded to the nearest whole tick: 12
// gives 7.2 and so 7, 8 gives 4.8 and so 5.
TEST(PlayerFire, IntervalsByShipRapidAndOverdrive) {
  struct Case {
    const char* ship;
    int rapid;
    int plain, overdrive;
  } cases[] = {
      {"quetzal", 0, 10, 6},     {"quetzal", 1, 9, 5},      {"quetzal", 2, 8, 5},
      {"colibri", 0, 9, 5},      {"colibri", 1, 8, 5},      {"colibri", 2, 7, 4},
      {"jaguar_ship", 0, 12, 7}, {"jaguar_ship", 1, 10, 6}, {"jaguar_ship", 2, 9, 5},
  };
  for (const auto& c : cases) {
    Game g(desktop_options({{"ship", c.ship}}));
    g.player.upgrade_ref(UpgradeId::rapid) = c.rapid;
    EXPECT_EQ(_fire_interval(g), c.plain) << c.ship << " rapid " << c.rapid;
    // Any tick left on the overdrive is enough to switch the interval, and the rapid level still
    // counts under it.
    g.player.overdrive_ticks = 10;
    EXPECT_EQ(_fire_interval(g), c.overdrive) << c.ship << " rapid " << c.rapid;
  }
}

TEST(PlayerFire, HoldingFireKeepsTheIntervalExactly) {
  std::vector<long long> shots;
  // The callback has to be handed over before the game exists, so it reaches the game through this
  // pointer. It is set before the first step and read only on a shoot event; a shot fired during
  // construction would dereference null.
  Game* gp = nullptr;
  Game g = quiet_game(json::object(), create_rng(9), [&](const GameEvent& e) {
    if (e.type == EventType::shoot) shots.push_back(gp->tick);
  });
  gp = &g;
  Input fire;
  fire.fire = true;
  for (int i = 0; i < 25; ++i) g.step(fire);
  // The first shot leaves on the very first step, then one every 10 ticks, the plain quetzal
  // interval.
  EXPECT_EQ(shots, (std::vector<long long>{1, 11, 21}));
  shots.clear();
  g.powerups.push_back({g.player.x, g.player.y - 2.4, PickupType::core, false});  // collected this tick
  for (int i = 0; i < 40; ++i) g.step(fire);
  // Without this minimum the loop below would pass on an empty list.
  ASSERT_GE(shots.size(), 6u);
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], 6) << i;
  EXPECT_EQ(g.player.weapon_level, 2);
  // The core is taken on the first of the 40 steps and grants 300 ticks; the other 39 steps each
  // use one up, leaving 261.
  EXPECT_EQ(g.player.overdrive_ticks, 300 - 39);
}

TEST(PlayerFire, VolleyShapes) {
  // The order of the list is part of what is checked: the middle shot comes first, the outer pair
  // sits at 3 and 4, and the pair at 5 and 6 comes with the 1 in the last argument.
  const auto q3 = player_shots(3, 480, 598, 0, {1, ShipId::quetzal});
  ASSERT_EQ(q3.size(), 7u);
  EXPECT_EQ(q3[0].vy, -12.5);
  EXPECT_EQ(q3[0].y, 598 - 24 - 4);
  EXPECT_EQ(q3[3].x, 480 - 42);
  EXPECT_EQ(q3[3].y, 598);  // outer shots start at the ship's own height (wobble 0 at tick 0)
  EXPECT_EQ(q3[5].x, 480 - 26);
  EXPECT_DOUBLE_EQ(q3[6].vx, 1.8);
  EXPECT_EQ(q3[6].color, parse_color("#00e5ff"));

  // The colibri still fires a single shot at level 2, where the quetzal has two.
  const auto c2 = player_shots(2, 480, 598, 5, {0, ShipId::colibri});
  ASSERT_EQ(c2.size(), 1u);
  EXPECT_EQ(c2[0].vy, -13);
  EXPECT_EQ(player_shots(1, 480, 598, 5, {0, ShipId::colibri}).size(), 1u);

  const auto j1 = player_shots(1, 480, 598, 0, {0, ShipId::jaguar_ship});
  ASSERT_EQ(j1.size(), 2u);
  EXPECT_EQ(j1[0].x, 462);
  EXPECT_EQ(j1[1].x, 498);
  // Tick 7 is used because at tick 0 the wobble is zero and the outer pair would start level.
  const auto j3 = player_shots(3, 480, 598, 7, {0, ShipId::jaguar_ship});
  const auto k3 = player_shots(3, 480, 598, 7, {0, ShipId::quetzal});
  ASSERT_EQ(j3.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(j3[i].x, k3[i].x);
  EXPECT_NE(k3[3].y, k3[4].y);  // the wobble pulls the outer pair apart
  // An unknown ship in the options flies the quetzal's volleys.
  EXPECT_EQ(player_shots(2, 480, 598, 0, {0, Game(desktop_options({{"ship", "ufo"}})).player.ship}).size(), 2u);
}

// Follows one ship through three hits. The shield absorbs the first, sparing life and weapon level
// but not the combo; the second costs a life and a weapon level; the third ends the run. A broken
// shield gives 70 ticks of invulnerability, a lost life 90.
TEST(PlayerDamage, ShieldLivesWeaponAndGameOver) {
  EventLog log;
  Game g = quiet_game({{"ship", "jaguar_ship"}}, create_rng(9), log.callback());
  g.player.weapon_level = 3;
  g.combo = 7, g.combo_timer = 50;
  // Drops whatever was logged while the game was being built, so the comparison below sees the hit
  // alone.
  log.clear();
  _damage_player(g);
  EXPECT_EQ(g.player.lives, 3);
  EXPECT_EQ(g.player.weapon_level, 3);
  EXPECT_FALSE(g.player.shield);
  EXPECT_EQ(g.player.invuln_ticks, 70);
  EXPECT_EQ(g.combo, 0);
  EXPECT_EQ(g.shake_ticks, 16);
  EXPECT_EQ(log.of("playerHit"),
            (std::vector<json>{{{"lives", 3}, {"shield_broken", true}, {"x", g.player.x}, {"y", g.player.y}}}));

  // An enemy bullet on the ship while invulnerable passes; later it costs a life.
  g.enemy_bullets.push_back({g.player.x, g.player.y, 0, 0, false});
  g.step(Input{});
  EXPECT_EQ(g.player.lives, 3);
  // A bullet that meets an invulnerable ship is not used up, which is why the same one can hit
  // later.
  EXPECT_EQ(g.enemy_bullets.size(), 1u);
  // The last tick of protection runs out before bullets are tested, so the hit lands within this
  // same step.
  g.player.invuln_ticks = 1;
  g.step(Input{});
  EXPECT_EQ(g.player.lives, 2);
  EXPECT_EQ(g.player.weapon_level, 2);
  EXPECT_EQ(g.player.invuln_ticks, 90);

  log.clear();
  g.player.lives = 1;
  // The ship still has its 90 ticks of invulnerability here, yet the hit counts: _damage_player
  // does not look at them, so its callers must.
  _damage_player(g);
  EXPECT_EQ(log.types(), (std::vector<std::string>{"playerHit", "gameOver"}));
  // The life is taken before the event is sent, so playerHit already reports 0.
  EXPECT_EQ(log.events[0].second["lives"], 0);
  EXPECT_EQ(log.events[1].second, (json{{"score", g.score}, {"wave", 1}}));
  EXPECT_TRUE(g.over);
  EXPECT_EQ(g.state, GameState::over);
  const long long t = g.tick;
  g.step(Input{});
  EXPECT_EQ(g.tick, t + 1);  // a finished game still counts ticks
}

TEST(PlayerDamage, BodyContactKillsTheEnemyWithoutPoints) {
  Game g = quiet_game();
  // Contact during invulnerability would cost nothing, so it is cleared first.
  g.player.invuln_ticks = 0;
  Enemy e = _make_enemy(EnemyType::commander, g.player.x + 20, g.player.y, 1);
  e.base_x = e.x, e.base_y = e.y;
  g.enemies = {e};
  g.enemies[0].diving = true;  // moves by its (zero) velocity: stays put
  g.step(Input{});
  EXPECT_EQ(g.player.lives, 2);
  EXPECT_EQ(g.score, 0);
  EXPECT_EQ(g.kills, 0);
}

// A body reaches hit_radius + 6 from the ship's centre, the edge itself
// excluded, in every direction.
TEST(PlayerDamage, BodyContactEdge) {
  // The diagonal rows tell a circle from a box: 19.9 on both axes lies well within 28 on each, but
  // the distance is 28.14 and there is no contact.
  struct Case {
    double hit_radius, dx, dy;
    bool hit;
  } cases[] = {
      {22, 27.9, 0, true},      {22, 28, 0, false},  {22, -27.9, 0, true},    {22, 0, -28, false},
      {22, 0, -27.9, true},     {22, 0, 27.9, true}, {22, 19.7, -19.7, true},  // 27.86 away
      {22, 19.9, -19.9, false},                                                // 28.14 away
      {10, 15.9, 0, true},      {10, 16, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.hit_radius << " at " << c.dx << "," << c.dy);
    Script s;
    s.fallback = 0.99;  // no dives and no formation shots
    Game g = quiet_game({{"hit_radius", c.hit_radius}}, s.rng());
    g.player.invuln_ticks = 0;
    Enemy e = _make_enemy(EnemyType::striker, g.player.x + c.dx, g.player.y + c.dy, 1);
    e.diving = true;  // moves by its (zero) velocity: stays put
    g.enemies = {e};
    // A contact costs one life and removes the enemy; a miss must leave both untouched.
    const int lives = g.player.lives;
    g.step(Input{});
    EXPECT_EQ(g.player.lives, c.hit ? lives - 1 : lives);
    EXPECT_EQ(g.enemies.size(), c.hit ? 0u : 1u);
  }
}

// The first draw decides whether anything drops. Where a life is possible, the second draw tests
// for it and a third picks among the other types; otherwise the second draw picks directly. For
// example 0.05, 0.5, 0.7 drops, fails the life test and gives an emp.
TEST(PlayerDrops, DrawCountsByDifficultyAndLives) {
  struct Case {
    const char* difficulty;
    int lives;
    std::vector<double> draws;
    std::size_t used;
    std::optional<PickupType> type;  // none: no drop
  } cases[] = {
      {"NORMAL", 3, {0.5}, 1, std::nullopt},
      {"NORMAL", 3, {0.05, 0.05}, 2, PickupType::life},
      {"NORMAL", 3, {0.05, 0.5, 0.7}, 3, PickupType::emp},
      {"NORMAL", 5, {0.05, 0.1}, 2, PickupType::core},  // full lives: no life test
      {"HARDCORE", 1, {0.05, 0.4}, 2, PickupType::shield},
      {"CASUAL", 2, {0.119, 0.139}, 2, PickupType::life},
  };
  for (const auto& c : cases) {
    Script s;
    Game g(desktop_options({{"difficulty", c.difficulty}}), s.rng());
    g.player.lives = c.lives;
    // Set after the game is built, so that building it cannot use up these draws or add to the
    // count.
    s.draws = c.draws;
    s.used = 0;
    const Enemy e = _make_enemy(EnemyType::striker, 300, 200, 1);
    _roll_drop(g, e);
    // Counting the draws catches an extra or skipped one even when the type comes out right, since
    // it would shift the later results of a seeded game.
    EXPECT_EQ(s.used, c.used) << c.difficulty << " " << c.lives;
    if (!c.type) {
      EXPECT_TRUE(g.powerups.empty());
    } else {
      ASSERT_EQ(g.powerups.size(), 1u);
      EXPECT_EQ(g.powerups[0].type, *c.type);
      EXPECT_EQ(g.powerups[0].x, 300);
    }
  }
}

TEST(PlayerPickups, MagnetReachAndLifeAtMaximum) {
  for (int level : {1, 2}) {
    Game g = quiet_game();
    g.player.upgrade_ref(UpgradeId::magnet) = level;
    g.powerups.push_back({g.player.x + 240, g.player.y - 2.4, PickupType::emp, false});
    g.step(Input{});
    // At 240 away, level 1 does not reach the pickup, while level 2 pulls it 4 closer in one step.
    EXPECT_EQ(g.powerups[0].x, level == 2 ? g.player.x + 236 : g.player.x + 240) << level;
  }
  EventLog log;
  Game g = quiet_game(json::object(), create_rng(9), log.callback());
  // Five is full lives on NORMAL, so the life pickup cannot add one; it is still collected,
  // reports gained as false and goes with the 275 points.
  g.player.lives = 5;
  g.powerups.push_back({g.player.x, g.player.y - 2.4, PickupType::life, false});
  g.powerups.push_back({g.player.x, 680 - 27, PickupType::core, false});  // falls out at the bottom
  g.step(Input{});
  EXPECT_EQ(g.score, 275);
  EXPECT_EQ(g.player.lives, 5);
  EXPECT_TRUE(g.powerups.empty());
  // Two pickups leave the list but only one event is sent: the core that falls out is dropped
  // silently.
  ASSERT_EQ(log.of("powerup").size(), 1u);
  EXPECT_EQ(log.of("powerup")[0]["gained"], false);
}
