#pragma once
// A small tmpfs on a folder of one test: a disk that really fills up, or a
// folder that really is read-only, for root too. Mounting needs the right to
// (root, in a container that allows it); where it is missing the test says
// so and skips.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& at, const std::string& options) : at_(at) {
    std::filesystem::create_directories(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  // Why mounting failed.
  const std::string& error() const { return error_; }
  bool read_only(bool ro) {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | (ro ? MS_RDONLY : 0), nullptr) == 0;
  }
  // Writes a file until the disk is full; false when it never filled.
  bool fill(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 1 << 16; ++i)
      if (!out.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) return true;
    return false;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};
