// What sits under a record's name is not always a file: a FIFO would hold a
// plain open for ever, a link may point anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "in_child.hpp"
#include "storage/folder_lock.hpp"
#include "storage/record_update.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// The four loaders, each of which must give its default.
std::string all_read_as_defaults(const fs::path& dir) {
  // The first mismatch is returned as text and an empty string means that all four held, so the
  // result can travel back from a child process.
  if (!(load_settings(dir).music && !load_settings(dir).reduce_fx)) return "settings not the defaults";
  if (!top_scores(dir).empty()) return "scores not empty";
  if (!(load_player(dir) == Player{})) return "player not the defaults";
  if (load_muted(dir)) return "muted";
  return "";
}

// One kind of thing to put under a record's name. make builds it at the given path and returns
// whether that worked; outside lies in a second folder and may go unused. type is what the path
// itself must still be after the loaders have run.
struct Special {
  const char* name;
  std::function<bool(const fs::path& at, const fs::path& outside)> make;
  fs::file_type type;
};

}  // namespace

TEST(SpecialFiles, ARecordThatIsNoPlainFileReadsAsDamagedStaysInPlaceAndASaveReplacesIt) {
  const Special kinds[] = {
      {"fifo", [](const fs::path& at, const fs::path&) { return mkfifo(at.c_str(), 0600) == 0; }, fs::file_type::fifo},
      // A link to a record elsewhere: never followed, so never read or written through.
      {"link",
       [](const fs::path& at, const fs::path& outside) {
         // Each value differs from its default: sector 7, muted, music off and one score.
         // Whichever record the link stands for, following it would show in the loaders' results.
         put_file(outside,
                  R"({"max_sector": 7, "muted": true, "music": false, "scores": [{"name": "X", "score": 5}]})");
         return symlink(outside.c_str(), at.c_str()) == 0;
       },
       fs::file_type::symlink},
  };
  for (const Special& kind : kinds) {
    for (std::string_view file : {SETTINGS_FILE, SCORES_FILE, PLAYER_FILE, AUDIO_PREFS}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::string(file));
      TempDir dir, elsewhere;
      const fs::path at = dir.path() / file, outside = elsewhere.path() / "real.json";
      // An assertion, because the checks below mean nothing if the special file was never made.
      ASSERT_TRUE(kind.make(at, outside));
      // In the FIFO rounds nothing is made at outside, so this is empty and the last check expects
      // it to stay empty.
      const std::string outside_text = file_text(outside);

      // The loaders run in a child process, so an open that blocks on the FIFO does not block the
      // test program itself.
      EXPECT_EQ(run_in_child([&] { return all_read_as_defaults(dir.path()); }, 20), "");
      EXPECT_EQ(fs::symlink_status(at).type(), kind.type) << "reading moved it";
      EXPECT_FALSE(fs::exists(damaged_copy_path(at)));

      const std::string saved = run_in_child(
          [&]() -> std::string {
            // All four records are saved in every round, so one of these calls always meets the
            // special file. The chain stops at the first failure.
            const bool ok = save_settings(Settings{.music = false}, dir.path()) &&
                            add_score("ANA", {{"score", 10}}, dir.path()).has_value() &&
                            save_player({.max_sector = 2}, dir.path()) && save_muted(false, dir.path());
            if (!ok) return "a save failed";
            return load_player(dir.path()).max_sector == 2 ? "" : "the saved player does not read back";
          },
          20);
      EXPECT_EQ(saved, "");
      // symlink_status looks at the path itself. Plain status would follow a link left in place
      // and report its target, a regular file.
      EXPECT_EQ(fs::symlink_status(at).type(), fs::file_type::regular) << "the save did not take its place";
      EXPECT_FALSE(fs::exists(damaged_copy_path(at))) << "nothing in it was worth keeping";
      EXPECT_EQ(file_text(outside), outside_text) << "written through the link";
    }
  }
}

TEST(SpecialFiles, ALockFileThatIsALinkIsNeverFollowed) {
  TempDir dir, elsewhere;
  const fs::path target = elsewhere.path() / "made-by-the-game";
  // The link dangles: its target does not exist yet, so an open that creates files would make it
  // there if it followed the link.
  ASSERT_EQ(symlink(target.c_str(), (dir.path() / LOCK_FILE).c_str()), 0);
  testing::internal::CaptureStderr();
  // Without a lock to take the saves go ahead, as where the system has none.
  EXPECT_TRUE(save_settings(Settings{.music = false}, dir.path()));
  // The second save is there for the count below: two saves without a lock must leave one line on
  // stderr, not two.
  EXPECT_TRUE(save_player({.max_sector = 3}, dir.path()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link was followed and its target made";
  EXPECT_EQ(fs::symlink_status(dir.path() / LOCK_FILE).type(), fs::file_type::symlink);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Music is on by default, so reading it as off shows that the save really reached the folder.
  EXPECT_FALSE(load_settings(dir.path()).music);
}
