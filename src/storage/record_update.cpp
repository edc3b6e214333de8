#include "storage/record_update.hpp"

#include <iostream>
#include <system_error>

#include "storage/atomic_write.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;

namespace {

fs::path absolute_or_same(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return ec ? p : abs;
}

// True when nothing of the file is left to lose by replacing it.
bool set_aside(const fs::path& file) {
  std::error_code ec;
  // An empty file holds nothing; moving it would only replace an older copy
  // that may.
  if (fs::file_size(file, ec) == 0 && !ec) return true;
  const fs::path copy = damaged_copy_path(file);
  fs::rename(file, copy, ec);
  if (ec) return false;
  try {
    std::cerr << file.string() << " is damaged; it was kept as " << copy.filename().string() << std::endl;
  } catch (...) {
  }
  return true;
}

}  // namespace

fs::path damaged_copy_path(const fs::path& file) {
  return file.parent_path() / (file.stem().string() + ".damaged.json");
}

RecordUpdate::RecordUpdate(const fs::path& file, const json& fallback, std::chrono::milliseconds wait)
    : process_(persistence_lock()),
      file_(absolute_or_same(file)),
      folder_(file_.parent_path(), wait),
      current_(fallback) {
  if (locked()) current_ = _read_json(file_, fallback, status_);
}

bool RecordUpdate::write(const json& data) {
  try {
    if (!locked()) return false;
    // Only once the new text is on disk: a write refused for want of space
    // leaves the damaged file where it was. A FIFO or a link holds nothing
    // to keep: the rename puts the record in its place.
    const auto keep_damaged = [&] {
      if (status_ != ReadStatus::damaged) return true;
      if (!set_aside(file_)) return false;
      status_ = ReadStatus::missing;  // what it held is in the copy now
      return true;
    };
    return _write_json_atomic(file_, data, keep_damaged);
  } catch (...) {
    return false;
  }
}

}  // namespace vextaris::storage
