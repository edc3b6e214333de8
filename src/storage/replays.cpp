/*
 * Names, stores, loads, checks and clears out the recordings of runs. For a scored run
 * _add_recorded_score holds the locks while it writes the recording, then the table row that names
 * it, and then lets _prune_replays delete files that nothing names any more. Loading goes through
 * load_replay_file, which hands the bytes to core::read_replay; the verify functions build a
 * result line and a status from that. Code that writes takes the persistence lock before the
 * folder lock, and the nested calls rely on the holder being able to take both again.
 */
#include "storage/replays.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <system_error>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "storage/atomic_write.hpp"
#include "storage/data_dir.hpp"
#include "storage/folder_lock.hpp"
#include "storage/record_update.hpp"

namespace vextaris::storage {

bool replay_name_ok(std::string_view name) {
  // At least one character must stand before the suffix. The stem allows no dot, slash or capital,
  // so a name cannot lead out of the replays folder.
  if (name.size() <= REPLAY_SUFFIX.size() || name.size() > REPLAY_NAME_MAX || !name.ends_with(REPLAY_SUFFIX))
    return false;
  const std::string_view stem = name.substr(0, name.size() - REPLAY_SUFFIX.size());
  return std::all_of(stem.begin(), stem.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}

std::filesystem::path replays_folder(const std::filesystem::path& directory) { return path(REPLAYS_DIR, directory); }

core::ReplayRead load_replay_file(const std::filesystem::path& file) {
  std::string bytes;
  switch (platform::read_plain_file(file, core::REPLAY_MAX_BYTES, bytes)) {
    case platform::FileRead::read: break;
    case platform::FileRead::too_large: return {core::ReplayError::too_big, std::nullopt};
    // Every outcome but read and too_large is reported as missing.
    default: return {core::ReplayError::missing, std::nullopt};
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return core::read_replay(std::span<const std::uint8_t>(data, bytes.size()));
}

core::ReplayRead load_replay(std::string_view name, const std::filesystem::path& directory) {
  if (!replay_name_ok(name)) return {core::ReplayError::missing, std::nullopt};
  return load_replay_file(replays_folder(directory) / std::string(name));
}

namespace {

nlohmann::ordered_json summary_json(const core::ReplaySummary& s) {
  return {{"score", s.score}, {"wave", s.wave}, {"duration_s", s.duration_s}, {"ticks", s.ticks}};
}

}  // namespace

FileVerdict verify_replay_file(const std::filesystem::path& file) {
  try {
    return _verify_replay_file(file);
  } catch (...) {
    return {{{"verdict", "unreadable"}}, 2};
  }
}

FileVerdict _verify_replay_file(const std::filesystem::path& file) {
  FileVerdict v;
  const core::ReplayRead read = load_replay_file(file);
  if (!read.replay) {
    // The four summary keys are still there, as null, so a reader of the line finds them either
    // way.
    v.line = {{"score", nullptr}, {"wave", nullptr}, {"duration_s", nullptr}, {"ticks", nullptr}};
    v.line["verdict"] = "unreadable";
    v.line["error"] = core::replay_error_text(read.error);
    return v;
  }
  const core::ReplayCheck c = core::verify_replay(*read.replay);
  const bool same = c.verdict == core::ReplayVerdict::reproduces;
  // The actual numbers go at the top level and the claimed ones under their own key.
  v.line = summary_json(c.actual);
  v.line["verdict"] = same ? "reproduces" : "differs";
  v.line["claimed"] = summary_json(c.claimed);
  v.status = same ? 0 : 1;
  return v;
}

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds NO_WAIT{0};
constexpr std::size_t NAME_HEX_DIGITS = 6;

// The data folder, which the records' lock guards, replays folder and all.
fs::path data_folder(const Dir& directory) { return path(SCORES_FILE, directory).parent_path(); }

}  // namespace

std::string new_replay_name() {
  std::string stamp = platform::utc_now_text("%Y%m%d-%H%M%S");
  if (stamp.empty()) stamp = "run";
  // Two runs in the same second share a stamp; the random digits after it tell them apart.
  return stamp + "-" + _random_hex(NAME_HEX_DIGITS) + std::string(REPLAY_SUFFIX);
}

SaveResult _save_replay(std::string_view name, std::span<const std::uint8_t> bytes, const Dir& directory,
                        std::chrono::milliseconds wait) {
  try {
    if (!replay_name_ok(name)) return SaveResult::failed;
    std::lock_guard process(persistence_lock());
    FolderLock folder(data_folder(directory), wait);
    if (!folder.held()) return SaveResult::busy;
    return write_bytes_atomic(replays_folder(directory) / std::string(name), bytes) ? SaveResult::saved
                                                                                    : SaveResult::failed;
  } catch (...) {
    return SaveResult::failed;
  }
}

SaveResult _add_recorded_score(const std::string& name, json run, std::string_view replay_name,
                               std::span<const std::uint8_t> bytes, const Dir& directory,
                               std::chrono::milliseconds wait, std::optional<int>& rank) {
  rank.reset();
  if (bytes.empty()) return _add_score(name, run, directory, wait, rank);
  try {
    std::lock_guard process(persistence_lock());
    FolderLock folder(data_folder(directory), wait);
    if (!folder.held()) return SaveResult::busy;
    // Each save below takes the folder again without waiting, which the holder always may.
    if (const SaveResult r = _save_replay(replay_name, bytes, directory, NO_WAIT); r != SaveResult::saved) return r;
    // The recording is on disk before its row is written, so no row names a file that was never
    // stored. If the row then fails, a retry under the same name writes over that file.
    run["replay"] = std::string(replay_name);
    const SaveResult r = _add_score(name, run, directory, NO_WAIT, rank);
    // A run too low for the table leaves its file unnamed: it goes at once.
    if (r == SaveResult::saved) _prune_replays(directory);
    return r;
  } catch (...) {
    return SaveResult::failed;
  }
}

// Takes only the persistence lock itself; _add_recorded_score calls it with the folder already
// held.
void _prune_replays(const Dir& directory) {
  try {
    std::lock_guard process(persistence_lock());
    const std::optional<std::vector<ScoreEntry>> table = _read_scores(directory);
    // Without the table every recording would look unnamed and be deleted.
    if (!table) return;
    // The last run's recording may have no row to name it, so it is put in the set from the start.
    std::set<std::string> kept{std::string(LAST_REPLAY)};
    for (const ScoreEntry& e : *table)
      if (!e.replay.empty()) kept.insert(e.replay);
    std::string damaged;
    const ReadStatus copy = _read_bytes(damaged_copy_path(path(SCORES_FILE, directory)), damaged);
    // The damaged table may still name recordings. A missing copy names none, but one that is
    // there and cannot be read in full could name any, so nothing is deleted.
    if (copy != ReadStatus::read && copy != ReadStatus::missing) return;
    std::error_code ec;
    for (fs::directory_iterator it(replays_folder(directory), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      // The damaged copy may not parse, so a name anywhere in its text is enough to keep the file.
      if (!replay_name_ok(file) || kept.contains(file) || damaged.find(file) != std::string::npos) continue;
      std::error_code entry_ec;
      // Only plain files: a link or a folder under a game's name is not the game's.
      if (it->symlink_status(entry_ec).type() == fs::file_type::regular) fs::remove(it->path(), entry_ec);
    }
  } catch (...) {
    // What is not removed now goes at a later save.
  }
}

}  // namespace vextaris::storage
