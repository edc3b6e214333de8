// Files from outside the program are read only when they are plain files.
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "in_child.hpp"
#include "temp_dir.hpp"

using vextaris::platform::FileRead;
using vextaris::platform::Links;
using vextaris::platform::read_plain_file;
namespace fs = std::filesystem;

TEST(ReadPlainFile, ReadsPlainFilesAndLeavesEverythingElseUnopened) {
  TempDir dir;
  const fs::path d = dir.path();
  put_file(d / "plain", "hello");
  put_file(d / "big", std::string(101, 'x'));
  // Exactly the limit of 100 that is passed below, so it is still read whole; "big" with 101 is
  // one byte over.
  put_file(d / "exact", std::string(100, 'x'));
  // Sparse: gigabytes that cost nothing to make, and would cost seconds to read.
  put_file(d / "giant", "");
  // The cast comes before the shift because 2 << 30 is 2^31, one more than a 32-bit int can hold.
  fs::resize_file(d / "giant", std::uintmax_t{2} << 30);
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink(d / "plain", d / "link");
  fs::create_symlink(d / "fifo", d / "link_to_fifo");
  fs::create_directory(d / "folder");
  // Serves as the parent of "below": a path that runs through a plain file counts as missing, not
  // as special.
  put_file(d / "file", "x");
  struct Case {
    fs::path path;
    Links links;
    FileRead want;
    std::string text;
  } cases[] = {
      {d / "plain", Links::refuse, FileRead::read, "hello"},
      {d / "exact", Links::refuse, FileRead::read, std::string(100, 'x')},
      {d / "big", Links::refuse, FileRead::too_large, ""},
      {d / "giant", Links::follow, FileRead::too_large, ""},
      {d / "none", Links::refuse, FileRead::missing, ""},
      {d / "file" / "below", Links::refuse, FileRead::missing, ""},
      {d / "fifo", Links::refuse, FileRead::special, ""},
      {d / "fifo", Links::follow, FileRead::special, ""},
      {d / "link", Links::refuse, FileRead::special, ""},
      {d / "link", Links::follow, FileRead::read, "hello"},
      {d / "link_to_fifo", Links::follow, FileRead::special, ""},
      {d / "folder", Links::refuse, FileRead::special, ""},
      {"/dev/zero", Links::follow, FileRead::special, ""},
  };
  // In a child of its own: a FIFO or a device that was opened and read
  // would hang it or never end.
  const std::string complaint = run_in_child(
      [&]() -> std::string {
        // Failures travel back as text, since a gtest expectation that fails in a child process is
        // not recorded in the parent.
        std::string problems;
        for (const Case& c : cases) {
          // Filled beforehand, so a call that does not read the file must also empty the text; a
          // leftover "stale" counts as a mismatch.
          std::string out = "stale";
          const FileRead got = read_plain_file(c.path, 100, out, c.links);
          // The name alone does not tell the link mode: "fifo" and "link" each stand in the table
          // twice.
          if (got != c.want || out != c.text) problems += c.path.filename().string() + " ";
        }
        return problems;
      },
      20);
  EXPECT_EQ(complaint, "");
}

// The pieces of an atomic write: a new file that is never an old one, and a
// rename that replaces the target whole.
TEST(PrivateFiles, CreatedOnceOwnerOnlyAndReplacedWhole) {
  TempDir dir;
  const fs::path d = dir.path();
  // Starts true so that the check below shows the call cleared it.
  bool exists = true;
  const int fd = vextaris::platform::create_private_file(d / "new", exists);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(vextaris::platform::write_all(fd, "fresh"));
  // The result matters because a write error can surface as late as the close.
  EXPECT_TRUE(vextaris::platform::close_file(fd));
  struct stat st {};
  ASSERT_EQ(stat((d / "new").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_LT(vextaris::platform::create_private_file(d / "new", exists), 0);
  EXPECT_TRUE(exists) << "a file by that name is never opened again";
  // The flag tells the two failures apart: a name already taken gives true, a missing parent
  // folder gives false.
  EXPECT_LT(vextaris::platform::create_private_file(d / "missing" / "new", exists), 0);
  EXPECT_FALSE(exists);

  put_file(d / "target", "old");
  using vextaris::platform::Replace;
  EXPECT_EQ(vextaris::platform::replace_file(d / "new", d / "target"), Replace::done);
  EXPECT_EQ(file_text(d / "target"), "fresh");
  EXPECT_FALSE(fs::exists(d / "new"));
  // The first replace moved "new" away, so there is no source left to rename.
  EXPECT_EQ(vextaris::platform::replace_file(d / "new", d / "target"), Replace::failed);
}

TEST(PrivateFiles, UniqueFoldersAreNewAndTheOwnersAlone) {
  TempDir dir;
  const auto a = vextaris::platform::make_unique_folder((dir.path() / "run-").string());
  const auto b = vextaris::platform::make_unique_folder((dir.path() / "run-").string());
  // Both results are dereferenced below, so an empty one has to end the test here.
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // Six characters are added to the prefix, which makes 4 + 6 = 10 for "run-".
  EXPECT_EQ(a->filename().string().size(), std::string("run-").size() + 6);
  struct stat st {};
  ASSERT_EQ(stat(a->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Only the last folder of the path is made; a missing parent is a failure and gives an empty
  // result.
  EXPECT_FALSE(vextaris::platform::make_unique_folder((dir.path() / "missing" / "run-").string()));
}
