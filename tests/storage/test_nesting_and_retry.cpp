// How deep a file may nest before it counts as damaged, and how a write
// waits out a target that someone holds open for a moment.
#include <fcntl.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/atomic_write.hpp"
#include "storage/json_read.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// Failures the coming renames into one folder report before the real rename
// runs, and how many renames into it were tried.
std::atomic<int> rename_failures{0};
std::atomic<int> rename_errno{0};
std::atomic<int> rename_calls{0};
std::string rename_folder;  // set before the counters are armed

bool into_watched_folder(const char* to) {
  return !rename_folder.empty() && std::string(to).rfind(rename_folder, 0) == 0;
}

}  // namespace

// Every rename of this test program passes here: the program's own symbol
// comes before the C library's. Renames elsewhere are left alone.
extern "C" int rename(const char* from, const char* to) noexcept {
  if (into_watched_folder(to)) {
    ++rename_calls;
    if (rename_failures > 0) {
      --rename_failures;
      errno = rename_errno;
      return -1;
    }
  }
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

const json FALLBACK = {{"fallback", true}};

// n levels of nesting, level i a map ("{\"k\":") when kinds[i % size] is
// '{' and a list otherwise; the innermost level is empty.
std::string nested(int n, std::string_view kinds) {
  std::string open, close;
  for (int i = 0; i < n; ++i) {
    const bool map = kinds[static_cast<std::size_t>(i) % kinds.size()] == '{';
    const bool inner = i == n - 1;
    open += map ? (inner ? "{" : "{\"k\":") : "[";
    close.insert(close.begin(), map ? '}' : ']');
  }
  return open + close;
}

// The levels of a value read back along its only branch.
int depth_of(const json& v) {
  int d = 0;
  for (const json* p = &v; p->is_structured(); p = p->is_object() ? &(*p)["k"] : &(*p)[0]) {
    ++d;
    if (p->empty()) break;
  }
  return d;
}

}  // namespace

TEST(JsonNesting, MapsAndMixedNestingHoldToTheSameLimit) {
  TempDir dir;
  const fs::path p = dir.path() / "f.json";
  for (std::string_view kinds : {"{", "[", "{[", "[{", "{{["}) {
    SCOPED_TRACE(std::string(kinds));
    put_file(p, nested(MAX_JSON_DEPTH, kinds));
    const json at_limit = read_json(p, FALLBACK);
    EXPECT_NE(at_limit, FALLBACK);
    EXPECT_EQ(depth_of(at_limit), MAX_JSON_DEPTH);
    put_file(p, nested(MAX_JSON_DEPTH + 1, kinds));
    EXPECT_EQ(read_json(p, FALLBACK), FALLBACK);
  }
}

TEST(JsonNesting, DepthIsTheLongestBranchNotTheCount) {
  // Many maps side by side, each holding a branch one level short of the
  // limit: every level is counted once, siblings do not add up.
  std::string text = "[";
  for (int i = 0; i < 3; ++i) text += (i ? "," : "") + nested(MAX_JSON_DEPTH - 1, "{[");
  text += "]";
  const auto v = parse_json(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->size(), 3u);
  // A deep branch after a shallow one at the same level still counts.
  EXPECT_FALSE(parse_json("{\"a\":{},\"b\":" + nested(MAX_JSON_DEPTH, "{") + "}"));
}

class RenameRetry : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path target = dir.path() / "scores.json";
  void SetUp() override {
    put_file(target, "1");
    rename_folder = dir.path().string() + "/";
  }
  void TearDown() override {
    rename_failures = 0;
    rename_folder.clear();
  }
  std::vector<fs::path> leftovers() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".tmp-", 0) == 0) out.push_back(e.path());
    return out;
  }
};

TEST_F(RenameRetry, AccessDeniedIsTriedFourTimesOtherErrorsOnce) {
  struct Case {
    int failures;
    int error;
    bool written;
    int calls;
  } cases[] = {
      {0, 0, true, 1},      {3, EACCES, true, 4},   // held open three times, free at the fourth try
      {3, EPERM, true, 4},  {4, EACCES, false, 4},  // the fourth failure is final
      {9, EPERM, false, 4}, {1, EXDEV, false, 1},   // not a matter of waiting
      {1, EIO, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failures << " failures, errno " << c.error);
    put_file(target, "1");
    rename_calls = 0;
    rename_errno = c.error;
    rename_failures = c.failures;
    EXPECT_EQ(write_json_atomic(target, 2), c.written);
    EXPECT_EQ(rename_calls, c.calls);
    EXPECT_EQ(read_json(target), c.written ? 2 : 1);  // a failed write keeps the old file
    EXPECT_TRUE(leftovers().empty());
    rename_failures = 0;
  }
}
