// The App records every run it plays: the recording starts the same game,
// holds exactly the input each step played (the keys' EMPs and the upgrade
// picks included) and, played again, ends with the summary the run claimed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "core/replay.hpp"
#include "storage/records.hpp"
#include "storage/replays.hpp"

using namespace vextaris;
using namespace vextaris::app;
namespace fs = std::filesystem;

namespace {

class AppReplay : public AppFixture {
 protected:
  void SetUp() override {
    seed_random_source(11);
    prologue_seen();
  }
  void TearDown() override { seed_random_source(std::nullopt); }

  // Played again from the file the App kept, the run ends as it claims and
  // as the App's game ended.
  void expect_reproduces(const App& app, std::string_view file) {
    const core::ReplayRead read = storage::load_replay(file, dir.path());
    ASSERT_TRUE(read.replay) << file << ": " << core::replay_error_text(read.error);
    EXPECT_EQ(read.replay->claimed, core::replay_summary(*app.game())) << file;
    EXPECT_EQ(core::simulate_replay(*read.replay), read.replay->claimed) << file;
  }
};

}  // namespace

TEST_F(AppReplay, TheRunsGameIsTheGameItsRecordingStarts) {
  auto app = new_app();
  app->set_difficulty(2);
  app->set_debug_start(DebugStart{3, std::string("colibri")});
  app->begin_run();
  const core::Replay& r = app->recording();
  EXPECT_EQ(r.difficulty, core::Difficulty::hardcore);
  EXPECT_EQ(r.ship, core::ShipId::colibri);
  EXPECT_EQ(r.start_wave, 3);
  const core::Game same = core::replay_game(r);
  const core::Game& g = *app->game();
  EXPECT_EQ(g.bounds.W, same.bounds.W);
  EXPECT_EQ(g.bounds.H, same.bounds.H);
  EXPECT_EQ(g.bounds.start_y, same.bounds.start_y);
  EXPECT_EQ(g.wave, same.wave);
  EXPECT_EQ(g.player.lives, same.player.lives);
  EXPECT_EQ(g.player.x, same.player.x);
  // The seed comes from the App's random source: another run, another seed.
  const std::uint32_t first = r.seed;
  app->begin_run();
  EXPECT_NE(app->recording().seed, first);
}

TEST_F(AppReplay, EmpsOfTheKeyAndARunLeftFromThePauseReplayToTheSameScore) {
  auto app = new_app();
  app->begin_run();
  auto tick_to = [&](long long t) {
    while (app->game()->tick < t) app->update_game();
  };
  app->press_key("arrowleft");
  tick_to(90);
  const int charges = app->game()->player.emp_count;
  ASSERT_GT(charges, 0);
  app->press_key("x", KMOD_NONE, false, false);
  EXPECT_EQ(app->game()->player.emp_count, charges - 1) << "fired at the key";
  tick_to(200);
  // Two presses between two ticks fire one EMP: a step holds no more.
  const long long score = app->game()->score;
  app->press_key("x", KMOD_NONE, false, false);
  app->press_key("x", KMOD_NONE, false, false);
  EXPECT_EQ(app->game()->player.emp_count, std::max(0, charges - 2));
  // Paused and left before another step: the last EMP is the recording's all the same.
  app->press_key("p");
  app->press_key("escape");
  ASSERT_EQ(app->state(), State::START);
  EXPECT_TRUE(app->recording_done());
  EXPECT_GE(app->game()->score, score);
  long long emp_steps = 0;
  for (const core::ReplayRun& run : app->recording().runs)
    if (run.input.emp) emp_steps += run.count;
  EXPECT_EQ(emp_steps, 2);
  expect_reproduces(*app, storage::LAST_REPLAY);
}

// The autopilot's runs, through the App's own flow: each to game over (its
// record saved, so the top 10 names its file) or cut at a bound and left
// from the pause. Each recording, read back from disk, ends with the score
// the App's game ended with; between them the runs take upgrades and fire
// EMPs, and both are in the recordings.
TEST_F(AppReplay, TenAutopilotRunsReadBackFromDiskReproduceTheirScores) {
  constexpr long long BOUND = 6000;
  // A full table of low rows, each with its file: the runs saved push the
  // lowest out, and their files go.
  std::vector<std::string> low;
  nlohmann::json rows = nlohmann::json::array();
  fs::create_directories(storage::replays_folder(dir.path()));
  for (int i = 1; i <= storage::MAX_LOCAL_SCORES; ++i) {
    low.push_back("low-" + std::to_string(i) + ".vxr");
    put_file(storage::replays_folder(dir.path()) / low.back(), "x");
    rows.push_back({{"name", "LOW"}, {"score", i}, {"replay", low.back()}});
  }
  put_file(dir.path() / "scores.json", nlohmann::json{{"version", 1}, {"scores", rows}}.dump());
  auto app = new_app();
  long long picks = 0, emps = 0, overs = 0;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    app->set_difficulty(run % 3);
    app->begin_run();
    // The autopilot outlives any bound: in the later runs it lets go of the
    // ship halfway, and the run ends in game over.
    app->set_autopilot(true);
    while (app->state() != State::GAME_OVER && app->game()->tick < BOUND) {
      if (run >= 5 && app->game()->tick == BOUND / 2) app->set_autopilot(false);
      app->update_game();
    }
    if (app->state() == State::GAME_OVER) {
      ++overs;
      pass_over_guard(*app);
      type_initials(*app, "ABC");
      app->press_key("enter");
      ASSERT_TRUE(app->panel_view().score_saved || app->game()->score == 0);
    } else {
      app->press_key("p");
      app->press_key("escape");
      ASSERT_EQ(app->state(), State::START);
    }
    ASSERT_TRUE(app->recording_done());
    expect_reproduces(*app, storage::LAST_REPLAY);
    // scripts/fma-replay keeps the ten to check them in the FMA build too.
    if (const char* keep = std::getenv("VEXTARIS_TEST_KEEP_REPLAYS"))
      fs::copy_file(storage::replays_folder(dir.path()) / storage::LAST_REPLAY,
                    fs::path(keep) / ("app-run-" + std::to_string(run + 1) + ".vxr"),
                    fs::copy_options::overwrite_existing);
    for (const core::ReplayRun& r : app->recording().runs) {
      if (r.input.pick) picks += r.count;
      if (r.input.emp) emps += r.count;
    }
  }
  EXPECT_GT(overs, 0);
  EXPECT_GT(picks, 0);
  EXPECT_GT(emps, 0);
  const std::vector<storage::ScoreEntry> table = storage::top_scores(dir.path());
  ASSERT_EQ(table.size(), std::size_t(storage::MAX_LOCAL_SCORES));
  for (std::size_t i = 0; i < low.size(); ++i)
    EXPECT_EQ(fs::exists(storage::replays_folder(dir.path()) / low[i]), i >= static_cast<std::size_t>(overs)) << i;
  for (const storage::ScoreEntry& e : table) {
    if (e.name == "LOW") continue;
    const core::ReplayRead read = storage::load_replay(e.replay, dir.path());
    ASSERT_TRUE(read.replay) << e.replay;
    EXPECT_EQ(read.replay->claimed.score, static_cast<long long>(e.score));
    EXPECT_EQ(core::simulate_replay(*read.replay), read.replay->claimed);
  }
}
