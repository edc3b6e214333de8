#include "storage/folder_lock.hpp"

#include "storage/data_dir.hpp"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vextaris::storage {

namespace fs = std::filesystem;

namespace {

enum class Try { taken, busy, unsupported };

#if defined(_WIN32)

using Handle = HANDLE;
const Handle NO_HANDLE = INVALID_HANDLE_VALUE;

Handle open_lock_file(const fs::path& p) {
  // Shared for every kind of access: only the lock below excludes anyone. A
  // link is opened as itself, never followed.
  const Handle h =
      CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (GetFileType(h) != FILE_TYPE_DISK || (GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}
Try try_lock(Handle h) {
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return Try::taken;
  return GetLastError() == ERROR_LOCK_VIOLATION ? Try::busy : Try::unsupported;
}
void unlock(Handle h) {
  OVERLAPPED at{};
  (void)UnlockFileEx(h, 0, 1, 0, &at);
}
void close_handle(Handle h) { (void)CloseHandle(h); }

#else

using Handle = int;
constexpr Handle NO_HANDLE = -1;

// A link is not followed (it could make the game create a file anywhere),
// and only a plain file is kept: O_NONBLOCK keeps a FIFO from holding the
// open for ever.
Handle open_lock_file(const fs::path& p) {
  int fd;
  do fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  struct stat st {};
  const bool plain = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (plain) return fd;
  if (fd >= 0 || errno == ELOOP) {
    if (fd >= 0) ::close(fd);
    // Once per folder; FolderLocks are made under persistence_lock().
    static std::set<fs::path> told;
    try {
      if (told.insert(p).second)
        std::cerr << p.string() << " is not a plain file; saves go ahead without it" << std::endl;
    } catch (...) {
    }
  }
  return -1;
}
Try try_lock(Handle fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Try::taken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Try::busy : Try::unsupported;
  }
}
// Explicit, so a forked child that inherited the descriptor cannot keep it.
void unlock(Handle fd) { (void)::flock(fd, LOCK_UN); }
void close_handle(Handle fd) { (void)::close(fd); }

#endif

struct Held {
  Handle handle = NO_HANDLE;  // NO_HANDLE where the system had no lock to give
  int depth = 0;              // how many FolderLocks of this process hold it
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
  Handle h = open_lock_file(folder_ / LOCK_FILE);
  if (h != NO_HANDLE) {
    const auto deadline = clock_now() + wait;
    for (;;) {
      const Try t = try_lock(h);
      if (t == Try::taken) break;
      if (t == Try::unsupported) {
        close_handle(h);
        h = NO_HANDLE;
        break;
      }
      const auto now = clock_now();
      if (now >= deadline) {
        close_handle(h);
        return;
      }
      clock_sleep(
          std::min<std::chrono::milliseconds>(POLL, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
  }
  try {
    locks[folder_] = Held{h, 1};
  } catch (...) {
    if (h != NO_HANDLE) unlock(h), close_handle(h);
    return;
  }
  held_ = true;
}

FolderLock::~FolderLock() {
  if (!held_) return;
  auto& locks = held_locks();
  const auto it = locks.find(folder_);
  if (it == locks.end() || --it->second.depth > 0) return;
  if (it->second.handle != NO_HANDLE) {
    unlock(it->second.handle);
    close_handle(it->second.handle);
  }
  locks.erase(it);
}

void set_folder_lock_wait(std::chrono::milliseconds wait) { wait_ms = wait.count(); }

void set_folder_lock_clock(LockClock clock) { lock_clock() = std::move(clock); }

}  // namespace vextaris::storage
