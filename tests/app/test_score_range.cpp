// Scores from outside (the service's rows, a hand-edited scores.json) reach
// the title and the score table inside the game's range.
#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.hpp"

namespace {

using nlohmann::json;

class ScoreRange : public AppFixture {};

TEST_F(ScoreRange, TheHighScoreAndTheRowsStayInTheGameRange) {
  auto app = new_app();
  struct Case {
    json score;
    long long want;
  } cases[] = {
      {9.3e18, 999999999},
      {1e300, 999999999},
      {json::parse("18446744073709551615"), 999999999},
      {"9300000000000000000", 999999999},
      {-5, 0},
      {"NaN", 0},
      {123456.7, 123456},
  };
  board.status = "ok";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score.dump());
    board.entries = json::array({{{"name", "GLO"}, {"score", c.score}, {"difficulty", "NORMAL"}}});
    EXPECT_EQ(app->high_score(), c.want);
    ASSERT_EQ(app->board_rows().size(), 1u);
    EXPECT_EQ(static_cast<long long>(app->board_rows()[0].score), c.want);
  }

  // Offline, a local file holding 9.3e18 shows as the ceiling too.
  board.entries = json::array();
  board.status = "offline";
  std::ofstream(dir.path() / "scores.json") << R"([{"name": "LOC", "score": 9.3e18}])";
  EXPECT_EQ(app->high_score(), 999999999);
  ASSERT_EQ(app->board_rows().size(), 1u);
  EXPECT_EQ(app->board_rows()[0].score, 999999999);
}

}  // namespace
