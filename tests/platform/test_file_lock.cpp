// The advisory lock between processes, on a plain file only.
#include "platform/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.hpp"

using namespace vextaris::platform;
namespace fs = std::filesystem;

TEST(FileLock, OneHolderAtATimeAndOnlyOnAPlainFile) {
  TempDir dir;
  const fs::path lock = dir.path() / ".lock";
  // Starts true so that the check below proves the call wrote false.
  bool not_plain = true;
  // Each open is its own holder, as another process's would be.
  const LockHandle a = open_lock_file(lock, not_plain);
  ASSERT_NE(a, NO_LOCK);
  EXPECT_FALSE(not_plain);
  // A second open in the same process must find the lock busy, so the lock has to belong to the
  // open file and not to the process; classic fcntl record locks would let both handles take it.
  const LockHandle b = open_lock_file(lock, not_plain);
  ASSERT_NE(b, NO_LOCK);
  EXPECT_EQ(try_lock(a), TryLock::taken);
  EXPECT_EQ(try_lock(b), TryLock::busy);
  unlock(a);
  EXPECT_EQ(try_lock(b), TryLock::taken);
  unlock(b);
  close_lock(a);
  close_lock(b);

  // This link leads to a plain file and must still be refused.
  fs::create_symlink(lock, dir.path() / "link");
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  for (const char* name : {"link", "fifo"}) {
    // Reset on each pass, so that a true left by the case before cannot pass for this one's
    // answer.
    not_plain = false;
    EXPECT_EQ(open_lock_file(dir.path() / name, not_plain), NO_LOCK) << name;
    EXPECT_TRUE(not_plain) << name;
  }
  EXPECT_EQ(open_lock_file(dir.path() / "folder", not_plain), NO_LOCK);
  EXPECT_EQ(open_lock_file(dir.path() / "missing" / ".lock", not_plain), NO_LOCK);
  EXPECT_FALSE(not_plain) << "a missing folder is not something else under the name";
}
