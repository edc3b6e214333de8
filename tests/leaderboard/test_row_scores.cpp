// The service's rows are not trusted to fit the game's numbers: every score
// comes out between 0 and the game's ceiling.
#include <gtest/gtest.h>

#include "leaderboard/leaderboard_client.hpp"
#include "loopback_server.hpp"

using namespace vextaris::leaderboard;
using json = nlohmann::json;

TEST(RowScores, OutsideTheGameRangeTheyReadAsItsEnds) {
  LoopbackServer server;
  // The body holds a bare NaN, which strict JSON does not allow, and 18446744073709551615, which
  // is one below 2^64 and too big for a signed 64-bit integer; the refresh must still end in
  // status "ok".
  server.on_get(answer(200, R"([
    {"name": "AAA", "score": 9.3e18}, {"name": "BBB", "score": 1e300},
    {"name": "CCC", "score": 18446744073709551615}, {"name": "DDD", "score": "9300000000000000000"},
    {"name": "EEE", "score": -5}, {"name": "FFF", "score": NaN}, {"name": "GGG", "score": 999999999.5},
    {"name": "HHH", "score": 4200}
  ])"));
  ClientOptions o;
  o.url = server.url();
  o.key = "test_publishable_0123456789abcdefghijklmnop_xy";
  LeaderboardClient c(o);
  Signal done;
  // The result is announced through the callback, so the snapshot is taken only after done has
  // been raised.
  ASSERT_TRUE(c.refresh([&](LeaderboardInterface&) { done.raise(); }));
  ASSERT_TRUE(done.wait());
  const Snapshot snap = c.snapshot();
  ASSERT_EQ(snap.status, "ok");
  const json want = json::array({999999999, 999999999, 999999999, 999999999, 0, 0, 999999999, 4200});
  json got = json::array();
  for (const json& row : snap.entries) got.push_back(row["score"]);
  EXPECT_EQ(got, want);
  // The json comparison above counts 4200 and 4200.0 as equal, so the stored type needs a check of
  // its own.
  for (const json& row : snap.entries) EXPECT_TRUE(row["score"].is_number_integer()) << row.dump();
}
