/*
 * Checks how a finished game becomes a score entry. run_summary reads score, wave, duration and
 * difficulty off a Game, is_plausible_run judges whether the score fits the wave and the time, and
 * build_score_payload clamps the fields and puts them in a fixed order. The input is loose JSON,
 * so the tables mix numbers, numeric texts, wrong types, NaN and infinities. The last test chains
 * the three calls in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/game_fixture.hpp"
#include "core/run_summary.hpp"

namespace {

using namespace vextaris::core;
using testing_core::desktop_options;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// The limit is 50000 points plus 1500 a second, rounded down: 10.3333 s gives 50000 + 15499.95, so
// 65499. Time is held between 0 and 360000 s, which puts the ceiling at 540050000. Negative, NaN
// and unreadable durations count as 0, but infinity counts as the longest time.
TEST(RunSummary, MaxPlausibleScoreClampsTheDuration) {
  struct Case {
    json d;
    double want;
  } cases[] = {
      {0, 50000},
      {NaN, 50000},
      {-5, 50000},
      {10, 65000},
      {"10", 65000},
      {0.5, 50750},
      {10.3333, 65499},
      {360000, 540050000},
      {1e12, 540050000},
      {INF, 540050000},
      {nullptr, 50000},
      {"abc", 50000},
      {json::array(), 50000},
  };
  // dump() writes NaN and infinity as null, so a failure message does not tell those rows apart.
  for (const auto& c : cases) EXPECT_EQ(max_plausible_score(c.d), c.want) << c.d.dump();
}

TEST(RunSummary, OutsideScoresClampToTheGameRange) {
  // The first pair names its type so that the braced ones after it can convert to it. NaN goes to
  // the lower bound, and 12.5 shows that clamping does not round.
  for (auto [v, want] : {std::pair{9.3e18, 999999999.0},
                         {1e300, 999999999.0},
                         {INF, 999999999.0},
                         {-5.0, 0.0},
                         {-INF, 0.0},
                         {NaN, 0.0},
                         {12.5, 12.5},
                         {999999999.0, 999999999.0}}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(clamp_score(v), want);
  }
}

// A run passes when the score is at least 1 and within the limit for its time, the wave is 1 to
// 10000, and the duration is 5 to 360000 s and no less than 2 s for each wave after the first.
// Wave 11 thus needs 20 s, which allows 50000 + 30000 = 80000 points. Rows on either side of a
// bound differ by one, so moving a bound breaks one of them.
TEST(RunSummary, PlausibilityRule) {
  struct Case {
    json run;
    bool want;
  } cases[] = {
      {{{"score", 1000}, {"wave", 1}, {"duration_s", 4}}, false},  // under 5 seconds
      {{{"score", 1000}, {"wave", 1}, {"duration_s", 5}}, true},
      {{{"score", 1000}, {"wave", 11}, {"duration_s", 19}}, false},  // 2 s a wave beyond the first
      {{{"score", 80000}, {"wave", 11}, {"duration_s", 20}}, true},
      {{{"score", 80001}, {"wave", 11}, {"duration_s", 20}}, false},
      // Real runs: the longest and best autopilot runs, and its fastest start.
      {{{"score", 1969570}, {"wave", 336}, {"duration_s", 17762}}, true},
      {{{"score", 1808480}, {"wave", 312}, {"duration_s", 19114}}, true},
      {{{"score", 46527}, {"wave", 9}, {"duration_s", 29}}, true},
      {{{"score", 1000}, {"wave", 10001}, {"duration_s", 30000}}, false},
      {{{"score", 1000}, {"wave", 10000}, {"duration_s", 19998}}, true},
      {{{"score", 1000}, {"wave", 10000}, {"duration_s", 19997}}, false},
      {{{"score", 1000}, {"wave", 0}, {"duration_s", 60}}, false},
      {{{"score", 1000}, {"wave", 1}, {"durationS", 60}}, true},
      {{{"score", 1000}, {"wave", 1}, {"duration_s", 360000}}, true},
      {{{"score", 1000}, {"wave", 1}, {"duration_s", 360001}}, false},
      {{{"score", 540050000}, {"wave", 1}, {"duration_s", 360000}}, true},
      {{{"score", 540050001}, {"wave", 1}, {"duration_s", 360000}}, false},
      {{{"score", 0}, {"wave", 1}, {"duration_s", 60}}, false},
      {{{"score", "2000"}, {"wave", "3"}, {"duration_s", "60"}}, true},  // texts read leniently
      {{{"wave", 1}, {"duration_s", 60}}, false},                        // missing score is NaN
      {{{"score", 1000}, {"duration_s", 60}}, false},
      {{{"score", 1000}, {"wave", 1}}, false},
      {{{"score", 1000}, {"wave", 1}, {"duration_s", "abc"}}, false},
      {json::array({1000, 1, 60}), false},
      {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plausible_run(c.run), c.want) << c.run.dump();
}

TEST(RunSummary, SummaryAndStatsOfAGame) {
  Game g(desktop_options({{"difficulty", "HARDCORE"}, {"ship", "colibri"}, {"start_wave", 4}}), create_rng(1));
  g.score = 12345;
  // 89 ticks at 60 a second are 1.48 s, which rounds to 1.
  g.tick = 89;
  json s = run_summary(g);
  // The whole object is compared, so an extra key in the summary would fail too.
  EXPECT_EQ(s, (json{{"score", 12345}, {"wave", 4}, {"duration_s", 1}, {"difficulty", "HARDCORE"}}));
  g.tick = 90;  // 1.5 s goes up
  EXPECT_EQ(run_summary(g)["duration_s"], 2);
  // JSON equality treats 2 and 2.0 as the same, so the integer type needs its own check.
  EXPECT_TRUE(run_summary(g)["duration_s"].is_number_integer());

  g.bosses_killed = 1;
  g.max_boss_sector = 1;
  g.player.upgrade_ref(UpgradeId::plating) = 3;
  g.player.upgrade_ref(UpgradeId::rapid) = 1;
  const json st = run_stats(g);
  EXPECT_EQ(st["wave"], 4);
  EXPECT_EQ(st["sector"], 2);
  EXPECT_EQ(st["max_sector"], 2);
  EXPECT_EQ(st["bosses_killed"], 1);
  EXPECT_EQ(st["max_boss_sector"], 1);
  EXPECT_EQ(st["ship"], "colibri");
  // Upgrades that were not taken are listed as well, with level 0.
  EXPECT_EQ(st["upgrades"], (json{{"spread", 0},
                                  {"pierce", 0},
                                  {"rapid", 1},
                                  {"magnet", 0},
                                  {"plating", 3},
                                  {"emp_plus", 0},
                                  {"overdrive", 0}}));
}

// A score that floors below 1, is infinite or cannot be read gives no payload; other bad fields
// are repaired. The name keeps its first three letters in upper case, or becomes ZOL when none are
// left. A difficulty that does not match exactly becomes NORMAL. The wave is clamped before the
// duration, because the shortest duration depends on it: wave 50 raises 10 s to 2 x 49 = 98, and
// an infinite wave becomes 10000 and needs 19998 s.
TEST(RunSummary, PayloadClampsEveryField) {
  struct Case {
    json run;
    json want;  // null: nothing is sent
  } cases[] = {
      {{{"score", 0}, {"wave", 1}, {"duration_s", 60}}, nullptr},
      {{{"score", -5}, {"wave", 1}, {"duration_s", 60}}, nullptr},
      {{{"score", 0.9}, {"wave", 1}, {"duration_s", 60}}, nullptr},  // floors to 0
      {{{"score", INF}}, nullptr},
      {{{"score", "Infinity"}}, nullptr},
      {{{"score", "abc"}}, nullptr},
      {{{"wave", 3}}, nullptr},
      {{{"name", "a1b2c3d"}, {"score", "1234.9"}, {"difficulty", "HARDCORE"}, {"wave", 3}, {"duration_s", 60.7}},
       {{"name", "ABC"}, {"score", 1234}, {"difficulty", "HARDCORE"}, {"wave", 3}, {"duration_s", 60}}},
      {{{"score", 10}, {"wave", 0}, {"duration_s", 1}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 1}, {"duration_s", 5}}},
      {{{"score", 10}, {"wave", 50}, {"duration_s", 10}, {"difficulty", "normal"}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 50}, {"duration_s", 98}}},
      {{{"score", 10}, {"wave", 2.9}, {"durationS", 20000}, {"difficulty", "CASUAL"}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "CASUAL"}, {"wave", 2}, {"duration_s", 20000}}},
      {{{"score", 10}, {"wave", 3}, {"durationS", 1e9}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 3}, {"duration_s", 360000}}},
      {{{"score", 10}, {"wave", INF}, {"duration_s", NaN}, {"name", nullptr}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 10000}, {"duration_s", 19998}}},
      {{{"score", 10}, {"wave", "abc"}, {"duration_s", -INF}, {"difficulty", 1}, {"name", true}},
       {{"name", "TRU"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 1}, {"duration_s", 5}}},
      {{{"score", 10}, {"wave", -3}, {"duration_s", 30}},
       {{"name", "ZOL"}, {"score", 10}, {"difficulty", "NORMAL"}, {"wave", 1}, {"duration_s", 30}}},
  };
  for (const auto& c : cases) {
    const auto p = build_score_payload(c.run);
    if (c.want.is_null()) {
      EXPECT_FALSE(p) << c.run.dump();
    } else {
      // Stops before the payload is dereferenced on the next line.
      ASSERT_TRUE(p) << c.run.dump();
      // Converting to json, which sorts its keys, takes the field order out of the comparison; the
      // next test pins it through dump().
      EXPECT_EQ(json(*p), c.want) << c.run.dump();
    }
  }
}

TEST(RunSummary, PayloadKeepsWireOrderAndWholeNumbers) {
  // The keys are given out of order on purpose, and the fractions must be cut, not rounded: 777.7
  // becomes 777. The ñ is dropped from the name, which leaves only the U.
  const auto p = build_score_payload({{"duration_s", 61.9}, {"wave", 4.5}, {"score", 777.7}, {"name", "ñu"}});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dump(), R"({"name":"U","score":777,"difficulty":"NORMAL","wave":4,"duration_s":61})");
}

TEST(RunSummary, AFreshGameSummaryFeedsThePayload) {
  Game g(desktop_options(), create_rng(3));
  g.score = 2500;
  g.tick = 600;
  json run = run_summary(g);
  EXPECT_TRUE(is_plausible_run(run));
  // The summary carries no name, so it is added here; without it the payload would fall back to
  // ZOL.
  run["name"] = "ab";
  const auto p = build_score_payload(run);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dump(), R"({"name":"AB","score":2500,"difficulty":"NORMAL","wave":1,"duration_s":10})");
  // 600 ticks are 10 s, which allow 50000 + 15000 = 65000 points, one fewer than this.
  g.score = 65001;  // more than 10 seconds allow
  EXPECT_FALSE(is_plausible_run(run_summary(g)));
}

}  // namespace
