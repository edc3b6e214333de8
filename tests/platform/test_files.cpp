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
  put_file(d / "exact", std::string(100, 'x'));
  // Sparse: gigabytes that cost nothing to make, and would cost seconds to read.
  put_file(d / "giant", "");
  fs::resize_file(d / "giant", std::uintmax_t{2} << 30);
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink(d / "plain", d / "link");
  fs::create_symlink(d / "fifo", d / "link_to_fifo");
  fs::create_directory(d / "folder");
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
        std::string problems;
        for (const Case& c : cases) {
          std::string out = "stale";
          const FileRead got = read_plain_file(c.path, 100, out, c.links);
          if (got != c.want || out != c.text) problems += c.path.filename().string() + " ";
        }
        return problems;
      },
      20);
  EXPECT_EQ(complaint, "");
}
