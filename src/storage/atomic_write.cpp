/*
 * Replaces a file's contents in one step by writing a temporary file in the target's own folder
 * and renaming it over the target. Both public writers end in write_atomic, which makes the
 * folder, sweeps old leftovers, writes and flushes, runs the hook and only then replaces. TempFile
 * deletes the temporary file on every early return or exception, and the public writers turn
 * exceptions into false.
 */
#include "storage/atomic_write.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/json_text.hpp"
#include "platform/files.hpp"
#include "platform/os.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMP_PREFIX = ".tmp-";
constexpr std::string_view TEMP_SUFFIX = ".json";
// Four bits a digit: 16 digits use up exactly the one 64-bit value random_part draws, and more
// would come out as zeros.
constexpr std::size_t RANDOM_DIGITS = 16;

std::string random_part() {
  // One generator per thread, so no lock is needed; if random_device throws, the clock alone seeds
  // it.
  thread_local std::mt19937_64 gen = [] {
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device rd;
      seed ^= (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    } catch (...) {
    }
    return std::mt19937_64(seed);
  }();
  // Read on every call rather than mixed into the seed, because a forked child inherits a
  // generator that is already seeded.
  const std::uint64_t pid = platform::process_id();
  // The pid keeps a forked child off its parent's names.
  std::uint64_t v = gen() ^ (pid * 0x9E3779B97F4A7C15ULL);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out(RANDOM_DIGITS, '0');
  for (char& c : out) c = HEX[v & 0xF], v >>= 4;
  return out;
}

// Exactly the names write_atomic gives its temporary files.
bool is_temp_name(std::string_view name) {
  // 5 + 16 + 5 = 26 characters; the exact length also keeps the substr below in range.
  if (name.size() != TEMP_PREFIX.size() + RANDOM_DIGITS + TEMP_SUFFIX.size()) return false;
  if (!name.starts_with(TEMP_PREFIX) || !name.ends_with(TEMP_SUFFIX)) return false;
  const std::string_view digits = name.substr(TEMP_PREFIX.size(), RANDOM_DIGITS);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A writer killed between creating its temporary file and the rename leaves
// the file behind. Once per folder and process, before the first write, the
// ones older than this go: a live write, in any copy of the game, takes
// milliseconds.
constexpr auto STALE_TEMP_AGE = std::chrono::minutes(1);

void sweep_stale_temps(const fs::path& folder) {
  static std::mutex lock;
  static std::set<fs::path> swept;
  {
    std::lock_guard guard(lock);
    // The folder is noted before it is swept, so a failed sweep is not tried again, and the lock
    // is let go before the slow directory walk.
    if (!swept.insert(folder).second) return;
  }
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temp_name(it->path().filename().string())) continue;
    // Kept apart from ec, so trouble with one entry does not end the walk.
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const auto written = it->last_write_time(entry_ec);
    if (!entry_ec && now - written > STALE_TEMP_AGE) fs::remove(it->path(), entry_ec);
  }
}

// Deletes the temporary file unless it was moved into place.
struct TempFile {
  fs::path path;
  bool placed = false;
  ~TempFile() {
    if (placed || path.empty()) return;
    std::error_code ec;
    fs::remove(path, ec);
  }
};

bool write_atomic(const fs::path& target, std::string_view text, const std::function<bool()>& before_replace) {
  std::error_code ec;
  // A bare "a.json" has an empty parent path; made absolute, it names the folder to create and
  // sweep.
  const fs::path abs = fs::absolute(target, ec);
  if (ec || !abs.has_filename()) return false;
  const fs::path folder = abs.parent_path();
  if (!create_private_folders(folder)) return false;
  sweep_stale_temps(folder);

  TempFile tmp;
  int fd = -1;
  // Only a name already taken is worth another try; any other failure ends the loop at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp.path = folder / (std::string(TEMP_PREFIX) + random_part() + std::string(TEMP_SUFFIX));
    bool exists = false;
    fd = platform::create_private_file(tmp.path, exists);
    if (fd < 0 && !exists) break;
  }
  if (fd < 0) {
    tmp.path.clear();  // never ours: nothing to delete
    return false;
  }
  const bool written = platform::write_all(fd, text);
  if (written) platform::flush_to_disk(fd);
  // The close comes first in the test so the descriptor is released even after a failed write.
  if (!platform::close_file(fd) || !written) return false;
  if (before_replace && !before_replace()) return false;

  // Four tries with three sleeps between them, so a busy target costs about 60 ms before the write
  // gives up.
  for (int attempt = 1;; ++attempt) {
    const platform::Replace r = platform::replace_file(tmp.path, abs);
    if (r == platform::Replace::done) break;
    if (r == platform::Replace::failed || attempt == 4) return false;
    // Someone (a virus scanner, an editor) holds the target open for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  tmp.placed = true;
  platform::sync_folder(folder);
  return true;
}

}  // namespace

bool write_json_atomic(const fs::path& path, const json& data) { return _write_json_atomic(path, data, {}); }

bool _write_json_atomic(const fs::path& path, const json& data, const std::function<bool()>& before_replace) {
  try {
    // Data that yields no text returns false before any file is touched.
    const std::optional<std::string> text = core::json_text(data);
    return text && write_atomic(path, *text, before_replace);
  } catch (...) {
    return false;
  }
}

bool write_bytes_atomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
  try {
    return write_atomic(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {});
  } catch (...) {
    return false;
  }
}

std::string _random_hex(std::size_t digits) {
  // Whole 16-digit pieces are added and the excess cut: 20 digits take two pieces, 32 characters,
  // trimmed to 20.
  std::string out;
  while (out.size() < digits) out += random_part();
  out.resize(digits);
  return out;
}

std::recursive_mutex& persistence_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace vextaris::storage
