/*
 * Checks the upgrade choice that follows a boss, the EMP and the unlocking of ships. offered()
 * takes a Game to the choice by removing the boss and calling _enter_upgrade; from there
 * choose_upgrade, or a pick handed to step, applies one option and starts the next sector. Where
 * an EventLog is attached, the order of the events is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/upgrades.hpp"
#include "core/waves.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {
// A game that has just cleared the sector-1 boss and waits for a choice.
Game offered(EventLog* log = nullptr, Rng rng = create_rng(6)) {
  // The default generator has a fixed seed, so repeated calls offer the same options. Without a
  // log the game gets an empty callback.
  Game g(desktop_options({{"start_wave", 3}}), std::move(rng), log ? log->callback() : OnEvent{});
  g.boss.reset();
  _enter_upgrade(g);
  return g;
}
}  // namespace

TEST(Upgrades, OfferDrawsWithoutRepetitionFromWhatIsLeft) {
  EventLog log;
  Game g = offered(&log);
  EXPECT_EQ(g.state, GameState::upgrade);
  ASSERT_EQ(g.upgrade_options.size(), 3u);
  EXPECT_NE(g.upgrade_options[0], g.upgrade_options[1]);
  EXPECT_NE(g.upgrade_options[1], g.upgrade_options[2]);
  EXPECT_EQ(log.of("upgradeOffered"),
            (std::vector<json>{{{"options", g.upgrade_options}, {"wave", 3}, {"sector", 1}}}));

  Game full(desktop_options({{"start_wave", 3}}));
  // With everything but plating at its maximum only one upgrade is left to draw, so the offer
  // shrinks to one instead of repeating it.
  for (const auto& u : UPGRADES)
    if (u.id != UpgradeId::plating) full.player.upgrade_ref(u.id) = u.max;
  full.boss.reset();
  // Placed here to show that entering the choice clears the bullets in flight.
  full.enemy_bullets.push_back({1, 1, 0, 0, false});
  _enter_upgrade(full);
  EXPECT_EQ(full.upgrade_options, std::vector<UpgradeId>{UpgradeId::plating});
  EXPECT_TRUE(full.enemy_bullets.empty());
}

TEST(Upgrades, ChoiceRefusalsAndAcceptance) {
  // With three options only whole numbers from 0 to 2 count. true and the text "1" are refused
  // rather than converted, and a refusal leaves state and offer unchanged. Each value gets a fresh
  // game, so no row depends on the one before.
  for (json bad : {json(-1), json(3), json(1.5), json(true), json(NAN), json("1"), json(nullptr)}) {
    Game g = offered();
    const auto options = g.upgrade_options;
    EXPECT_FALSE(g.choose_upgrade(bad)) << bad;
    EXPECT_EQ(g.state, GameState::upgrade);
    EXPECT_EQ(g.upgrade_options, options);
  }
  // Index 0 would be valid during a choice; it is refused here because the game is still in play.
  Game play(desktop_options());
  EXPECT_FALSE(play.choose_upgrade(0));

  EventLog log;
  Game g = offered(&log);
  const UpgradeId third = g.upgrade_options[2];
  // A low value, so the 60 found afterwards must come from the choice.
  g.player.invuln_ticks = 5;
  // Drops the events of the offer, so that index 0 below is the first event of the choice.
  log.clear();
  // A double is accepted as an index when it is whole, unlike the 1.5 above.
  EXPECT_TRUE(g.choose_upgrade(2.0));
  EXPECT_EQ(g.player.upgrade(third), 1);
  EXPECT_EQ(g.state, GameState::play);
  EXPECT_EQ(g.wave, 4);
  EXPECT_EQ(g.sector, 2);
  EXPECT_EQ(g.player.invuln_ticks, 60);
  ASSERT_GE(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].first, "upgradeChosen");
  EXPECT_EQ(log.events[0].second, (json{{"id", name(third)}, {"level", 1}, {"index", 2}}));
  EXPECT_EQ(log.events[1].first, "sectorStart");

  // Through the tick's pick as well.
  Game h = offered();
  h.step(json{{"pick", 0}});
  EXPECT_EQ(h.state, GameState::play);
}

TEST(Upgrades, PlatingAndEmpPlus) {
  Game g = offered();
  // Sets the offer by hand, so the test does not depend on what the generator drew.
  g.upgrade_options = {UpgradeId::plating, UpgradeId::emp_plus};
  g.player.lives = 5;  // NORMAL's maximum
  const long long score = g.score;
  EXPECT_TRUE(g.choose_upgrade(0));
  // Plating at full lives pays 500 points in place of a life.
  EXPECT_EQ(g.score, score + 500);
  EXPECT_EQ(g.player.lives, 5);
  Game h = offered();
  h.upgrade_options = {UpgradeId::emp_plus};
  h.player.emp_count = 5;
  EXPECT_TRUE(h.choose_upgrade(0));
  // emp_plus stops at 5 held, so a full stock does not grow.
  EXPECT_EQ(h.player.emp_count, 5);
}

TEST(Upgrades, EmptyPoolGoesStraightOnToTheNextSector) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 3}}), create_rng(6), log.callback());
  for (const auto& u : UPGRADES) g.player.upgrade_ref(u.id) = u.max;
  g.boss.reset();
  // Sends the game through step's own end-of-wave path instead of calling _enter_upgrade directly.
  g.boss_down = true;
  g.player.invuln_ticks = 0;
  log.clear();
  g.step(Input{});
  EXPECT_EQ(g.state, GameState::play);
  EXPECT_EQ(g.wave, 4);
  EXPECT_TRUE(g.upgrade_options.empty());
  // One below the 60 ticks granted, which leaves room for a countdown within the same step.
  EXPECT_GE(g.player.invuln_ticks, 59);
  const auto types = log.types();
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[0], "waveClear");
  EXPECT_EQ(types[1], "sectorStart");
  EXPECT_TRUE(log.of("upgradeOffered").empty());
}

TEST(Emp, ClearsTheScreenWithItsRules) {
  EventLog log;
  Game g(desktop_options(), create_rng(3), log.callback());
  Game wait = offered();
  // Refused for the state of the game; the next refusal comes from having none left.
  EXPECT_FALSE(wait.emp());
  g.player.emp_count = 0;
  EXPECT_FALSE(g.emp());
  g.player.emp_count = 2;

  Enemy mirror = _make_enemy(EnemyType::espejo, 500, 200, 1);
  // The list is built with a copy of the first enemy before the old contents are replaced. The EMP
  // takes 2 hp from each, so the commander dies and the mirror is left with 1.
  g.enemies = {g.enemies[0], mirror};  // a wave-1 commander (2 hp) and a mirror (3 hp)
  g.enemy_bullets.push_back({1, 1, 0, 0, false});
  g.hazards.push_back(Hazard{HazardKind::debris, 100, 100, 30, 30, 0, 0, 0, 1, 2, HazardStyle::debris});
  g.hazards.push_back(Hazard{HazardKind::beam, 200, 380, 56, 600, 10, 0, 0, 0, 0, HazardStyle::flare});
  g.combo = 5;
  log.clear();
  EXPECT_TRUE(g.emp());
  ASSERT_EQ(g.enemies.size(), 1u);
  EXPECT_EQ(g.enemies[0].hp, 1);
  EXPECT_TRUE(g.enemy_bullets.empty());
  // The debris is swept away and the beam stays.
  ASSERT_EQ(g.hazards.size(), 1u);
  EXPECT_EQ(g.hazards[0].kind, HazardKind::beam);
  EXPECT_EQ(g.player.emp_count, 1);
  EXPECT_EQ(g.combo, 5);  // not a chained kill
  EXPECT_EQ(g.kills, 1);
  // Kills are reported before the EMP itself.
  EXPECT_EQ(log.types(), (std::vector<std::string>{"empKill", "emp"}));
  EXPECT_EQ(log.events[0].second["pts"], 225);  // 150 x 1.5, no combo step
  EXPECT_EQ(log.events[1].second, (json{{"remaining", 1}, {"x", g.player.x}, {"y", g.player.y}}));
  EXPECT_EQ(g.emp_flash_ticks, 18);
}

TEST(Ships, UnlocksFromProgress) {
  using V = std::vector<std::string>;
  // Without any progress the quetzal is still available.
  EXPECT_EQ(ships_unlocked(nullptr), V{"quetzal"});
  // Both key spellings and numeric texts are read. Reaching sector 3 opens the colibri and beating
  // the boss of sector 4 opens the jaguar_ship, each independently of the other.
  EXPECT_EQ(ships_unlocked(json{{"maxSector", 3}}), (V{"quetzal", "colibri"}));
  EXPECT_EQ(ships_unlocked(json{{"max_sector", "3"}}), (V{"quetzal", "colibri"}));
  EXPECT_EQ(ships_unlocked(json{{"max_boss_sector", 4}}), (V{"quetzal", "jaguar_ship"}));
  EXPECT_EQ(ships_unlocked(json{{"max_sector", 2}, {"maxBossSector", "x"}}), V{"quetzal"});
  // Returns only ships that are newly open: the quetzal is left out by default, and so are those
  // named in the second argument.
  EXPECT_EQ(unlock_check(json{{"max_sector", 5}, {"max_boss_sector", 5}}), (V{"colibri", "jaguar_ship"}));
  EXPECT_TRUE(
      unlock_check(json{{"max_sector", 5}, {"max_boss_sector", 5}}, {"quetzal", "colibri", "jaguar_ship"}).empty());
  // The typed reach meets the same thresholds.
  EXPECT_EQ(ships_unlocked(Reach{2, 3}), V{"quetzal"});
  EXPECT_EQ(ships_unlocked(Reach{3, 4}), (V{"quetzal", "colibri", "jaguar_ship"}));
  EXPECT_EQ(unlock_check(Reach{3, 0}, {"quetzal"}), V{"colibri"});
}
