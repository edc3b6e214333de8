// A damaged record is kept aside before a save replaces it.
#include "storage/record_update.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// Counts newline characters, so a message is counted once its line has ended: "a\nb" gives 1.
std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// One kind of record with its damage and its way to save and read back. Holding the calls as
// functions lets one loop put four unrelated record types through the same steps.
struct Record {
  std::string_view file;
  std::string damaged;  // one byte off from what the game wrote
  std::function<bool(const Dir&)> save;
  std::function<bool(const Dir&)> saved;  // the save's value reads back
};

}  // namespace

TEST(RecordUpdate, EachDamagedRecordIsKeptAsideByTheNextSave) {
  // The damage differs by row: a wrong closing bracket, an array closed with a brace, a semicolon
  // for a colon, and a stray byte inside a word. Each saved value differs from the default, so
  // `saved` is false before the save and can turn true only through it.
  const Record records[] = {
      {PLAYER_FILE, "{\n  \"initials\": \"ANA\",\n  \"max_sector\": 7,\n  \"max_boss_sector\": 5\n]",
       [](const Dir& d) { return save_player({.initials = "BOB"}, d); },
       [](const Dir& d) { return load_player(d).initials == "BOB"; }},
      {SCORES_FILE, "{\"version\": 1, \"scores\": [{\"name\": \"ANA\", \"score\": 9000}}}",
       [](const Dir& d) {
         // The result is an optional place counted from 0, so first place would look like a
         // failure if the number itself were tested.
         return add_score("BOB", {{"score", 10}}, d).has_value();
       },
       [](const Dir& d) { return top_scores(d).size() == 1 && top_scores(d)[0].name == "BOB"; }},
      {SETTINGS_FILE, "{\"music\"; false, \"sensitivity\": 1.9}",
       [](const Dir& d) { return save_settings(Settings{.reduce_fx = true}, d); },
       [](const Dir& d) { return load_settings(d).reduce_fx; }},
      {AUDIO_PREFS, "{\"muted\": tru\xe5}", [](const Dir& d) { return save_muted(true, d); },
       [](const Dir& d) { return load_muted(d); }},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.file);
    // A new folder for each record, so the check that no copy exists yet starts from nothing.
    TempDir dir;
    const fs::path file = dir.path() / r.file;
    const fs::path copy = damaged_copy_path(file);
    put_file(file, r.damaged);
    // Read as the defaults, and reading alone changes nothing.
    EXPECT_FALSE(r.saved(dir.path()));
    EXPECT_EQ(file_text(file), r.damaged);
    EXPECT_FALSE(fs::exists(copy));

    // Capturing starts after the reads above, so the single line counted below belongs to the
    // save.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(r.save(dir.path()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file_text(copy), r.damaged);
    EXPECT_TRUE(r.saved(dir.path()));
    // One line for one damaged file. It has to give the full path of the record and at least the
    // file name of the copy, so the player can find both.
    EXPECT_EQ(lines(err), 1u) << err;
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find(copy.filename().string()), std::string::npos) << err;

    // A sound file is replaced quietly and the copy stays.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(r.save(dir.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(file_text(copy), r.damaged);
  }
}

// Each record has one copy path, so a second damaged file replaces the first copy. The save in
// between leaves a sound file, which is why the test has to damage it again.
TEST(RecordUpdate, OneCopyTheLatestAndNoneOfAnEmptyFile) {
  TempDir dir;
  const fs::path file = dir.path() / PLAYER_FILE;
  const fs::path copy = dir.path() / "player.damaged.json";
  EXPECT_EQ(damaged_copy_path(file), copy);
  put_file(file, "{\"max_sector\": 3");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(save_player({}, dir.path()));
  put_file(file, "{\"max_sector\": 4");
  ASSERT_TRUE(save_player({}, dir.path()));
  // One capture spans both saves, at one line for each damaged file.
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 2u);
  EXPECT_EQ(file_text(copy), "{\"max_sector\": 4");

  // Nothing in it to keep: the copy of something is not traded for it.
  put_file(file, "");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(save_player({.max_sector = 1}, dir.path()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(file_text(copy), "{\"max_sector\": 4");
  // Progress starts again from the empty file: 1 is stored, and the 4 in the copy is not merged
  // back in.
  EXPECT_EQ(load_player(dir.path()).max_sector, 1);
}

TEST(RecordUpdate, ARefusedSaveLeavesTheDamagedFileInPlace) {
  TempDir dir;
  const fs::path file = dir.path() / PLAYER_FILE;
  const std::string damaged = "{\"max_sector\": 7,";
  put_file(file, damaged);

  // A file size limit stands in for a full disk: the new text cannot be written.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write itself
    // fails and the save gets the chance to report it.
    signal(SIGXFSZ, SIG_IGN);
    // Eight bytes is less than the shortest player record. The limit holds for the whole process
    // and the hard value is lowered too, hence the fork: the parent's own writes stay unlimited.
    const rlimit limit{8, 8};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    // Exit code 0 means the save reported its failure, 1 that it claimed success, and 2 that the
    // limit could not be set. `_exit` ends the child without running the destructors and exit
    // handlers it inherited from the parent.
    _exit(save_player({.initials = "BOB"}, dir.path()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not report its failure";
  EXPECT_EQ(file_text(file), damaged);
  EXPECT_FALSE(fs::exists(damaged_copy_path(file)));

  // Where the copy cannot go, the file stays too.
  fs::create_directories(damaged_copy_path(file) / "x");
  // A folder with an entry in it now sits at the copy's path, and a file cannot be put in its
  // place. The save has to stop before it touches the record.
  EXPECT_FALSE(save_player({.initials = "BOB"}, dir.path()));
  EXPECT_EQ(file_text(file), damaged);

  // The exact list shows that neither refused save left a temporary file behind. It is sorted
  // because a directory is listed in no fixed order. Here player.damaged.json is the folder made
  // above.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".lock", "player.damaged.json", "player.json"}));
}

TEST(RecordUpdate, AnOversizedScoresFileIsDamaged) {
  TempDir dir;
  const fs::path file = dir.path() / SCORES_FILE;
  // Sound JSON: only its size makes it damaged.
  const std::string big =
      R"({"version": 1, "scores": [{"name": "ANA", "score": 900, "pad": ")" + std::string(2'000'000, 'x') + R"("}]})";
  put_file(file, big);
  EXPECT_TRUE(top_scores(dir.path()).empty());

  testing::internal::CaptureStderr();
  // First place, because ANA's 900 is not carried over from a table that counts as damaged;
  // otherwise 10 would rank second.
  EXPECT_EQ(add_score("BOB", {{"score", 10}}, dir.path()), 0);
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1u);
  EXPECT_EQ(file_text(dir.path() / "scores.damaged.json"), big);
  const auto table = top_scores(dir.path());
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].name, "BOB");

  // The largest file that is still read.
  const std::string head = R"({"version": 1, "scores": [{"name": "ANA", "score": 900, "pad": ")";
  const std::string tail = R"("}]})";
  // The padding fills what head and tail leave, so the file is exactly MAX_RECORD_BYTES long. The
  // limit is inclusive, and the unknown `pad` field does not cost the row its place.
  put_file(file, head + std::string(MAX_RECORD_BYTES - head.size() - tail.size(), 'x') + tail);
  ASSERT_EQ(fs::file_size(file), MAX_RECORD_BYTES);
  EXPECT_EQ(top_scores(dir.path()).size(), 1u);
}
