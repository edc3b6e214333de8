// Two copies of the game share one data folder.
#include "storage/folder_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "held_lock.hpp"
#include "storage/atomic_write.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 200;
constexpr int PER_ROUND = 5;
const char* const NAMES[] = {"AAA", "BBB"};

// Every round's scores beat all earlier rounds', and the two copies' five
// each fill the table exactly: after a round it must hold those ten.
double score_of(int round, int copy, int j) { return 1000 + round * 100 + copy * 10 + j; }

// A second copy of the game, forked: on each byte it reads it adds its five
// scores and answers '+' when all were stored.
class Copy {
 public:
  Copy(const fs::path& dir, int id) {
    int go[2], done[2];
    if (pipe(go) != 0 || pipe(done) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(go[1]);
      close(done[0]);
      // What is tested is that the copies take turns, not how long a turn may take:
      // on a loaded machine the other copy's five saves can outlast the game's wait.
      set_folder_lock_wait(std::chrono::seconds(120));
      char c;
      for (int round = 0; read(go[0], &c, 1) == 1; ++round) {
        bool stored = true;
        for (int j = 0; j < PER_ROUND; ++j)
          stored = add_score(NAMES[id], {{"score", score_of(round, id, j)}}, dir).has_value() && stored;
        const char answer = stored ? '+' : '-';
        if (write(done[1], &answer, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    close(go[0]);
    close(done[1]);
    go_ = go[1];
    done_ = done[0];
  }
  ~Copy() {
    if (go_ >= 0) close(go_);
    if (done_ >= 0) close(done_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0 && go_ >= 0; }
  bool go() { return write(go_, "g", 1) == 1; }
  char answer() {
    char c = 0;
    return read(done_, &c, 1) == 1 ? c : 0;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1, done_ = -1;
};

// Whether another process could take the lock this moment.
bool free_for_others(const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open((dir / LOCK_FILE).c_str(), O_RDWR | O_CREAT, 0600);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ShortWait {
  ShortWait() { set_folder_lock_wait(std::chrono::milliseconds(50)); }
  ~ShortWait() { set_folder_lock_wait(FOLDER_LOCK_WAIT); }
};

}  // namespace

TEST(FolderLock, TwoCopiesAddingScoresAtOnceLoseNothing) {
  TempDir dir;
  Copy a(dir.path(), 0), b(dir.path(), 1);
  ASSERT_TRUE(a.started() && b.started());
  int lost = 0, bad_rounds = 0, first_bad = -1;
  for (int round = 0; round < ROUNDS; ++round) {
    ASSERT_TRUE(a.go() && b.go());
    EXPECT_EQ(a.answer(), '+') << "round " << round;
    EXPECT_EQ(b.answer(), '+') << "round " << round;

    std::vector<std::pair<double, std::string>> want, got;
    for (int copy = 0; copy < 2; ++copy)
      for (int j = 0; j < PER_ROUND; ++j) want.emplace_back(score_of(round, copy, j), NAMES[copy]);
    std::sort(want.rbegin(), want.rend());
    for (const ScoreEntry& e : top_scores(dir.path())) got.emplace_back(e.score, e.name);
    if (got == want) continue;
    for (const auto& w : want) lost += std::find(got.begin(), got.end(), w) == got.end() ? 1 : 0;
    if (bad_rounds++ == 0) first_bad = round;
  }
  EXPECT_EQ(lost, 0) << "of " << ROUNDS * 2 * PER_ROUND << " scores, in " << bad_rounds << " rounds, the first "
                     << first_bad;
}

TEST(FolderLock, AHeldFolderRefusesWritesUntilItsHolderDies) {
  TempDir dir;
  put_file(dir.path() / SCORES_FILE, R"({"version": 1, "scores": [{"name": "OLD", "score": 50}]})");
  put_file(dir.path() / PLAYER_FILE, R"({"max_sector": 4})");
  put_file(dir.path() / SETTINGS_FILE, R"({"music": true})");
  put_file(dir.path() / AUDIO_PREFS, R"({"muted": false})");
  std::vector<std::pair<fs::path, std::string>> before;
  for (const auto& e : fs::directory_iterator(dir.path())) before.emplace_back(e.path(), file_text(e.path()));

  HeldLock holder(dir.path());
  ASSERT_TRUE(holder.held());
  {
    ShortWait wait;
    EXPECT_EQ(add_score("NEW", {{"score", 90}}, dir.path()), std::nullopt);
    EXPECT_FALSE(save_player({.max_sector = 6}, dir.path()));
    EXPECT_FALSE(save_settings(Settings{.music = false}, dir.path()));
    EXPECT_FALSE(save_muted(true, dir.path()));
    // Reading never waits for it.
    EXPECT_EQ(top_scores(dir.path()).size(), 1u);
    EXPECT_EQ(load_player(dir.path()).max_sector, 4);
  }
  for (const auto& [p, text] : before) EXPECT_EQ(file_text(p), text) << p;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, before.size() + 1) << "only the lock file is new";

  // A copy that dies holding the lock does not keep it.
  holder.release();
  EXPECT_EQ(add_score("NEW", {{"score", 90}}, dir.path()), 0);
  EXPECT_TRUE(save_player({.max_sector = 6}, dir.path()));
  EXPECT_EQ(load_player(dir.path()).max_sector, 6);
}

TEST(FolderLock, TheHoldingProcessMayTakeItAgain) {
  TempDir dir;
  ShortWait wait;
  {
    std::lock_guard process(persistence_lock());
    FolderLock outer(dir.path());
    ASSERT_TRUE(outer.held());
    EXPECT_FALSE(free_for_others(dir.path()));
    EXPECT_TRUE(save_player({.max_sector = 2}, dir.path()));
    // The inner write let go of its share only.
    EXPECT_FALSE(free_for_others(dir.path()));
  }
  EXPECT_TRUE(free_for_others(dir.path()));
  EXPECT_EQ(load_player(dir.path()).max_sector, 2);
}
