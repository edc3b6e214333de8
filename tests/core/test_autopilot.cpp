#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/autopilot.hpp"
#include "core/game_fixture.hpp"

namespace {

using namespace vextaris::core;
using testing_core::desktop_options;

// A desktop game at rest (x 480, y 598) with nothing on the field.
Game empty_game(json extra = json::object()) {
  Game g(desktop_options(std::move(extra)), create_rng(11));
  g.enemies.clear();
  g.boss.reset();
  g.enemy_bullets.clear();
  g.hazards.clear();
  g.powerups.clear();
  return g;
}

Enemy enemy_at(double x, double y) {
  Enemy e;
  e.type = EnemyType::striker;
  e.x = x;
  e.y = y;
  return e;
}

TEST(Autopilot, EmptyFieldHoldsStillAndFires) {
  const Game g = empty_game();
  const Input in = autopilot_input(g);
  EXPECT_EQ(in.dx, 0);
  EXPECT_EQ(in.dy, 0);
  EXPECT_TRUE(in.fire);
  EXPECT_FALSE(in.emp);
  EXPECT_FALSE(in.pick);
  EXPECT_FALSE(in.target);
}

TEST(Autopilot, DriftsBackToItsRestingHeight) {
  struct Case {
    double y, dy;
  } cases[] = {{498, 3}, {568, 3}, {578, 2}, {597, 0.1}, {610, -1.2}, {622, -2.4}, {306, 3}};
  for (const auto& c : cases) {
    Game g = empty_game();
    g.player.y = c.y;
    EXPECT_DOUBLE_EQ(autopilot_input(g).dy, c.dy) << c.y;
  }
}

TEST(Autopilot, PicksUpgradesByPriority) {
  using U = UpgradeId;
  struct Case {
    std::vector<UpgradeId> options;
    int lives;
    int want;
  } cases[] = {
      {{}, 3, -1},
      {{U::magnet, U::rapid, U::plating}, 1, 2},  // low on lives: plating first
      {{U::pierce, U::rapid, U::plating}, 1, 2},
      {{U::pierce, U::rapid, U::plating}, 2, 0},
      {{U::magnet, U::rapid, U::spread}, 2, 2},  // spread before rapid
      {{U::magnet, U::overdrive, U::emp_plus}, 3, 2},
      {{U::magnet, U::overdrive}, 0, 1},
      {{U::magnet}, 1, 0},
  };
  for (const auto& c : cases) {
    Game g = empty_game();
    g.upgrade_options = c.options;
    g.player.lives = c.lives;
    EXPECT_EQ(autopilot_pick_upgrade(g), c.want) << "case " << (&c - cases) << " lives " << c.lives;
  }
}

TEST(Autopilot, UpgradeStateOnlyPicks) {
  Game g = empty_game();
  g.state = GameState::upgrade;
  g.upgrade_options = {UpgradeId::magnet, UpgradeId::pierce};
  g.player.y = 400;
  // Dangers that would call for the EMP in play.
  for (double dy : {60.0, 100.0, 140.0}) g.enemy_bullets.push_back({480, 598 - dy, 0, 5, false});
  const Input in = autopilot_input(g);
  EXPECT_EQ(in.pick, 1);
  EXPECT_EQ(in.dx, 0);
  EXPECT_EQ(in.dy, 0);
  EXPECT_TRUE(in.fire);
  EXPECT_FALSE(in.emp);

  g.upgrade_options.clear();
  EXPECT_EQ(autopilot_input(g).pick, -1);
}

TEST(Autopilot, ChasesPickupsThenTheBossLeadThenTheLowestEnemy) {
  {  // The lowest pickup within 320 pixels above the ship, the first on equal y.
    Game g = empty_game();
    g.player.x = 400;
    g.powerups = {{402, 300, PickupType::core, false},
                  {403, 500, PickupType::emp, false},
                  {398, 500, PickupType::life, false},
                  {300, 270, PickupType::shield, false}};
    g.enemies.push_back(enemy_at(700, 400));
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, 3);
  }
  {  // A pickup too high up is ignored: the lowest enemy, first in list order on equal y.
    Game g = empty_game();
    g.player.x = 400;
    g.powerups = {{300, 278, PickupType::core, false}};
    g.enemies = {enemy_at(100, 200), enemy_at(398.5, 300), enemy_at(700, 300)};
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, -1.5);
  }
  {  // Far away: the chase is capped at 4.5.
    Game g = empty_game();
    g.enemies = {enemy_at(100, 200)};
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, -4.5);
  }
  {  // The boss: where it will be when a shot of 11.5 reaches it.
    Game g = empty_game();
    g.boss = _make_boss(g, BossId::tlaloc);
    g.boss->x = 400;
    g.boss->y = 154;
    g.boss->dx_last = 0.1;
    g.player.x = 401;
    g.enemies = {enemy_at(100, 500)};  // the boss comes before enemies
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, 400 + 0.1 * (598 - 154) / 11.5 - 401);
    g.boss->x = 900;  // the lead is kept inside the ship's reach
    g.player.x = 874;
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, 2);
  }
}

// One thing bearing down just beside the ship: it sidesteps away.
TEST(Autopilot, DodgesEachKindOfThreat) {
  struct Case {
    const char* what;
    void (*place)(Game&);
    double want;
  } cases[] = {
      {"bullet right",
       [](Game& g) {
         g.enemy_bullets.push_back({485, 588, 0, 5, false});
       },
       -6.5},
      {"bullet left",
       [](Game& g) {
         g.enemy_bullets.push_back({475, 588, 0, 5, false});
       },
       6.5},
      // Dead above, both escapes cost the same: the earlier candidate stays.
      {"bullet above",
       [](Game& g) {
         g.enemy_bullets.push_back({480, 588, 0, 5, false});
       },
       -6.5},
      // Near calls where the later steps' lighter weight and the price of
      // moving decide.
      {"closing from the left",
       [](Game& g) {
         g.enemy_bullets.push_back({475, 574, 2, 4, false});
       },
       6.5},
      {"passing low",
       [](Game& g) {
         g.enemy_bullets.push_back({445, 610, 2, 0, false});
       },
       0},
      {"diving enemy",
       [](Game& g) {
         Enemy e = enemy_at(485, 578);
         e.diving = true;
         e.vy = 4;
         g.enemies.push_back(e);
       },
       -6.5},
      {"telegraphing jaguar",
       [](Game& g) {
         Enemy e = enemy_at(300, 398);  // falls from (lock_x, y + 7 tele)
         e.type = EnemyType::jaguar;
         e.tele = 28;
         e.lock_x = 485;
         g.enemies.push_back(e);
         g.player.x = 480;
       },
       -6.5},
      {"debris",
       [](Game& g) {
         Hazard h;
         h.kind = HazardKind::debris;
         h.x = 485;
         h.y = 588;
         h.vy = 3;
         g.hazards.push_back(h);
       },
       -6.5},
  };
  for (const auto& c : cases) {
    Game g = empty_game();
    c.place(g);
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, c.want) << c.what;
  }
  // A formation enemy that is not diving is a target, not a threat.
  Game g = empty_game();
  g.enemies.push_back(enemy_at(482, 590));
  EXPECT_DOUBLE_EQ(autopilot_input(g).dx, 2);
}

TEST(Autopilot, BeamLanesCostOnlyWhileBurningInTheLookahead) {
  // A 56 px beam 20 px right of the ship: its widened lane reaches 51.4 px
  // either side, so only the fast move left gets out, and only from step 5.
  struct Case {
    int warn, life;
    double x, w;
    double want;
  } cases[] = {
      {3, 30, 500, 56, -6.5},  // burns in steps 3-6: leaving at 5 saves 80
      {6, 30, 500, 56, -6.5},  // only step 6 counts
      {7, 30, 500, 56, 0},     // beyond the lookahead
      {0, 2, 500, 56, 0},      // over before anyone could leave
      {3, 30, 500, 20, -6.5},  // 20 px off a 20 px beam: inside only through the widening
      {3, 30, 520, 20, 0},     // 40 px off it: clear at rest, any move right enters
  };
  for (const auto& c : cases) {
    Game g = empty_game();
    Hazard h;
    h.kind = HazardKind::beam;
    h.x = c.x;
    h.w = c.w;
    h.warn = c.warn;
    h.life = c.life;
    g.hazards.push_back(h);
    EXPECT_DOUBLE_EQ(autopilot_input(g).dx, c.want) << c.warn << "/" << c.life << " w " << c.w;
  }
}

TEST(Autopilot, AsksForTheEmpOnThreeDangersWithACharge) {
  auto three = [] {
    Game g = empty_game();
    g.enemy_bullets.push_back({480, 498, 0, 5, false});
    g.enemy_bullets.push_back({490, 448, 0.1, 5, false});
    Enemy e = enemy_at(500, 478);
    e.diving = true;
    e.vx = -0.1;
    e.vy = 6;
    g.enemies.push_back(e);
    return g;
  };
  Game g = three();
  EXPECT_TRUE(autopilot_input(g).emp);
  g.player.emp_count = 0;
  EXPECT_FALSE(autopilot_input(g).emp);

  struct Case {
    const char* what;
    EnemyBullet third;  // replaces the diving enemy
    bool danger;
  } cases[] = {
      {"straight above", {470, 520, 0, 5, false}, true},
      {"190 above", {480, 408, 0, 5, false}, true},
      {"191 above", {480, 407, 0, 5, false}, false},
      {"24 below", {480, 622, 0, -1, false}, true},
      {"25 below", {480, 623, 0, -1, false}, false},
      {"drifting wide", {480, 498, 2, 5, false}, false},  // crosses 40 px to the side
      {"slow, near", {519, 560, 1, 0.5, false}, true},    // too slow to project: taken where it is
      {"slow, wide", {520, 560, 0, 0.5, false}, false},
  };
  for (const auto& c : cases) {
    Game h = three();
    h.enemies.clear();
    h.enemy_bullets.push_back(c.third);
    EXPECT_EQ(autopilot_input(h).emp, c.danger) << c.what;
  }

  // A telegraphing jaguar counts as falling from its locked lane.
  Game t = three();
  t.enemies.front().diving = false;
  t.enemies.front().tele = 5;
  t.enemies.front().lock_x = 470;
  EXPECT_TRUE(autopilot_input(t).emp);
  t.enemies.front().lock_x = 420;
  EXPECT_FALSE(autopilot_input(t).emp);
}

TEST(Autopilot, AsksForTheEmpWhenAPhaseThreeBossFloodsTheField) {
  struct Case {
    int phase;
    int bullets;
    bool want;
  } cases[] = {{3, 25, true}, {3, 24, false}, {2, 60, false}};
  for (const auto& c : cases) {
    Game g = empty_game();
    g.boss = _make_boss(g, BossId::huitzilopochtli);
    g.boss->phase = c.phase;
    for (int i = 0; i < c.bullets; ++i) g.enemy_bullets.push_back({100.0 + i, 150, 0, 1, false});  // far away
    EXPECT_EQ(autopilot_input(g).emp, c.want) << c.phase << " " << c.bullets;
  }
}

// Long autopilot runs on every difficulty, restarted when over: the lists
// stay within their caps, nothing turns NaN, the score never falls, and the
// runs get through boss waves and the upgrade screen.
TEST(AutopilotSoak, LongRunsKeepEveryInvariant) {
  constexpr long long TICKS_PER_DIFFICULTY = 10'000;
  for (Difficulty diff : all_of<Difficulty>()) {
    SCOPED_TRACE(std::string(name(diff)));
    const int max_lives = diff_config(diff).max_lives;
    long long seed = 100;
    Game g(desktop_options({{"difficulty", diff}}), create_rng(seed));
    long long last_score = 0;
    int games = 1, boss_waves = 0, upgrades_taken = 0, emps = 0;
    bool was_boss = false;
    for (long long t = 0; t < TICKS_PER_DIFFICULTY; ++t) {
      if (g.over) {
        g = Game(desktop_options({{"difficulty", diff}}), create_rng(++seed));
        last_score = 0;
        ++games;
      }
      const Input in = autopilot_input(g);
      if (in.emp) {
        ASSERT_TRUE(g.emp()) << "asked for the EMP without a charge";
        ++emps;
      }
      const bool picking = g.state == GameState::upgrade;
      g.step(in);
      if (picking) {
        ASSERT_EQ(g.state, GameState::play) << "the pick was refused";
        ++upgrades_taken;
      }
      if (g.boss && !was_boss) ++boss_waves;
      was_boss = g.boss.has_value();

      ASSERT_GE(g.score, last_score);
      last_score = g.score;
      ASSERT_LE(g.enemy_bullets.size(), static_cast<std::size_t>(MAX_ENEMY_BULLETS));
      ASSERT_LE(g.particles.size(), static_cast<std::size_t>(MAX_PARTICLES));
      ASSERT_LE(g.hazards.size(), static_cast<std::size_t>(MAX_HAZARDS));
      const auto debris = std::count_if(g.hazards.begin(), g.hazards.end(),
                                        [](const Hazard& h) { return h.kind == HazardKind::debris; });
      ASSERT_LE(debris, MAX_DEBRIS);
      ASSERT_LE(static_cast<long long>(g.hazards.size()) - debris, MAX_BEAMS);
      ASSERT_GE(g.player.lives, 0);
      ASSERT_LE(g.player.lives, max_lives);
      ASSERT_GE(g.player.emp_count, 0);
      ASSERT_LE(g.player.emp_count, 5);
      ASSERT_TRUE(std::isfinite(g.player.x) && std::isfinite(g.player.y) && std::isfinite(g.wind));
      ASSERT_GE(g.player.x, g.bounds.margin);
      ASSERT_LE(g.player.x, g.bounds.W - g.bounds.margin);
      for (const Enemy& e : g.enemies) ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y)) << e.type;
      for (const EnemyBullet& b : g.enemy_bullets) ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
      if (g.boss) {
        ASSERT_TRUE(std::isfinite(g.boss->x) && std::isfinite(g.boss->y)) << g.boss->id;
      }
    }
    EXPECT_GT(boss_waves, 0);
    EXPECT_GT(upgrades_taken, 0);
    EXPECT_GT(emps, 0);
    std::printf("[ soak     ] %s: %d games, %d boss waves, %d upgrades, %d EMPs\n", std::string(name(diff)).c_str(),
                games, boss_waves, upgrades_taken, emps);
  }
}

std::vector<std::string> trace_lines(const json& options, const json& seed, long long ticks) {
  std::vector<std::string> lines;
  TraceSpec spec;
  spec.options = options;
  spec.seed = seed;
  spec.ticks = ticks;
  autopilot_trace(spec, [&](const std::string& l) { lines.push_back(l); });
  return lines;
}

TEST(AutopilotTrace, LinesFollowTheGame) {
  const auto lines = trace_lines(desktop_options({{"difficulty", "CASUAL"}}), 5, 30);
  ASSERT_EQ(lines.size(), 31u);
  const json first = json::parse(lines[0]);
  EXPECT_EQ(first["tick"], 0);
  EXPECT_EQ(first["state"], "play");
  EXPECT_EQ(first["player"], json::parse("[480,598,4,false,1,2,0,60]"));
  EXPECT_EQ(first["events"], json::array({"sectorStart"}));
  EXPECT_TRUE(first["boss"].is_null());
  const json last = json::parse(lines.back());
  EXPECT_EQ(last["tick"], 30);
  EXPECT_EQ(last["player"][7], 30);
  // Keys in their fixed order.
  EXPECT_EQ(lines[5].rfind(R"({"tick":5,"state":"play","wave":1,"sector":1,"score":)", 0), 0u);
  EXPECT_NE(lines[5].find(R"("upgrades":{"spread":0,"pierce":0,"rapid":0,"magnet":0,"plating":0,)"
                          R"("emp_plus":0,"overdrive":0},"options":[],"enemies":[[1,")"),
            std::string::npos);
  // The same seed gives the same trace; another seed another one.
  EXPECT_EQ(trace_lines(desktop_options({{"difficulty", "CASUAL"}}), "5", 30), lines);
  EXPECT_NE(trace_lines(desktop_options({{"difficulty", "CASUAL"}}), 6, 30), lines);
}

TEST(AutopilotTrace, StopsOnTheTickTheGameEnds) {
  // Two lives and a ship as wide as the field: the first shots end the run.
  const auto lines =
      trace_lines(desktop_options({{"difficulty", "HARDCORE"}, {"start_wave", 4}, {"hit_radius", 600}}), 1, 20000);
  ASSERT_GT(lines.size(), 1u);
  ASSERT_LT(lines.size(), 20001u);
  const json last = json::parse(lines.back());
  EXPECT_EQ(last["state"], "over");
  EXPECT_EQ(last["player"][2], 0);
  const auto ev = last["events"];
  EXPECT_NE(std::find(ev.begin(), ev.end(), "gameOver"), ev.end());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    ASSERT_EQ(lines[i].find(R"("state":"over")"), std::string::npos) << "line " << i;
}

// Any change to how the simulation plays shows up here. After a deliberate
// change, record again with:
//   trace --seed 7 --difficulty NORMAL --ship quetzal --start-wave 1 --ticks 240
//     > tools/trace/seed7_normal_w1.jsonl
TEST(AutopilotTrace, MatchesTheRecordedTrace) {
  std::ifstream f(VEXTARIS_SOURCE_DIR "/tools/trace/seed7_normal_w1.jsonl");
  ASSERT_TRUE(f) << "recorded trace missing";
  std::vector<std::string> want;
  for (std::string l; std::getline(f, l);) want.push_back(l);
  const auto got =
      trace_lines(desktop_options({{"difficulty", "NORMAL"}, {"ship", "quetzal"}, {"start_wave", 1}}), "7", 240);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "first difference on line " << i;
}

}  // namespace
