#pragma once
// Where the recordings of runs are kept: the replays folder of the data
// folder, one file per run, named by the game. The last run's recording is
// always there; the local top 10 names the others by file name.
#include <filesystem>
#include <string_view>

#include "core/replay.hpp"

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

}  // namespace vextaris::storage
