#include "storage/folder_lock.hpp"

#include "storage/data_dir.hpp"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "platform/file_lock.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;

namespace {

using platform::LockHandle;
using platform::NO_LOCK;
using platform::TryLock;

// Only a plain file is used as the lock; anything else is said once per
// folder (FolderLocks are made under persistence_lock()).
LockHandle open_lock_file(const fs::path& p) {
  bool not_plain = false;
  const LockHandle h = platform::open_lock_file(p, not_plain);
  if (not_plain) {
    static std::set<fs::path> told;
    try {
      if (told.insert(p).second)
        std::cerr << p.string() << " is not a plain file; saves go ahead without it" << std::endl;
    } catch (...) {
    }
  }
  return h;
}

struct Held {
  LockHandle handle = NO_LOCK;  // NO_LOCK where the system had no lock to give
  int depth = 0;                // how many FolderLocks of this process hold it
};

// Guarded by persistence_lock(), under which every FolderLock is made.
std::map<fs::path, Held>& held_locks() {
  static std::map<fs::path, Held> locks;
  return locks;
}

std::atomic<long long> wait_ms{FOLDER_LOCK_WAIT.count()};

constexpr auto POLL = std::chrono::milliseconds(10);

LockClock& lock_clock() {
  static LockClock clock;
  return clock;
}
std::chrono::steady_clock::time_point clock_now() {
  const LockClock& c = lock_clock();
  return c.now ? c.now() : std::chrono::steady_clock::now();
}
void clock_sleep(std::chrono::milliseconds d) {
  const LockClock& c = lock_clock();
  if (c.sleep_for)
    c.sleep_for(d);
  else
    std::this_thread::sleep_for(d);
}

}  // namespace

std::chrono::milliseconds folder_lock_wait() { return std::chrono::milliseconds(wait_ms.load()); }

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
  std::error_code ec;
  folder_ = fs::absolute(folder, ec).lexically_normal();
  if (ec) return;
  auto& locks = held_locks();
  if (const auto it = locks.find(folder_); it != locks.end()) {
    ++it->second.depth;
    held_ = true;
    return;
  }
  create_private_folders(folder_);
  // A lock file that cannot be opened leaves the write to find out for
  // itself whether the folder can be written.
  LockHandle h = open_lock_file(folder_ / LOCK_FILE);
  if (h != NO_LOCK) {
    const auto deadline = clock_now() + wait;
    for (;;) {
      const TryLock t = platform::try_lock(h);
      if (t == TryLock::taken) break;
      if (t == TryLock::unsupported) {
        platform::close_lock(h);
        h = NO_LOCK;
        break;
      }
      const auto now = clock_now();
      if (now >= deadline) {
        platform::close_lock(h);
        return;
      }
      clock_sleep(
          std::min<std::chrono::milliseconds>(POLL, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
  }
  try {
    locks[folder_] = Held{h, 1};
  } catch (...) {
    if (h != NO_LOCK) platform::unlock(h), platform::close_lock(h);
    return;
  }
  held_ = true;
}

FolderLock::~FolderLock() {
  if (!held_) return;
  auto& locks = held_locks();
  const auto it = locks.find(folder_);
  if (it == locks.end() || --it->second.depth > 0) return;
  if (it->second.handle != NO_LOCK) {
    platform::unlock(it->second.handle);
    platform::close_lock(it->second.handle);
  }
  locks.erase(it);
}

void set_folder_lock_wait(std::chrono::milliseconds wait) { wait_ms = wait.count(); }

void set_folder_lock_clock(LockClock clock) { lock_clock() = std::move(clock); }

}  // namespace vextaris::storage
