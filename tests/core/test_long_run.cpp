#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/autopilot.hpp"
#include "core/run_summary.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {

// Everything that must hold after any tick of any game.
void check_invariants(const Game& g, long long tick) {
  SCOPED_TRACE("tick " + std::to_string(tick) + " wave " + std::to_string(g.wave));
  ASSERT_LE(g.enemy_bullets.size(), 140u);
  ASSERT_LE(g.particles.size(), 300u);
  ASSERT_LE(g.hazards.size(), 10u);
  std::size_t debris = 0, beams = 0;
  for (const auto& h : g.hazards) {
    debris += h.kind == HazardKind::debris;
    beams += h.kind == HazardKind::beam;
    ASSERT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
  }
  ASSERT_LE(debris, 5u);
  ASSERT_LE(beams, 4u);
  ASSERT_GE(g.player.lives, 0);
  ASSERT_LE(g.player.lives, g.diff().max_lives);
  ASSERT_TRUE(std::isfinite(g.player.x) && std::isfinite(g.player.y));
  ASSERT_GE(g.score, 0);
  for (const auto& e : g.enemies) ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y)) << e.type;
  for (const auto& b : g.enemy_bullets) ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
  for (const auto& b : g.bullets) ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
  if (g.boss) {
    ASSERT_TRUE(std::isfinite(g.boss->x) && std::isfinite(g.boss->y));
  }
  ASSERT_EQ(g.over, g.state == GameState::over);
}

}  // namespace

// Scripted play (fire held, weaving, an EMP now and then) through several
// sectors on every difficulty: the caps hold and nothing turns NaN.
TEST(LongRun, InvariantsHoldThroughSeveralSectors) {
  for (const char* difficulty : {"CASUAL", "NORMAL", "HARDCORE"}) {
    for (int start : {1, 4, 7, 10, 13, 16}) {
      Game g(desktop_options({{"difficulty", difficulty}, {"start_wave", start}}), create_rng(start * 31));
      for (long long t = 0; t < 6000 && !g.over; ++t) {
        Input in;
        in.fire = true;
        in.dx = std::sin(static_cast<double>(t) * 0.05) > 0 ? 6.5 : -6.5;
        in.dy = (t / 120) % 2 ? 2 : -2;
        if (g.state == GameState::upgrade) in.pick = static_cast<double>(t % 3);
        if (t % 700 == 350) g.emp();
        g.step(in);
        check_invariants(g, t);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// The autopilot plays a HARDCORE run well for a while and then stops
// dodging: the run ends once, and what it leaves behind agrees with what
// happened in it.
TEST(LongRun, AHardcoreRunThatStopsDodgingEndsOnce) {
  constexpr long long DODGE_TICKS = 6000, MAX_TICKS = 60000;
  EventLog log;
  Game g(desktop_options({{"difficulty", "HARDCORE"}}), create_rng(42), log.callback());
  long long play_ticks = 0, t = 0;
  int choosing = 0;  // ticks on the upgrade screen so far
  for (; t < MAX_TICKS && !g.over; ++t) {
    Input in = autopilot_input(g);
    // A card is taken after a second and a half of looking, as a player would.
    choosing = g.state == GameState::upgrade ? choosing + 1 : 0;
    if (choosing < 90) in.pick.reset();
    if (t >= DODGE_TICKS) {
      // Holds still and fires; cards are still taken, or the run would wait forever.
      Input still;
      still.fire = true;
      still.pick = in.pick;
      in = still;
    } else if (in.emp) {
      ASSERT_TRUE(g.emp());
    }
    if (g.state != GameState::upgrade) ++play_ticks;
    g.step(in);
    check_invariants(g, t);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_TRUE(g.over) << "still alive after " << t << " ticks";
  ASSERT_GT(t, DODGE_TICKS) << "the autopilot lost before it stopped dodging";
  EXPECT_EQ(g.state, GameState::over);
  EXPECT_EQ(g.player.lives, 0);
  EXPECT_GE(g.wave, 4);  // past a boss and the upgrade screen

  // The last hit took the last life and the end came right after it.
  const auto types = log.types();
  ASSERT_EQ(std::count(types.begin(), types.end(), "gameOver"), 1);
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types.back(), "gameOver");
  EXPECT_EQ(types[types.size() - 2], "playerHit");
  EXPECT_EQ(log.events[types.size() - 2].second["lives"], 0);
  const json over = log.of("gameOver")[0];
  EXPECT_EQ(over, (json{{"score", g.score}, {"wave", g.wave}}));

  // The summary: the score and wave of the end, seconds of play (the
  // upgrade screen not counted, halves up), and a believable run.
  const json summary = run_summary(g);
  EXPECT_EQ(summary["score"], over["score"]);
  EXPECT_EQ(summary["wave"], over["wave"]);
  EXPECT_EQ(summary["difficulty"], "HARDCORE");
  EXPECT_EQ(summary["duration_s"], (play_ticks + 30) / 60);
  EXPECT_TRUE(is_plausible_run(summary)) << summary.dump();
  const json stats = run_stats(g);
  EXPECT_EQ(stats["bosses_killed"], log.of("bossKill").size());
  EXPECT_GE(stats["bosses_killed"].get<int>(), 1);
  int taken = 0;
  for (const auto& [id, n] : stats["upgrades"].items()) taken += n.get<int>();
  EXPECT_EQ(taken, static_cast<int>(log.of("upgradeChosen").size()));

  // A finished run stays finished: nothing more happens to it.
  log.clear();
  const long long score = g.score, wave = g.wave;
  for (int i = 0; i < 300; ++i) g.step(Input{});
  EXPECT_TRUE(log.events.empty()) << log.events.front().first;
  EXPECT_EQ(g.score, score);
  EXPECT_EQ(g.wave, wave);
  EXPECT_EQ(g.state, GameState::over);
}

// A real HARDCORE run of the autopilot, one of the fastest starts measured
// (about 1,570 points a second over its first half minute) that goes on past
// 600,000 points: the board believes it whenever it had ended.
TEST(LongRun, ARealRunIsBelievableAtEveryTick) {
  TraceSpec spec;
  spec.options = vextaris::core::desktop_options({{"difficulty", "HARDCORE"}, {"ship", "quetzal"}});
  spec.seed = 712;
  spec.ticks = 400000;
  double fastest = 0;  // points a second beyond 1000, the most at any tick
  json refused, last;
  autopilot_play(spec, [&](const Game& g) {
    // The summary changes only with the score, the wave or the second.
    if (!last.is_null() && last["score"] == g.score && last["wave"] == g.wave && g.tick % 60 != 30) return;
    last = run_summary(g);
    const double d = last["duration_s"].get<double>();
    if (d < 5) return;
    fastest = std::max(fastest, (static_cast<double>(g.score) - 1000) / d);
    if (refused.is_null() && !is_plausible_run(last)) refused = last;
  });
  EXPECT_TRUE(refused.is_null()) << refused.dump();
  // What makes the run worth playing here: the old bounds refused it twice.
  EXPECT_GT(fastest, 1500) << last.dump();
  EXPECT_GT(last["score"].get<double>(), 500000) << last.dump();
}
