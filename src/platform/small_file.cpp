/*
 * Reads a whole file into memory under a size limit and reports each failure as a status instead
 * of an exception. The POSIX branch checks the path, opens it, checks the open descriptor again
 * and then reads; the other branch does its checks through std::filesystem and reads from a
 * stream. Both ask for at most one byte beyond the limit, which is how they tell a full file from
 * one that is too large.
 */
#include "platform/small_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vextaris::platform {

namespace fs = std::filesystem;

namespace {

SmallFile status_only(SmallFileStatus s) { return {s, {}}; }

#if !defined(_WIN32)
// Closes the descriptor on every way out, including an exception from growing the text. A copy
// would close it twice.
struct Fd {
  int fd;
  ~Fd() { ::close(fd); }
};

// ENOTDIR counts as missing: a parent in the path is no folder, so the file cannot exist.
SmallFileStatus status_of_error(int e) {
  if (e == ENOENT || e == ENOTDIR) return SmallFileStatus::missing;
  if (e == ELOOP) return SmallFileStatus::not_plain;  // O_NOFOLLOW met a link
  return SmallFileStatus::unreadable;
}
#endif

}  // namespace

SmallFile read_small_file(const fs::path& path, std::size_t max_bytes, Links links) {
  try {
#if !defined(_WIN32)
    // A look first, so a FIFO is not even opened; the checks on the open file
    // below hold even if the path is swapped in between.
    struct stat st {};
    // lstat describes a link itself, which then fails the regular-file test; stat describes its
    // target.
    const int looked = links == Links::refuse ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
    if (looked != 0) return status_only(status_of_error(errno));
    if (!S_ISREG(st.st_mode)) return status_only(SmallFileStatus::not_plain);
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return status_only(SmallFileStatus::too_large);

    // O_NONBLOCK keeps the open from waiting for a writer should a FIFO have taken the path's
    // place.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == Links::refuse) flags |= O_NOFOLLOW;
    int fd;
    do fd = ::open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return status_only(status_of_error(errno));
    const Fd owned{fd};
    if (::fstat(fd, &st) != 0) return status_only(SmallFileStatus::unreadable);
    if (!S_ISREG(st.st_mode)) return status_only(SmallFileStatus::not_plain);
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return status_only(SmallFileStatus::too_large);

    // Bounded even where the size lied: a file still growing.
    SmallFile out{SmallFileStatus::read, {}};
    char buf[1 << 16];
    while (out.text.size() <= max_bytes) {
      // With max_bytes 10, a 12-byte file yields 11 bytes and is too large; a 10-byte file yields
      // 10, then a 1-byte request meets the end.
      const std::size_t want = std::min(sizeof buf, max_bytes + 1 - out.text.size());
      const ssize_t n = ::read(fd, buf, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return status_only(SmallFileStatus::unreadable);
      if (n == 0) break;
      out.text.append(buf, static_cast<std::size_t>(n));
    }
    if (out.text.size() > max_bytes) return status_only(SmallFileStatus::too_large);
    return out;
#else
    std::error_code ec;
    const fs::file_status st = links == Links::refuse ? fs::symlink_status(path, ec) : fs::status(path, ec);
    // Tested before ec, which may be set for a missing file too.
    if (st.type() == fs::file_type::not_found) return status_only(SmallFileStatus::missing);
    if (ec) return status_only(SmallFileStatus::unreadable);
    if (st.type() != fs::file_type::regular) return status_only(SmallFileStatus::not_plain);
    // A failed size query is let through, as the loop below is bounded anyway.
    if (const auto size = fs::file_size(path, ec); !ec && size > max_bytes)
      return status_only(SmallFileStatus::too_large);
    std::ifstream in(path, std::ios::binary);
    if (!in) return status_only(SmallFileStatus::unreadable);
    SmallFile out{SmallFileStatus::read, {}};
    char buf[1 << 16];
    while (out.text.size() <= max_bytes) {
      in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, max_bytes + 1 - out.text.size())));
      out.text.append(buf, static_cast<std::size_t>(in.gcount()));
      // A short last read sets the fail state, but its bytes were already appended through gcount.
      if (!in) break;
    }
    if (in.bad()) return status_only(SmallFileStatus::unreadable);
    if (out.text.size() > max_bytes) return status_only(SmallFileStatus::too_large);
    return out;
#endif
  } catch (...) {
    return status_only(SmallFileStatus::unreadable);
  }
}

}  // namespace vextaris::platform
