#pragma once
// One read-modify-write of a record file: safe against a second copy of the
// game, and careful to keep a damaged file rather than write over it.
#include <chrono>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "storage/folder_lock.hpp"
#include "storage/json_read.hpp"

namespace vextaris::storage {

// Where a damaged record is kept: player.json becomes player.damaged.json.
// One copy, the latest.
std::filesystem::path damaged_copy_path(const std::filesystem::path& file);

// Holds the persistence lock and the folder's lock while it lives, and reads
// the file once they are held.
class RecordUpdate {
 public:
  // Waits up to `wait` for another copy of the game to let go of the folder.
  RecordUpdate(const std::filesystem::path& file, const json& fallback,
               std::chrono::milliseconds wait = folder_lock_wait());

  // False when another copy of the game kept the folder for the whole wait:
  // then nothing was read and nothing may be written.
  bool locked() const { return folder_.held(); }
  // The file's value, or the fallback when it was not read.
  const json& current() const { return current_; }
  ReadStatus status() const { return status_; }

  // Writes data atomically over the file. A damaged file is moved to its
  // damaged copy just before the new one takes its place, with one line on
  // standard error naming it; a special one is simply replaced. False when not locked, when the new text could
  // not be written or the damaged file not be moved aside (either way it
  // stays as it was), or when the final rename failed. Never throws.
  bool write(const json& data);

 private:
  std::unique_lock<std::recursive_mutex> process_;
  std::filesystem::path file_;
  FolderLock folder_;
  ReadStatus status_ = ReadStatus::unreadable;
  json current_;
};

}  // namespace vextaris::storage
