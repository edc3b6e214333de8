#pragma once
// The data folder's lock between processes: two copies of the game running at
// once must not interleave their read-modify-writes of a record file, or one
// copy's scores vanish under the other's.
#include <chrono>
#include <filesystem>
#include <string_view>

namespace vextaris::storage {

// Beside the records; it stays there, empty, so no copy ever races another
// over creating or deleting it.
inline constexpr std::string_view LOCK_FILE = ".lock";
// A copy that holds the folder longer than this is taken to be stuck: the
// write is refused rather than the game frozen.
inline constexpr std::chrono::milliseconds FOLDER_LOCK_WAIT{2000};

// An advisory lock on folder/LOCK_FILE (flock, or LockFileEx on Windows),
// held while the object lives. Take it only under persistence_lock(): that
// keeps other threads out and lets the holding thread take it again. Where
// the system offers no such lock it counts as held, which is no worse than
// before there was one.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False when another process held the folder for the whole wait.
  bool held() const { return held_; }

 private:
  std::filesystem::path folder_;
  bool held_ = false;
};

// Tests shorten the wait; the game always waits FOLDER_LOCK_WAIT.
void set_folder_lock_wait(std::chrono::milliseconds wait);

}  // namespace vextaris::storage
