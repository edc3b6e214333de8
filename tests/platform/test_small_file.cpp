/*
 * Checks read_small_file against one table of names in a temporary folder: sizes around the limit,
 * a sparse giant, a FIFO, a link, a folder and paths that lead nowhere. The files are made first,
 * then each table row reads one name with its link mode and compares status and text. Text is
 * expected only with the status read; with every other status it has to come back empty.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/small_file.hpp"
#include "temp_dir.hpp"

using namespace vextaris::platform;
namespace fs = std::filesystem;

TEST(SmallFile, ReadsOnlyPlainFilesUpToTheLimit) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  constexpr std::size_t MAX = 1000;
  put_file(dir / "small", "abc\n");
  put_file(dir / "at_limit", std::string(MAX, 'x'));
  put_file(dir / "over_limit", std::string(MAX + 1, 'x'));
  // Sparse: gigabytes that cost nothing to make, and would cost seconds to read.
  put_file(dir / "giant", "");
  fs::resize_file(dir / "giant", std::uintmax_t{2} << 30);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "small", dir / "link");
  fs::create_directory(dir / "folder");

  struct Case {
    const char* name;
    Links links;
    SmallFileStatus want;
    std::string text;
  } cases[] = {
      {"small", Links::refuse, SmallFileStatus::read, "abc\n"},
      {"at_limit", Links::refuse, SmallFileStatus::read, std::string(MAX, 'x')},
      {"over_limit", Links::refuse, SmallFileStatus::too_large, ""},
      {"giant", Links::follow, SmallFileStatus::too_large, ""},
      // Without O_NONBLOCK and a look first, opening a FIFO waits for a writer.
      {"fifo", Links::follow, SmallFileStatus::not_plain, ""},
      {"link", Links::refuse, SmallFileStatus::not_plain, ""},
      {"link", Links::follow, SmallFileStatus::read, "abc\n"},
      {"folder", Links::follow, SmallFileStatus::not_plain, ""},
      {"missing", Links::follow, SmallFileStatus::missing, ""},
      {"small/below_a_file", Links::follow, SmallFileStatus::missing, ""},
  };
  for (const Case& c : cases) {
    // "link" stands in the table twice, so the trace adds the link mode to tell the two runs
    // apart.
    SCOPED_TRACE(std::string(c.name) + (c.links == Links::follow ? " following links" : ""));
    const SmallFile f = read_small_file(dir / c.name, MAX, c.links);
    EXPECT_EQ(f.status, c.want);
    EXPECT_EQ(f.text, c.text);
  }
}
