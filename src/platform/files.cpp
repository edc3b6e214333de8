/*
 * Reads, creates, appends to and replaces files through descriptors, once on the Windows calls and
 * once on the POSIX ones; the bounded read is shared and reaches the system through small helpers
 * that both sides define. A descriptor handed out here belongs to the caller, who passes it to
 * write_all, flush_to_disk and close_file. To replace a file so that it lasts, those three come
 * before replace_file, and sync_folder after it. The only state kept between calls is the map of
 * replaced temporary folders, under its own lock.
 */
#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include "platform/windows_api.hpp"
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vextaris::platform {

namespace {

#if defined(_WIN32)

using Stat = struct _stat64;
bool is_regular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
long long file_bytes(const Stat& st) { return st.st_size; }

// Says whether the name can be looked at, not whether it is a regular file: read means only that
// st is filled. A failed attribute query falls through, so that _wstat64 decides between missing
// and unreadable.
FileRead look(const std::filesystem::path& p, Links links, Stat& st) {
  if (links == Links::refuse) {
    const DWORD attrs = GetFileAttributesW(p.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return FileRead::special;
  }
  if (_wstat64(p.c_str(), &st) != 0) return errno == ENOENT ? FileRead::missing : FileRead::unreadable;
  return FileRead::read;
}
// Binary mode, so that line ends and a Ctrl-Z byte arrive as they are in the file.
int open_for_reading(const std::filesystem::path& p, Links) { return _wopen(p.c_str(), _O_RDONLY | _O_BINARY); }
bool stat_open(int fd, Stat& st) { return _fstat64(fd, &st) == 0; }
long long read_some(int fd, char* buf, std::size_t n) {
  // _read returns an int, so one request is kept to 1 GiB, which an int can hold.
  return _read(fd, buf, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
bool interrupted() { return false; }

#else

using Stat = struct stat;
bool is_regular(const Stat& st) { return S_ISREG(st.st_mode); }
long long file_bytes(const Stat& st) { return static_cast<long long>(st.st_size); }

FileRead look(const std::filesystem::path& p, Links links, Stat& st) {
  // lstat describes the link itself, which then fails is_regular in the caller and comes out as
  // special.
  const int r = links == Links::refuse ? ::lstat(p.c_str(), &st) : ::stat(p.c_str(), &st);
  if (r == 0) return FileRead::read;
  // ENOTDIR means that a parent in the path is a file, so nothing can exist under this name.
  return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::unreadable;
}
int open_for_reading(const std::filesystem::path& p, Links links) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  int fd;
  do fd = ::open(p.c_str(), flags);
  while (fd < 0 && errno == EINTR);
  return fd;
}
bool stat_open(int fd, Stat& st) { return ::fstat(fd, &st) == 0; }
long long read_some(int fd, char* buf, std::size_t n) { return ::read(fd, buf, n); }
bool interrupted() { return errno == EINTR; }

#endif

// Closes the descriptor on every way out of the read, exceptions included. A negative one comes
// from a failed open and is left alone.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) (void)close_file(fd);
  }
};

}  // namespace

FileRead read_plain_file(const std::filesystem::path& path, std::uintmax_t max_bytes, std::string& out, Links links) {
  out.clear();
  try {
    Stat st{};
    if (const FileRead found = look(path, links, st); found != FileRead::read) return found;
    // Only a regular file is opened at all: opening a device can act on it.
    if (!is_regular(st)) return FileRead::special;
    // An early way out only: the size can grow after this, and files under /proc report 0, so the
    // loop below counts for itself.
    if (static_cast<std::uintmax_t>(file_bytes(st)) > max_bytes) return FileRead::too_large;

    const Fd file{open_for_reading(path, links)};
    if (file.fd < 0) {
      // The file can vanish between the look and the open.
      if (errno == ENOENT) return FileRead::missing;
#if defined(ELOOP)
      if (errno == ELOOP) return FileRead::special;  // turned into a link since it was looked at
#endif
      return FileRead::unreadable;
    }
    // From here st describes the file that was opened, no longer the one seen under the name.
    if (!stat_open(file.fd, st)) return FileRead::unreadable;
    if (!is_regular(st)) return FileRead::special;

    char buf[1 << 16];
    // Asks for one byte more than allowed, to tell a full file from one that is too long. With
    // max_bytes 100 the first request is for 101 bytes: if all come, the loop ends and the file is
    // too large; if 100 come, the next request is for 1 byte, gets 0 at the end of the file, and
    // the read succeeds.
    while (out.size() <= max_bytes) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buf, max_bytes + 1 - out.size()));
      const long long n = read_some(file.fd, buf, want);
      if (n < 0 && interrupted()) continue;
      if (n < 0) {
        // Drops what was read so far, so that the caller never sees part of a file.
        out.clear();
        return FileRead::unreadable;
      }
      if (n == 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    if (out.size() > max_bytes) {
      out.clear();
      return FileRead::too_large;
    }
    return FileRead::read;
  } catch (...) {
    // Growing out can run out of memory; that too ends as unreadable with nothing in out.
    out.clear();
    return FileRead::unreadable;
  }
}

#if defined(_WIN32)

int create_private_file(const std::filesystem::path& path, bool& exists) {
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  // errno has to be read before any other call can change it.
  exists = fd < 0 && errno == EEXIST;
  return fd;
}

int open_private_append(const std::filesystem::path& path) {
  // A link is refused, as elsewhere; a device name opens no plain file.
  const DWORD attrs = GetFileAttributesW(path.c_str());
  // A missing file gives INVALID_FILE_ATTRIBUTES and goes on to be created.
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return -1;
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return -1;
  Stat st{};
  if (_fstat64(fd, &st) != 0 || !is_regular(st)) {
    (void)_close(fd);
    return -1;
  }
  return fd;
}

int open_private_append(const char* path) {
  wchar_t wide[PATH_BYTES];
  // The length -1 converts the terminator as well. A path too long for the buffer makes the call
  // return 0 and is refused, not cut.
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, static_cast<int>(PATH_BYTES)) == 0) return -1;
  return open_private_append(std::filesystem::path(wide));
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // _write takes an unsigned count and returns an int, so 3 GiB of text goes out in at least
    // three calls.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    const int n = _write(fd, text.data(), chunk);
    // Zero counts as failure as well, or a write that makes no progress would loop for ever.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void flush_to_disk(int fd) { (void)_commit(fd); }

bool close_file(int fd) { return _close(fd) == 0; }

Replace replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails instead of becoming a
  // copy that others could see half done.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return Replace::done;
  return GetLastError() == ERROR_ACCESS_DENIED ? Replace::busy : Replace::failed;
}

// MOVEFILE_WRITE_THROUGH has already put the rename on disk.
void sync_folder(const std::filesystem::path&) {}

// The user's own folders inherit the user's own rights.
bool create_private_folders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error from creating is passed over: what counts is whether the folder is there now, even
  // if another process made it.
  return std::filesystem::is_directory(folder, ec);
}

bool create_private_folders(const char* folder) {
  wchar_t wide[PATH_BYTES];
  if (MultiByteToWideChar(CP_UTF8, 0, folder, -1, wide, static_cast<int>(PATH_BYTES)) == 0) return false;
  return create_private_folders(std::filesystem::path(wide));
}

std::optional<std::filesystem::path> make_unique_folder(const std::string& prefix) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    // The size less one leaves out the terminator, so the index runs from 0 to 35.
    for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
    const std::filesystem::path folder(name);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    // Only a name already taken is worth another draw; any other error would come back each time.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      // Callers read errno, as they do after mkdtemp, so the Windows error is put into it.
      errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

// The temporary folder is the user's own already.
std::filesystem::path trusted_temp_folder(const std::filesystem::path& wanted) { return wanted; }

#else

int create_private_file(const std::filesystem::path& path, bool& exists) {
  int fd;
  // O_EXCL also refuses a link under the name, even one that leads nowhere.
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  exists = fd < 0 && errno == EEXIST;
  return fd;
}

// O_NONBLOCK only for the open, so a FIFO cannot hold it; the writes block.
int open_private_append(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Skipped when the flags could not be read, since -1 would stand for every flag at once.
  if (flags != -1) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int open_private_append(const std::filesystem::path& path) { return open_private_append(path.c_str()); }

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // Interrupted before anything was written, so the same text is tried again. After a short
    // write, say 4 of 10 bytes, the next round sends the other 6.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void flush_to_disk(int fd) { (void)::fsync(fd); }

// After EINTR the descriptor is closed all the same on Linux.
bool close_file(int fd) { return ::close(fd) == 0 || errno == EINTR; }

Replace replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A rename between file systems is refused by the system and comes out as failed.
  if (::rename(from.c_str(), to.c_str()) == 0) return Replace::done;
  return errno == EACCES || errno == EPERM ? Replace::busy : Replace::failed;
}

// The new name is an entry of the folder, so syncing the file alone does not cover it. A folder
// can only be opened for reading, which is enough for fsync.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool create_private_folders(const std::filesystem::path& folder) { return create_private_folders(folder.c_str()); }

bool create_private_folders(const char* folder) {
  struct stat st {};
  if (::stat(folder, &st) == 0) return S_ISDIR(st.st_mode);
  char buf[PATH_BYTES];
  const std::size_t n = std::strlen(folder);
  // n bytes and the terminator must fit, so the longest path taken is 4095 bytes.
  if (n == 0 || n >= sizeof buf) return false;
  std::memcpy(buf, folder, n + 1);
  // Each prefix from the top: mkdir leaves an existing folder as it is.
  for (std::size_t i = 1; i <= n; ++i) {
    // Stops at the end of each component and skips doubled or trailing slashes. "/a//b" makes "/a"
    // at index 2, passes over index 3, and makes "/a//b" at the terminator.
    if ((buf[i] != '/' && buf[i] != '\0') || buf[i - 1] == '/') continue;
    const char keep = buf[i];
    buf[i] = '\0';
    (void)::mkdir(buf, 0700);
    buf[i] = keep;
  }
  // The mkdir results were ignored, so this check alone decides.
  return ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::filesystem::path> make_unique_folder(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  // mkdtemp writes the chosen letters over the X's in place, so pattern holds the real name
  // afterwards.
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return std::filesystem::path(pattern);
}

namespace {

// Ours alone: a real folder (not a link), owned by us, that no one else may
// write into.
bool private_folder(const std::filesystem::path& folder) {
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// Anyone may have made the shared temporary folder's one first, open to all,
// to read or replace what the game keeps there.
std::filesystem::path trusted_temp_folder(const std::filesystem::path& wanted) {
  static std::mutex lock;
  static std::map<std::filesystem::path, std::filesystem::path> replaced;
  // Held to the end, so that two threads asking at once cannot make two replacements for one
  // folder.
  std::lock_guard guard(lock);
  if (const auto it = replaced.find(wanted); it != replaced.end()) return it->second;
  if (::mkdir(wanted.c_str(), 0700) != 0 && errno != EEXIST) return wanted;  // no temporary folder to make it in
  if (private_folder(wanted)) return wanted;
  const auto made = make_unique_folder(wanted.string() + "-");
  if (!made) return wanted;  // the save will fail and say so
  replaced[wanted] = *made;
  // The folder is made and recorded by now, so a message that cannot be written must not keep it
  // from the caller.
  try {
    std::cerr << wanted.string() << " is not this user's alone; the game keeps its files in " << made->string()
              << " for this run" << std::endl;
  } catch (...) {
  }
  return *made;
}

#endif

}  // namespace vextaris::platform
