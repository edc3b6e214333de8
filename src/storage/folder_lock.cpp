#include "storage/folder_lock.hpp"

#include "storage/data_dir.hpp"

#include <atomic>
#include <map>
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
  // Shared for every kind of access: only the lock below excludes anyone.
  return CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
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

Handle open_lock_file(const fs::path& p) {
  int fd;
  do fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return fd;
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

}  // namespace

FolderLock::FolderLock(const fs::path& folder) {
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms.load());
    for (;;) {
      const Try t = try_lock(h);
      if (t == Try::taken) break;
      if (t == Try::unsupported) {
        close_handle(h);
        h = NO_HANDLE;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        close_handle(h);
        return;
      }
      std::this_thread::sleep_for(POLL);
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

}  // namespace vextaris::storage
