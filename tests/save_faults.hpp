#pragma once
// The ways a save gets refused, each made on a data folder of its own and
// cleared again: a full disk and a read-only folder (a real tmpfs, so they
// fail for root too), another copy of the game holding the folder, a file
// where a folder of the path should be, and a file size limit (a full disk
// without mounting; only in a child process of its own).
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "held_lock.hpp"
#include "temp_dir.hpp"
#include "tmpfs_mount.hpp"

enum class SaveFault { full_disk, read_only, held_lock, file_in_path, file_size_limit };

inline const char* fault_name(SaveFault f) {
  switch (f) {
    case SaveFault::full_disk: return "full_disk";
    case SaveFault::read_only: return "read_only";
    case SaveFault::held_lock: return "held_lock";
    case SaveFault::file_in_path: return "file_in_path";
    case SaveFault::file_size_limit: return "file_size_limit";
  }
  return "?";
}

class FaultyFolder {
 public:
  FaultyFolder(SaveFault fault, const std::filesystem::path& root) : fault_(fault), root_(root) {
    namespace fs = std::filesystem;
    switch (fault) {
      case SaveFault::full_disk:
      case SaveFault::read_only:
        data_ = root / "disk";
        mount_ = std::make_unique<TmpfsMount>(data_, fault == SaveFault::full_disk ? "size=64k" : "size=1m");
        if (!mount_->mounted())
          skip_ = std::string("mounting a tmpfs is not permitted here (") + mount_->error() + "), so the " +
                  fault_name(fault) + " case is skipped; the file_size_limit case stands in for a full disk";
        break;
      case SaveFault::file_in_path: data_ = root / "blocked" / "data"; break;
      default: data_ = root / "data"; break;
    }
    fs::create_directories(data_);
  }

  // Why the fault cannot be made here, or empty.
  const std::string& skip() const { return skip_; }
  const std::filesystem::path& data() const { return data_; }
  // Another copy holds the folder: the game tries again every frame.
  bool busy() const { return fault_ == SaveFault::held_lock; }

  bool make() {
    namespace fs = std::filesystem;
    switch (fault_) {
      case SaveFault::full_disk: return mount_->fill(data_ / "filler");
      case SaveFault::read_only: return mount_->read_only(true);
      case SaveFault::held_lock: lock_ = std::make_unique<HeldLock>(data_); return lock_->held();
      case SaveFault::file_in_path: {
        std::error_code ec;
        fs::rename(root_ / "blocked", root_ / "aside", ec);
        put_file(root_ / "blocked", "not a folder");
        return !ec;
      }
      case SaveFault::file_size_limit: {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit small{8, saved_.rlim_max};
        return setrlimit(RLIMIT_FSIZE, &small) == 0;
      }
    }
    return false;
  }

  void clear() {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (fault_) {
      case SaveFault::full_disk: fs::remove(data_ / "filler", ec); break;
      case SaveFault::read_only: mount_->read_only(false); break;
      case SaveFault::held_lock: lock_->release(); break;
      case SaveFault::file_in_path:
        fs::remove(root_ / "blocked", ec);
        fs::rename(root_ / "aside", root_ / "blocked", ec);
        break;
      case SaveFault::file_size_limit: setrlimit(RLIMIT_FSIZE, &saved_); break;
    }
  }

 private:
  SaveFault fault_;
  std::filesystem::path root_, data_;
  std::unique_ptr<TmpfsMount> mount_;
  std::unique_ptr<HeldLock> lock_;
  rlimit saved_{};
  std::string skip_;
};
