/*
 * Checks which replay names are accepted, why a replay file fails to load, and how recordings live
 * and die with the score rows that name them. A recorded run goes in through one call that deals
 * with both the replay file and the score table, and the tests then look at the folder and the
 * table separately. A recording stays while its row is in the table and goes when the row is
 * pushed out. Files that no row has named, and recordings named by a damaged table, have to stay.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "storage/records.hpp"
#include "storage/replays.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::storage;
namespace fs = std::filesystem;

TEST(ReplayNames, OnlyPlainNamesOfTheFolderPass) {
  struct Case {
    // The name with a zero byte is built with its length, 7, because a plain literal would end at
    // the zero and test just "a". Passing names use lower-case letters, digits, "-" and "_" before
    // ".vxr", with at least one character there; slashes and backslashes are refused.
    std::string_view name;
    bool ok;
  } cases[] = {
      {"last.vxr", true},      {"20261221-190501-3f2a.vxr", true},
      {"a_b.vxr", true},       {".vxr", false},
      {"last", false},         {"../scores.vxr", false},
      {"sub/last.vxr", false}, {"/tmp/x.vxr", false},
      {"LAST.vxr", false},     {"last.vxr.tmp", false},
      {"a\\b.vxr", false},     {std::string_view("a\0b.vxr", 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(replay_name_ok(c.name), c.ok) << c.name;
  // REPLAY_NAME_MAX counts the four characters of ".vxr": MAX - 4 letters plus the ending just
  // fit, and one letter more does not.
  EXPECT_TRUE(replay_name_ok(std::string(REPLAY_NAME_MAX - 4, 'a') + ".vxr"));
  EXPECT_FALSE(replay_name_ok(std::string(REPLAY_NAME_MAX - 3, 'a') + ".vxr"));
}

TEST(ReplayNames, AScoreRowKeepsAPlainReplayNameAndDropsAnyOther) {
  json row = {{"name", "ABC"}, {"score", 100}, {"replay", "run-1.vxr"}};
  ASSERT_TRUE(clean_entry(row));
  EXPECT_EQ(clean_entry(row)->replay, "run-1.vxr");
  EXPECT_EQ(to_json(*clean_entry(row))["replay"], "run-1.vxr");
  // A name that looks like a path is emptied but the row survives, since a score is worth keeping
  // without its replay. to_json then leaves the key out instead of writing empty text.
  row["replay"] = "../../.ssh/id_rsa";
  EXPECT_EQ(clean_entry(row)->replay, "");
  EXPECT_FALSE(to_json(*clean_entry(row)).contains("replay"));
  row["replay"] = 7;
  EXPECT_EQ(clean_entry(row)->replay, "");
}

TEST(ReplayFiles, ReadsWhatWasWrittenAndNamesWhyAFileCannotBeWatched) {
  TempDir dir;
  fs::create_directories(replays_folder(dir.path()));
  core::Replay r;
  r.seed = 77;
  r = core::autopilot_replay(r, 120);
  const std::vector<std::uint8_t> bytes = core::write_replay(r);
  auto put = [&](std::string_view name, std::string_view data) {
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before a load reads it. Binary mode keeps the bytes as given.
    std::ofstream(replays_folder(dir.path()) / std::string(name), std::ios::binary) << data;
  };
  put("good.vxr", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  put("half.vxr", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2));
  // One byte over the limit, and not a replay either. The answer expected below is too_big, so
  // size takes precedence over content.
  put("big.vxr", std::string(core::REPLAY_MAX_BYTES + 1, 'x'));
  fs::create_directories(replays_folder(dir.path()) / "dir.vxr");

  const core::ReplayRead good = load_replay("good.vxr", dir.path());
  ASSERT_TRUE(good.replay);
  // The result claimed in the recording has to survive the way to disk and back unchanged.
  EXPECT_EQ(good.replay->claimed, r.claimed);
  EXPECT_EQ(load_replay("half.vxr", dir.path()).error, core::ReplayError::truncated);
  EXPECT_EQ(load_replay("big.vxr", dir.path()).error, core::ReplayError::too_big);
  EXPECT_EQ(load_replay("dir.vxr", dir.path()).error, core::ReplayError::missing);
  EXPECT_EQ(load_replay("gone.vxr", dir.path()).error, core::ReplayError::missing);
  // good.vxr loads by its plain name, but a name that contains a path gets the same answer as a
  // file that does not exist.
  EXPECT_EQ(load_replay("../replays/good.vxr", dir.path()).error, core::ReplayError::missing);
  EXPECT_EQ(core::replay_error_text(core::ReplayError::missing), "REPETICION NO ENCONTRADA");
}

namespace {

// A recorded run of that score, saved as the game saves one, under a name
// of the game's giving.
struct Saved {
  std::string file;
  // Empty when the run got no place. That is separate from `result`: a score too low for the table
  // still counts as saved.
  std::optional<int> rank;
  SaveResult result;
};
Saved save_recorded(const fs::path& dir, double score, const std::vector<std::uint8_t>& bytes) {
  // The name is chosen before the save, so a test can look for the file even when the run got no
  // place. The result starts as failed until the call below replaces it.
  Saved s{new_replay_name(), std::nullopt, SaveResult::failed};
  const json run = {{"score", score}, {"wave", 2}, {"duration_s", 30}, {"difficulty", "NORMAL"}};
  s.result = _add_recorded_score("ABC", run, s.file, bytes, dir, std::chrono::milliseconds(0), s.rank);
  return s;
}

// Every saved run can share these bytes, because the tests tell recordings apart by file name.
std::vector<std::uint8_t> some_recording() {
  core::Replay r;
  r.seed = 5;
  return core::write_replay(core::autopilot_replay(r, 30));
}

bool kept(const fs::path& dir, const std::string& name) { return fs::exists(replays_folder(dir) / name); }

}  // namespace

TEST(RecordedScores, EachRowKeepsItsFileAndARowPushedOutLosesIt) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = some_recording();
  ASSERT_EQ(_save_replay(LAST_REPLAY, bytes, dir.path(), std::chrono::milliseconds(0)), SaveResult::saved);
  // Files the game did not name are not the game's to remove.
  put_file(replays_folder(dir.path()) / "Mine.vxr", "x");
  put_file(replays_folder(dir.path()) / "notes.txt", "x");

  std::vector<Saved> rows;
  // Scores rise by 10 from 100, so each run goes straight to first place. The earliest,
  // rows.front(), ends up lowest and is the next to be pushed out.
  for (int i = 0; i < MAX_LOCAL_SCORES; ++i) rows.push_back(save_recorded(dir.path(), 100 + 10 * i, bytes));
  for (const Saved& s : rows) {
    ASSERT_EQ(s.result, SaveResult::saved);
    EXPECT_TRUE(kept(dir.path(), s.file)) << s.file;
    // Masked to the permission bits and compared exactly: the owner may read and write, and group
    // and others get nothing.
    EXPECT_EQ((fs::status(replays_folder(dir.path()) / s.file).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
  }
  const std::vector<ScoreEntry> table = top_scores(dir.path());
  ASSERT_EQ(table.size(), std::size_t(MAX_LOCAL_SCORES));
  EXPECT_EQ(table.front().replay, rows.back().file);
  const core::ReplayRead back = load_replay(table.front().replay, dir.path());
  ASSERT_TRUE(back.replay);

  // Too low for the table: saved as far as the player is concerned, no file left.
  const Saved low = save_recorded(dir.path(), 50, bytes);
  EXPECT_EQ(low.result, SaveResult::saved);
  EXPECT_FALSE(low.rank);
  EXPECT_FALSE(kept(dir.path(), low.file));

  // A new best pushes the lowest row out, and its file goes with it.
  const Saved best = save_recorded(dir.path(), 1000, bytes);
  EXPECT_EQ(best.rank, 0);
  EXPECT_TRUE(kept(dir.path(), best.file));
  EXPECT_FALSE(kept(dir.path(), rows.front().file));
  // Starts at 1 because row 0 is the one pushed out; a single new row may cost a single file.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(kept(dir.path(), rows[i].file)) << i;
  // last.vxr has a valid replay name but no row names it, Mine.vxr has a capital letter and
  // notes.txt another ending. Clearing away by "not in the table" alone would delete all three.
  for (const char* other : {"last.vxr", "Mine.vxr", "notes.txt"}) EXPECT_TRUE(kept(dir.path(), other)) << other;
}

TEST(RecordedScores, ADamagedTableLosesNoRecording) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = some_recording();
  const Saved first = save_recorded(dir.path(), 300, bytes);
  const Saved second = save_recorded(dir.path(), 200, bytes);
  ASSERT_TRUE(kept(dir.path(), first.file) && kept(dir.path(), second.file));
  // Cut off mid-row: the table cannot be read, yet it names both files.
  const std::string text = file_text(dir.path() / SCORES_FILE);
  // Dropping the last three characters takes away the closing brace but leaves both file names in
  // the text.
  put_file(dir.path() / SCORES_FILE, text.substr(0, text.size() - 3));

  const Saved next = save_recorded(dir.path(), 100, bytes);
  EXPECT_EQ(next.result, SaveResult::saved);
  EXPECT_TRUE(fs::exists(dir.path() / "scores.damaged.json"));
  // The new table starts empty, so 100 stands alone in it, though 300 and 200 were higher before
  // the damage.
  ASSERT_EQ(top_scores(dir.path()).size(), 1u);
  EXPECT_EQ(top_scores(dir.path()).front().replay, next.file);
  // The damaged copy still names the older two: they stay for whoever mends it.
  for (const Saved* s : {&first, &second, &next}) EXPECT_TRUE(kept(dir.path(), s->file)) << s->file;
  // Saving goes on as usual after the damage: 90 takes the place below 100 and its recording is
  // kept.
  EXPECT_TRUE(kept(dir.path(), save_recorded(dir.path(), 90, bytes).file));
}
