#pragma once
// Where the recordings of runs are kept: the replays folder of the data
// folder, one file per run, named by the game. The last run's recording is
// always there; the local top 10 names the others by file name, and a file
// no row names any more is removed. Written like the records: a temporary
// file renamed over the target, owner-only, under the data folder's lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/replay.hpp"
#include "storage/records.hpp"

namespace vextaris::storage {

inline constexpr std::string_view REPLAYS_DIR = "replays";
inline constexpr std::string_view LAST_REPLAY = "last.vxr";
inline constexpr std::string_view REPLAY_SUFFIX = ".vxr";
inline constexpr std::size_t REPLAY_NAME_MAX = 64;

// A name the game could have given: lower-case letters, digits, '-' and '_'
// before ".vxr", nothing that leads out of the folder.
bool replay_name_ok(std::string_view name);

// The replays folder in directory, or in the data folder when it is empty.
std::filesystem::path replays_folder(const std::filesystem::path& directory = {});

// A recording read from any file (at most the size a recording may take),
// with the reason when it cannot be watched: missing for a file that is not
// there or not a plain readable file. Never throws.
core::ReplayRead load_replay_file(const std::filesystem::path& file);
// The recording of that name in the replays folder; a name the game could
// not have given reads as missing.
core::ReplayRead load_replay(std::string_view name, const std::filesystem::path& directory = {});

// A recording file played again with no window: one JSON object of what it
// ends with, {"score", "wave", "duration_s", "ticks", "verdict"} and the
// "claimed" summary, or with the figures null and the "error" (the reason
// as the panels print it) when it cannot be read; and the exit status of a
// check, 0 reproduces, 1 differs, 2 unreadable. Reads that file only.
struct FileVerdict {
  nlohmann::ordered_json line;
  int status = 2;
};
FileVerdict verify_replay_file(const std::filesystem::path& file);
FileVerdict _verify_replay_file(const std::filesystem::path& file);  // may throw

using Bytes = std::vector<std::uint8_t>;

// A fresh name for a run's recording: the UTC time and random hex digits,
// "20261221-191503-9f3a1c.vxr".
std::string new_replay_name();

// The recording written under that plain name in the replays folder,
// waiting at most `wait` for the data folder. Never throws.
SaveResult _save_replay(std::string_view name, std::span<const std::uint8_t> bytes, const Dir& directory,
                        std::chrono::milliseconds wait);

// A run for the local top 10 with its recording: the file first, then the
// row that names it, then every recording the table no longer names removed.
// Without bytes, the plain _add_score. A recording that cannot be written
// refuses the whole save, so no row ever names a file that is not there.
SaveResult _add_recorded_score(const std::string& name, json run, std::string_view replay_name,
                               std::span<const std::uint8_t> bytes, const Dir& directory,
                               std::chrono::milliseconds wait, std::optional<int>& rank);

// Removes the recordings of the game's naming that no top-10 row names, the
// last run's kept. Nothing goes while the table cannot be read cleanly, and
// a name the damaged copy of the table mentions stays for whoever mends it.
// The caller holds the data folder.
void _prune_replays(const Dir& directory);

}  // namespace vextaris::storage
