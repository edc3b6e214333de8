#pragma once
// The data folder's lock between processes: two copies of the game running at
// once must not interleave their read-modify-writes of a record file, or one
// copy's scores vanish under the other's.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace vextaris::storage {

// Beside the records; it stays there, empty, so no copy ever races another
// over creating or deleting it.
inline constexpr std::string_view LOCK_FILE = ".lock";
// A copy that holds the folder longer than this is taken to be stuck: the
// write is refused rather than the game frozen.
inline constexpr std::chrono::milliseconds FOLDER_LOCK_WAIT{2000};

// How long a write waits for the folder unless told otherwise: FOLDER_LOCK_WAIT
// (tests shorten it).
std::chrono::milliseconds folder_lock_wait();

// An advisory lock on folder/LOCK_FILE (flock, or LockFileEx on Windows),
// held while the object lives. Take it only under persistence_lock(): that
// keeps other threads out and lets the holding thread take it again. Where
// the system offers no such lock it counts as held, which is no worse than
// before there was one; so does a LOCK_FILE that is a link or anything but a
// plain file, which is never followed or opened for writing.
class FolderLock {
 public:
  // Waits up to `wait` for another process to let go; zero tries once and
  // never sleeps, as the frame loop needs.
  explicit FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = folder_lock_wait());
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

// The time a wait for the folder runs on: the steady clock and a real sleep,
// unless a test gives its own (fake time shared with a fake frame loop). An
// empty member keeps the real one.
struct LockClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep_for;
};
void set_folder_lock_clock(LockClock clock);

}  // namespace vextaris::storage
