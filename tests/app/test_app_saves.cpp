// The App's saves when the data folder refuses them: game over says so and
// keeps the run, choices are kept and tried again, no frame waits for the
// folder, quitting tries once more; and the saved record says where it went.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/startup.hpp"
#include "app/state/app.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/window.hpp"
#include "app_fixture.hpp"
#include "held_lock.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "recording_audio.hpp"
#include "recording_board.hpp"
#include "save_faults.hpp"
#include "storage/folder_lock.hpp"
#include "storage/records.hpp"
#include "storage/replays.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Line = std::pair<std::string, bool>;
using TimePoint = std::chrono::steady_clock::time_point;

namespace {

std::unique_ptr<App> make_app(const fs::path& data, leaderboard::LeaderboardInterface* board,
                              RecordingAudio** sound = nullptr, std::optional<DebugStart> start = std::nullopt) {
  auto audio = std::make_unique<RecordingAudio>();
  if (sound) *sound = audio.get();
  return std::make_unique<App>(std::move(audio), board, data, "auto", nullptr, nullptr, start);
}

// Game over after a run the board would take.
void over_with_score(App& app, long long score = 1200) {
  app.begin_run();
  app.game()->score = score;
  app.game()->tick = 1800;
  app.set_state(State::GAME_OVER);
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : storage::top_scores(dir)) out.push_back(e.name);
  return out;
}

// One fake time for the frame loop's passes and the folder lock's waits: a
// save that waited for the folder would show as time the frames never got.
struct FakeTime {
  TimePoint now = TimePoint{} + 1h;
  FakeTime() {
    storage::set_folder_lock_clock({[this] { return now; }, [this](std::chrono::milliseconds d) { now += d; }});
  }
  ~FakeTime() { storage::set_folder_lock_clock({}); }
  FakeTime(const FakeTime&) = delete;
  FakeTime& operator=(const FakeTime&) = delete;
};

// Game over after a run the board would take, on a folder another copy of
// the game holds, on fake time.
struct HeldGameOver {
  TempDir dir;
  HeldLock other{dir.path()};
  FakeTime time;
  RecordingBoard board;
  std::unique_ptr<App> app = make_app(dir.path(), &board);
  HeldGameOver() { over_with_score(*app); }
};

// The frame loop's clock on that time. The script runs whenever the loop
// asks the time, so it runs on every pass even when a pass overran its
// share and the limiter did not sleep.
struct ScriptedClock {
  using time_point = TimePoint;
  FakeTime* time;
  std::function<void()> script;
  TimePoint now() const {
    script();
    return time->now;
  }
  void sleep_until(TimePoint t) const { time->now = std::max(time->now, t); }
};

class RefusedRecord : public testing::TestWithParam<SaveFault> {
 protected:
  void SetUp() override { seed_random_source(7); }
  void TearDown() override { seed_random_source(std::nullopt); }
};

}  // namespace

TEST_P(RefusedRecord, SaysSoKeepsTheRunAndTheNextTryLandsIt) {
  TempDir root;
  FaultyFolder folder(GetParam(), root.path());
  if (!folder.skip().empty()) GTEST_SKIP() << folder.skip();
  RecordingBoard board;
  RecordingAudio* sound = nullptr;
  auto app = make_app(folder.data(), &board, &sound);
  ASSERT_TRUE(folder.make());

  testing::internal::CaptureStderr();
  over_with_score(*app);
  app->activate("save");
  // A held folder is tried every frame and counts as refused after two seconds.
  if (folder.busy()) {
    EXPECT_EQ(app->share_message(), (Line{"GUARDANDO RECORD...", false}));
    for (int i = 0; i < storage::PendingSaves::PATIENCE; ++i) app->update_game();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(app->panel_view().score_saved);
  EXPECT_EQ(app->share_message(), (Line{"NO SE PUDO GUARDAR - REINTENTAR", true}));
  EXPECT_EQ(app->over_actions().front(), "save") << "the button is there to try again";
  EXPECT_FALSE(app->panel_view().score_saved) << "the panel would say the record was saved";
  EXPECT_NE(err.find("scores.json"), std::string::npos) << err;
  EXPECT_EQ(board.submitted.size(), 1u);
  EXPECT_EQ((*sound)["powerup"], 0);
  if (!folder.busy()) {
    EXPECT_TRUE(sound->heard("warn"));
  }

  folder.clear();
  EXPECT_FALSE(fs::exists(folder.data() / "scores.json"));
  if (folder.busy())
    app->update_game();  // the next frame
  else
    app->activate("save");  // the button
  EXPECT_TRUE(app->panel_view().score_saved);
  EXPECT_EQ(names(folder.data()), std::vector<std::string>{"ZOL"});
  // The run's recording lands with its row, and the last run's with it.
  const std::vector<storage::ScoreEntry> table = storage::top_scores(folder.data());
  ASSERT_EQ(table.size(), 1u);
  EXPECT_TRUE(storage::load_replay(table.front().replay, folder.data()).replay) << table.front().replay;
  EXPECT_TRUE(storage::load_replay(storage::LAST_REPLAY, folder.data()).replay);
  EXPECT_EQ(app->share_message(), (Line{"", false}));
  EXPECT_FALSE(app->panel_view().record_local) << "the board has it";
  EXPECT_EQ(board.submitted.size(), 1u) << "sent again";
  EXPECT_EQ((*sound)["powerup"], 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedRecord,
                         testing::Values(SaveFault::full_disk, SaveFault::read_only, SaveFault::held_lock,
                                         SaveFault::file_in_path),
                         [](const auto& info) { return std::string(fault_name(info.param)); });

TEST(AppSaves, ARefusedRunLandsWithTheNextSaveOfAnyRecordUnderTheInitialsLastTyped) {
  TempDir root;
  FaultyFolder folder(SaveFault::file_in_path, root.path());
  RecordingBoard board;
  auto app = make_app(folder.data(), &board);
  ASSERT_TRUE(folder.make());
  testing::internal::CaptureStderr();
  over_with_score(*app);
  app->activate("save");
  pass_over_guard(*app);
  type_initials(*app, "ANA");
  app->activate("save");
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(app->panel_view().score_saved);

  folder.clear();
  app->set_state(State::SETTINGS);
  app->activate("set_fx");  // any other save
  app->update_game();
  EXPECT_TRUE(app->panel_view().score_saved);
  EXPECT_EQ(names(folder.data()), std::vector<std::string>{"ANA"});
  EXPECT_EQ(storage::load_player(folder.data()).initials, "ANA");
  EXPECT_TRUE(storage::load_settings(folder.data()).reduce_fx);
}

TEST(AppSaves, HeldChoicesAndTheMuteFlagAreSavedOnceTheFolderIsFree) {
  TempDir dir;
  leaderboard::NullLeaderboard board;
  App app(make_audio(true, dir.path()), &board, dir.path());
  {
    HeldLock other(dir.path());
    ASSERT_TRUE(other.held());
    app.press_key("m");
    app.set_difficulty(0);
    app.set_state(State::SETTINGS);
    app.activate("set_fx");
    EXPECT_FALSE(fs::exists(dir.path() / "audio.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "player.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json"));
  }
  app.update_game();
  EXPECT_TRUE(storage::load_muted(dir.path()));
  EXPECT_EQ(storage::load_player(dir.path()).difficulty, "CASUAL");
  EXPECT_TRUE(storage::load_settings(dir.path()).reduce_fx);
  // Unheld, every change is saved at once.
  app.press_key("m");
  EXPECT_FALSE(storage::load_muted(dir.path()));
  app.close();
}

TEST(AppSaves, TheSavedRecordSaysWhetherItWentToTheBoard) {
  struct Case {
    const char* name;
    bool online;
    long long score;
    bool debug;
    std::string later;  // what the board says of the submission afterwards
    bool sent, local;
  } cases[] = {
      {"plausible, online", true, 1200, false, "ok", true, false},
      {"impossible score", true, 900000000, false, "", false, true},
      {"debug start", true, 1200, true, "", false, true},
      {"no service", false, 1200, false, "", false, true},
      {"refused by the board", true, 1200, false, "error", true, true},
      {"board unreachable", true, 1200, false, "offline", true, true},
  };
  seed_random_source(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingBoard online;
    leaderboard::NullLeaderboard offline;
    std::optional<DebugStart> start;
    if (c.debug) start = DebugStart{1, std::nullopt};
    auto app = make_app(dir.path(), c.online ? static_cast<leaderboard::LeaderboardInterface*>(&online) : &offline,
                        nullptr, start);
    over_with_score(*app, c.score);
    app->activate("save");
    ASSERT_TRUE(app->panel_view().score_saved);
    if (!c.later.empty()) online.submit_status = c.later;
    EXPECT_EQ(online.submitted.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(app->record_local(), c.local);
    EXPECT_EQ(app->panel_view().record_local, c.local);
  }
  seed_random_source(std::nullopt);
}

TEST(AppSaves, FramesKeepComingAtSixtyASecondWhileAnotherCopyHoldsTheFolder) {
  HeldGameOver s;
  ASSERT_TRUE(s.other.held());
  App* app = s.app.get();
  FakeTime& time = s.time;
  HeldLock& other = s.other;

  // Save at 1 s, the other copy lets go at 3 s, quit at 4 s; the ticks are
  // counted per second.
  const TimePoint start = time.now;
  const auto at = [&](int sec) { return start + std::chrono::seconds(sec); };
  std::vector<std::pair<TimePoint, long long>> ticks_then;  // anim_tick each time the loop asked the time
  bool pressed = false, saved_while_held = true;
  ScriptedClock clock{&time, [&] {
                        ticks_then.emplace_back(time.now, app->anim_tick());
                        if (!pressed && time.now >= at(1)) {
                          pressed = true;
                          app->activate("save");
                        }
                        if (other.held() && time.now >= at(3)) {
                          saved_while_held = app->panel_view().score_saved;
                          other.release();
                        }
                        if (time.now >= at(4)) app->handle_event(SDL_Event{SDL_QUIT});
                      }};
  LoopCount count;
  run_frame_loop(*app, clock, &count);

  const auto ticks_by = [&](TimePoint t) {
    for (const auto& [when, ticks] : ticks_then)
      if (when >= t) return ticks;
    return app->anim_tick();
  };
  for (int sec = 1; sec <= 4; ++sec)
    EXPECT_NEAR(ticks_by(at(sec)) - ticks_by(at(sec - 1)), 60, 1) << "in second " << sec;
  EXPECT_NEAR(count.ticks, 240, 1);
  EXPECT_GE(count.frames, count.ticks - 5) << "a frame for every tick, a few passes ran two";
  EXPECT_FALSE(saved_while_held);
  EXPECT_TRUE(app->panel_view().score_saved) << "the save did not land once the folder was free";
  EXPECT_EQ(names(s.dir.path()), std::vector<std::string>{"ZOL"});
}

TEST(AppSaves, QuittingTriesWhatIsQueuedOnceMoreWaitingTwoSecondsAtMost) {
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "the folder freed" : "still held");
    HeldGameOver s;
    ASSERT_TRUE(s.other.held());
    s.app->activate("save");
    ASSERT_FALSE(s.app->panel_view().score_saved);
    if (freed) s.other.release();

    testing::internal::CaptureStderr();
    const TimePoint before = s.time.now;
    s.app->close();
    s.app->close();  // a second close waits no more
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LE(s.time.now - before, storage::FOLDER_LOCK_WAIT);
    if (!freed) {
      EXPECT_EQ(s.time.now - before, storage::FOLDER_LOCK_WAIT);
    }
    EXPECT_EQ(names(s.dir.path()), freed ? std::vector<std::string>{"ZOL"} : std::vector<std::string>{});
    EXPECT_EQ(err.find("scores.json: could not be saved before quitting") != std::string::npos, !freed) << err;
  }
}
