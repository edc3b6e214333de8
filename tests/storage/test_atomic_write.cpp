/*
 * Checks the JSON writer by reading back what it put on disk, with each test working in its own
 * temporary folder. Successful writes are compared as exact text and as parsed values. Refused or
 * failed writes must return false and leave what stood at the target in place, and a search for
 * leftover temporaries follows them. The last test covers the persistence lock by itself, without
 * any files.
 */
#include "storage/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "storage/json_read.hpp"
#include "temp_dir.hpp"
#include "unprivileged.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// Everything in dir whose name marks it as a temporary file.
std::vector<fs::path> temp_files(const fs::path& dir) {
  std::vector<fs::path> out;
  // Recursive, so a leftover inside a subfolder such as ro is found as well as one at the top.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind(".tmp-", 0) == 0) out.push_back(e.path());
  return out;
}

// One of the cases is null, so a failed read has to yield something that equals none of them.
const json FALLBACK = {{"fallback", true}};

}  // namespace

TEST(WriteJson, ExactTextForm) {
  struct Case {
    json value;
    const char* want;
  } cases[] = {
      {json::object(), "{}"},
      {json::array(), "[]"},
      {nullptr, "null"},
      {{{"b", 1}, {"a", json::array({true, false, nullptr})}, {"c", json::object()}},
       "{\n  \"a\": [\n    true,\n    false,\n    null\n  ],\n  \"b\": 1,\n  \"c\": {}\n}"},
      {json::array({1, -7, 1.0, 0.5, 1.15, -0.0, 1e300, 5e-324, 123456789.0}),
       "[\n  1,\n  -7,\n  1.0,\n  0.5,\n  1.15,\n  -0.0,\n  1e+300,\n  5e-324,\n  123456789.0\n]"},
      {"ñ😀\"\\\n\x01\x7f/", "\"\\u00f1\\ud83d\\ude00\\\"\\\\\\n\\u0001\\u007f/\""},
      // Keys in code point order, which is not the order of UTF-16 units.
      {{{"\xef\xbd\x81", 1}, {"\xf0\x9f\x98\x80", 2}, {"z", 3}},
       "{\n  \"z\": 3,\n  \"\\uff41\": 1,\n  \"\\ud83d\\ude00\": 2\n}"},
  };
  TempDir dir;
  const fs::path p = dir.path() / "f.json";
  for (const auto& c : cases) {
    ASSERT_TRUE(write_json_atomic(p, c.value)) << c.want;
    EXPECT_EQ(file_text(p), c.want);
    // Comparing values alone would be too weak: json treats 1 and 1.0, or 0.0 and -0.0, as equal.
    // Only the text check above tells them apart.
    EXPECT_EQ(read_json(p, FALLBACK), c.value) << c.want;
  }
}

TEST(WriteJson, ValuesWithoutATextFormAreRefused) {
  TempDir dir;
  const fs::path p = dir.path() / "f.json";
  // Gives every refused write below an older file that it must leave intact.
  ASSERT_TRUE(write_json_atomic(p, {{"keep", 1}}));
  // In turn: not a number, an infinity nested in an array, a string that is not valid UTF-8, and
  // binary data.
  for (const json& bad : {json(std::nan("")), json::array({1, std::numeric_limits<double>::infinity()}),
                          json{{"k", "\xff"}}, json::binary({1, 2})}) {
    EXPECT_FALSE(write_json_atomic(p, bad)) << bad.dump();
    EXPECT_EQ(read_json(p), json({{"keep", 1}}));
  }
  EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST(WriteJson, CreatesTheFolderAndAnOwnerOnlyFile) {
  TempDir dir;
  const fs::path p = dir.path() / "a" / "b" / "f.json";
  ASSERT_TRUE(write_json_atomic(p, {{"x", 1}}));
  EXPECT_EQ(read_json(p), json({{"x", 1}}));
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(write_json_atomic(p, {{"x", 2}}));  // over an existing file
  EXPECT_EQ(read_json(p), json({{"x", 2}}));
  // Exactly one entry means the two writes left nothing beside f.json.
  EXPECT_EQ(std::distance(fs::directory_iterator(p.parent_path()), fs::directory_iterator()), 1);

  // Relative to the working folder.
  const fs::path here = fs::current_path();
  // The working folder belongs to the whole process, so it is put back straight after the write,
  // which is checked with EXPECT so that a failure cannot skip that step.
  fs::current_path(dir.path());
  EXPECT_TRUE(write_json_atomic("rel/f.json", 3));
  fs::current_path(here);
  EXPECT_EQ(read_json(dir.path() / "rel" / "f.json"), 3);
}

TEST(WriteJson, FailuresLeaveNoTemporaryFile) {
  TempDir dir;
  put_file(dir.path() / "plain", "x");
  // Its folder cannot be created: a file stands where a folder should be.
  EXPECT_FALSE(write_json_atomic(dir.path() / "plain" / "sub" / "f.json", 1));
  // The rename fails: a folder stands where the file should be.
  fs::create_directory(dir.path() / "taken.json");
  EXPECT_FALSE(write_json_atomic(dir.path() / "taken.json", 1));
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken.json"));
  // The temporary file cannot be created in a read-only folder.
  const fs::path ro = dir.path() / "ro";
  fs::create_directory(ro);
  put_file(ro / "f.json", "1");
  // Permission bits do not stop root, so this part needs an ordinary user. An empty string means
  // success; any other text names what went wrong.
  EXPECT_EQ(run_unprivileged(dir.path(),
                             [&]() -> std::string {
                               // Read and execute still allow listing and entering the folder, but
                               // creating a name in it needs write.
                               fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
                               if (write_json_atomic(ro / "f.json", 2)) return "wrote into a read-only folder";
                               fs::permissions(ro, fs::perms::owner_all);
                               return read_json(ro / "f.json") == 1 ? "" : "the old file changed";
                             }),
            "");
  EXPECT_TRUE(temp_files(dir.path()).empty());
}

TEST(PersistenceLock, IsReentrantAndShared) {
  std::unique_lock outer(persistence_lock());
  // The owner may take it again; another thread may not.
  ASSERT_TRUE(persistence_lock().try_lock());
  persistence_lock().unlock();
  // Starts as true so that the test passes only if the thread really ran and was refused.
  bool other_got_it = true;
  std::thread([&] {
    other_got_it = persistence_lock().try_lock();
    // A mutex must be released by the thread that took it, so this cannot wait until after the
    // join.
    if (other_got_it) persistence_lock().unlock();
  }).join();
  EXPECT_FALSE(other_got_it);
}
