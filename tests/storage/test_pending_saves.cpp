// A save the system refuses is kept, told once and tried again; none waits.
#include "storage/pending_saves.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "held_lock.hpp"
#include "in_child.hpp"
#include "save_faults.hpp"
#include "storage/folder_lock.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Its 50 points rank below the 900 a test adds, so the finished table must read ANA, OLD; losing
// OLD would show that the save replaced the table and did not add to it.
const std::string OLD_SCORES = R"({"version": 1, "scores": [{"name": "OLD", "score": 50}]})";
const std::string OLD_SETTINGS = R"({"music": true})";

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Keeps the table's order, so comparing the names checks the ranking as well.
std::vector<std::string> names(const std::vector<ScoreEntry>& table) {
  std::vector<std::string> out;
  for (const ScoreEntry& e : table) out.push_back(e.name);
  return out;
}

bool temporaries_left(const fs::path& dir) {
  // With the error code, a folder that cannot be listed gives an empty loop and no exception, and
  // so counts as having no temporaries.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().starts_with(".tmp-")) return true;
  return false;
}

// Standard error caught in a pipe rather than a file: a file size limit
// holds for files only.
class StderrPipe {
 public:
  StderrPipe() {
    if (pipe(fds_) != 0) return;
    // Flushed before the switch so that earlier text goes to the old standard error and is not
    // counted as part of the catch.
    std::cerr.flush();
    saved_ = dup(2);
    dup2(fds_[1], 2);
  }
  // Call it once: it undoes the redirection and closes both ends. Until then nobody reads the
  // pipe, so what is written must fit its buffer or the writer blocks.
  std::string text() {
    std::cerr.flush();
    // Descriptor 2 and fds_[1] both refer to the write end. Both must be gone before the loop
    // below, or read would wait for more text and never report the end.
    dup2(saved_, 2);
    close(saved_);
    close(fds_[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds_[0]);
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// Every record saved while the fault holds, then the fault cleared: what it
// found wrong, or "". Written as plain checks so it can run in a child.
std::string refused_then_landed(FaultyFolder& f) {
  std::string problems;
  // Collects every failed check instead of stopping at the first, so one run tells all that went
  // wrong.
  const auto check = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "; ";
  };
  const fs::path& d = f.data();
  // Scores and settings exist beforehand while the player and mute files do not, so both replacing
  // a file and creating one are tried under the fault.
  put_file(d / SCORES_FILE, OLD_SCORES);
  put_file(d / SETTINGS_FILE, OLD_SETTINGS);
  PendingSaves q(d);
  if (!f.make()) return "the fault could not be made";

  StderrPipe caught;
  q.save_settings({.music = false});
  q.save_player({.max_sector = 4});
  q.save_muted(true);
  const PendingSaves::Ticket run = q.add_score("ANA", {{"score", 900}});
  // Enough tries for even a folder that is merely held to be reported as refused; a few polls
  // alone leave the run waiting.
  for (int i = 0; i < PendingSaves::PATIENCE; ++i) q.poll();
  // Sets only the ship. It must join the queued max_sector of 4, not replace it, which is checked
  // after landing.
  q.save_player({.ship = "colibri"});  // refused again: not told again
  const std::string err = caught.text();

  check(q.score_state(run) == PendingSaves::State::refused, "the run's save is not reported refused");
  check(!q.empty(), "nothing is kept");
  // Four kinds of record were refused, so four lines are expected, although each was tried many
  // times and the player was saved twice.
  check(lines(err) == 4, "not one line per record: " + err);
  for (std::string_view file : {SCORES_FILE, SETTINGS_FILE, PLAYER_FILE, AUDIO_PREFS})
    check(err.find(file) != std::string::npos, std::string(file) + " is not named: " + err);

  f.clear();
  // No save is tried between clearing the fault and these checks, so they see just what the
  // refused writes left behind.
  check(file_text(d / SCORES_FILE) == OLD_SCORES, "scores.json changed while refused");
  check(file_text(d / SETTINGS_FILE) == OLD_SETTINGS, "settings.json changed while refused");
  check(!fs::exists(d / PLAYER_FILE) && !fs::exists(d / AUDIO_PREFS), "a refused record appeared");

  // A held folder is tried again by the next frame; a refused write at the
  // next save of any record.
  if (f.busy())
    q.poll();
  else
    q.save_settings({.music = false, .reduce_fx = true});
  // The single call above must land everything queued, not only the record it was given.
  check(q.empty(), "still queued once the folder takes writes again");
  check(q.score_state(run) == PendingSaves::State::saved, "the run's save is not reported saved");
  check(names(top_scores(d)) == std::vector<std::string>{"ANA", "OLD"}, "the table lacks the run");
  const Player p = load_player(d);
  check(p.max_sector == 4 && p.ship == "colibri", "the player's updates did not both land");
  check(load_muted(d), "the mute flag did not land");
  check(!load_settings(d).music, "the settings did not land");
  check(!temporaries_left(d), "temporary files were left");
  return problems;
}

// The parameter is the fault, so each one runs and is reported as a test of its own.
class Refused : public testing::TestWithParam<SaveFault> {};

}  // namespace

TEST_P(Refused, ASaveIsKeptToldOnceAndLandsWhenTheFolderTakesItAgain) {
  TempDir root;
  FaultyFolder folder(GetParam(), root.path());
  if (!folder.skip().empty()) GTEST_SKIP() << folder.skip();
  // A file size limit holds for the whole process: it gets one of its own.
  if (GetParam() == SaveFault::file_size_limit)
    EXPECT_EQ(run_in_child([&] { return refused_then_landed(folder); }), "");
  else
    EXPECT_EQ(refused_then_landed(folder), "");
}

// The last argument puts the fault's name in place of a bare index in the test's name.
INSTANTIATE_TEST_SUITE_P(Faults, Refused,
                         testing::Values(SaveFault::full_disk, SaveFault::read_only, SaveFault::held_lock,
                                         SaveFault::file_in_path, SaveFault::file_size_limit),
                         [](const auto& info) { return std::string(fault_name(info.param)); });

namespace {

// Time for the folder lock's wait that moves only when it sleeps.
struct FakeLockTime {
  // Only the sleep function below moves this, so the difference between two readings is exactly
  // the time slept.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
  int sleeps = 0;
  FakeLockTime() {
    // Both functions hold this object's address, so it must stay in place for as long as the
    // folder lock may use them. The destructor passes an empty clock to take them out again.
    set_folder_lock_clock({[this] { return now; },
                           [this](std::chrono::milliseconds d) {
                             ++sleeps;
                             now += d;
                           }});
  }
  ~FakeLockTime() { set_folder_lock_clock({}); }
};

}  // namespace

// The lock is held by another party throughout the first part, so each try fails, and the fake
// clock shows whether a try slept before giving up.
TEST(PendingSaves, NoTryWaitsForTheFolderButTheLastOneWaitsTwoSecondsAtMost) {
  TempDir dir;
  HeldLock other(dir.path());
  ASSERT_TRUE(other.held());
  FakeLockTime time;
  PendingSaves q(dir.path());
  testing::internal::CaptureStderr();
  const auto run = q.add_score("ANA", {{"score", 900}});
  for (int i = 0; i < 10; ++i) q.poll();
  EXPECT_EQ(time.sleeps, 0) << "a frame waited for the folder";
  // Ten failed polls are not yet a refusal: the run is still reported as waiting.
  EXPECT_EQ(q.score_state(run), PendingSaves::State::waiting);

  // Quitting: one wait for all that is queued, as long as a save ever waited.
  const auto before = time.now;
  q.flush(FOLDER_LOCK_WAIT);
  // Exact equality also means that the last sleep must not overshoot the limit, and that flush did
  // not give up early.
  EXPECT_EQ(time.now - before, FOLDER_LOCK_WAIT);
  EXPECT_FALSE(q.empty());
  testing::internal::GetCapturedStderr();

  other.release();
  // The failed flush dropped nothing, so one ordinary poll after the release stores the run.
  q.poll();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(names(top_scores(dir.path())), std::vector<std::string>{"ANA"});
}

// With the folder held, none of these saves can land on its own, so the result shows how they
// combine in the queue.
TEST(PendingSaves, QueuedChoicesMergeAndTheLatestValueWins) {
  TempDir dir;
  HeldLock other(dir.path());
  ASSERT_TRUE(other.held());
  PendingSaves q(dir.path());
  q.save_player({.initials = "ANA", .max_sector = 6});
  // Fields given here win over the queued ones, except max_sector, where the larger value stays: 6
  // against 3 gives 6.
  q.save_player({.initials = "BOB", .max_sector = 3, .intro_seen = true});
  q.save_muted(true);
  q.save_muted(false);
  q.save_settings({.music = false});
  // Settings are replaced whole, unlike the player's: this value carries the default for music, so
  // the false queued just before is gone and music ends up on.
  q.save_settings({.reduce_fx = true});
  const auto first = q.add_score("ANA", {{"score", 100}});
  const auto second = q.add_score("BOB", {{"score", 200}});
  // The ticket finds the run while it is still queued, so it is stored as CAT from the start.
  // BOB's 200 then ranks above its 100.
  q.rename_score(first, "CAT");
  other.release();
  q.poll();
  ASSERT_TRUE(q.empty());
  const Player p = load_player(dir.path());
  EXPECT_EQ(p.initials, "BOB");
  EXPECT_EQ(p.max_sector, 6) << "progress only grows";
  EXPECT_TRUE(p.intro_seen);
  EXPECT_FALSE(load_muted(dir.path()));
  const Settings s = load_settings(dir.path());
  EXPECT_TRUE(s.music && s.reduce_fx);
  EXPECT_EQ(names(top_scores(dir.path())), (std::vector<std::string>{"BOB", "CAT"}));
  EXPECT_EQ(q.score_state(first), PendingSaves::State::saved);
  EXPECT_EQ(q.score_state(second), PendingSaves::State::saved);
}
