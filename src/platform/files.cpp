#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vextaris::platform {

namespace {

#if defined(_WIN32)

using Stat = struct _stat64;
bool is_regular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
long long file_bytes(const Stat& st) { return st.st_size; }

FileRead look(const std::filesystem::path& p, Links links, Stat& st) {
  if (links == Links::refuse) {
    const DWORD attrs = GetFileAttributesW(p.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return FileRead::special;
  }
  if (_wstat64(p.c_str(), &st) != 0) return errno == ENOENT ? FileRead::missing : FileRead::unreadable;
  return FileRead::read;
}
int open_for_reading(const std::filesystem::path& p, Links) { return _wopen(p.c_str(), _O_RDONLY | _O_BINARY); }
bool stat_open(int fd, Stat& st) { return _fstat64(fd, &st) == 0; }
long long read_some(int fd, char* buf, std::size_t n) {
  return _read(fd, buf, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
void close_file(int fd) { (void)_close(fd); }
bool interrupted() { return false; }

#else

using Stat = struct stat;
bool is_regular(const Stat& st) { return S_ISREG(st.st_mode); }
long long file_bytes(const Stat& st) { return static_cast<long long>(st.st_size); }

FileRead look(const std::filesystem::path& p, Links links, Stat& st) {
  const int r = links == Links::refuse ? ::lstat(p.c_str(), &st) : ::stat(p.c_str(), &st);
  if (r == 0) return FileRead::read;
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
void close_file(int fd) { (void)::close(fd); }
bool interrupted() { return errno == EINTR; }

#endif

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close_file(fd);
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
    if (static_cast<std::uintmax_t>(file_bytes(st)) > max_bytes) return FileRead::too_large;

    const Fd file{open_for_reading(path, links)};
    if (file.fd < 0) {
      if (errno == ENOENT) return FileRead::missing;
#if defined(ELOOP)
      if (errno == ELOOP) return FileRead::special;  // turned into a link since it was looked at
#endif
      return FileRead::unreadable;
    }
    if (!stat_open(file.fd, st)) return FileRead::unreadable;
    if (!is_regular(st)) return FileRead::special;

    char buf[1 << 16];
    while (out.size() <= max_bytes) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buf, max_bytes + 1 - out.size()));
      const long long n = read_some(file.fd, buf, want);
      if (n < 0 && interrupted()) continue;
      if (n < 0) {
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
    out.clear();
    return FileRead::unreadable;
  }
}

}  // namespace vextaris::platform
