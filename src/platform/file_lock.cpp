/*
 * Opens a lock file, tries an exclusive lock on it without waiting, and lets it go again, through
 * LockFileEx or flock. The handle from open_lock_file is the only state: the caller owns it,
 * checks it against NO_LOCK before use, and ends with unlock and then close_lock.
 */
#include "platform/file_lock.hpp"

#if defined(_WIN32)
#include "platform/windows_api.hpp"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vextaris::platform {

#if defined(_WIN32)

namespace {
HANDLE as_handle(LockHandle lock) { return reinterpret_cast<HANDLE>(lock); }
}  // namespace

LockHandle open_lock_file(const std::filesystem::path& path, bool& not_plain) {
  not_plain = false;
  // Shared for every kind of access: only the lock excludes anyone. A link
  // is opened as itself, never followed.
  const HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return NO_LOCK;
  // A name such as NUL opens but is no disk file. Attributes that cannot be read come back with
  // all bits set, so that case is refused too.
  if (GetFileType(h) != FILE_TYPE_DISK || (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(h);
    not_plain = true;
    return NO_LOCK;
  }
  return reinterpret_cast<LockHandle>(h);
}

TryLock try_lock(LockHandle lock) {
  // Zeroed, so the lock covers the one byte at offset 0, and unlock must name the same range. An
  // empty file will do, since a range past the end can be locked.
  OVERLAPPED at{};
  if (LockFileEx(as_handle(lock), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return TryLock::taken;
  return GetLastError() == ERROR_LOCK_VIOLATION ? TryLock::busy : TryLock::unsupported;
}

void unlock(LockHandle lock) {
  OVERLAPPED at{};
  (void)UnlockFileEx(as_handle(lock), 0, 1, 0, &at);
}

void close_lock(LockHandle lock) { (void)CloseHandle(as_handle(lock)); }

#else

// O_NONBLOCK keeps a FIFO from holding the open for ever.
LockHandle open_lock_file(const std::filesystem::path& path, bool& not_plain) {
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  struct stat st {};
  const bool plain = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // An open that failed for another reason, such as a missing folder, leaves this false.
  not_plain = !plain && (fd >= 0 || errno == ELOOP);
  if (plain) return fd;
  if (fd >= 0) ::close(fd);
  return NO_LOCK;
}

TryLock try_lock(LockHandle lock) {
  for (;;) {
    if (::flock(static_cast<int>(lock), LOCK_EX | LOCK_NB) == 0) return TryLock::taken;
    if (errno == EINTR) continue;
    // Only EWOULDBLOCK means that the lock is held elsewhere.
    return errno == EWOULDBLOCK ? TryLock::busy : TryLock::unsupported;
  }
}

void unlock(LockHandle lock) { (void)::flock(static_cast<int>(lock), LOCK_UN); }

void close_lock(LockHandle lock) { (void)::close(static_cast<int>(lock)); }

#endif

}  // namespace vextaris::platform
