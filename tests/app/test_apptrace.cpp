// A recorded session replayed through the real App without a window: the
// title, the prologue skipped, a run flown with keys and the mouse, a pause,
// the last life lost, the record saved under "ZOL" and back to the title.
// Every field the panels read, tick by tick, must come out as recorded.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(AppTrace, ARecordedSessionReplaysByteForByte) {
  TempDir data;
  const std::string dir = std::string(VEXTARIS_SOURCE_DIR) + "/tests/app/apptrace/";
  const std::string cmd = "VEXTARIS_DATA_DIR='" + data.path().string() + "' '" + VEXTARIS_BUILD_DIR +
                          "/apptrace' --seed 5 --ticks 490 --script '" + dir + "run.jsonl'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  const std::string want = read_file(dir + "run_expected.jsonl");
  ASSERT_FALSE(want.empty());
  if (out == want) return;
  // Name the first tick that differs rather than dumping both.
  std::istringstream a(out), b(want);
  std::string la, lb;
  for (int line = 0; std::getline(b, lb); ++line) {
    if (!std::getline(a, la) || la != lb) FAIL() << "tick " << line << " differs:\n  got  " << la << "\n  want " << lb;
  }
  FAIL() << "the replay printed more lines than recorded";
}
