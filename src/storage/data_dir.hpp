#pragma once
// The per-user folder that holds settings, scores, progress and the crash log.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os.hpp"

namespace vextaris::storage {

inline constexpr std::string_view APP_DIR_NAME = "VextarisKORVANE";
inline constexpr std::string_view ENV_DATA_DIR = "VEXTARIS_DATA_DIR";

// Computed anew on every call so a changed environment applies at once.
std::filesystem::path data_dir();
// Empty values count as not set, and so do relative ones except
// VEXTARIS_DATA_DIR, which is used unchanged. Without any home folder: a
// folder of the user's own in the system's temporary folder, made there and
// then; when one by that name is there already but is not the user's alone
// (another owner, open to others, a link), a private one with a random name
// instead, kept for the rest of the process.
std::filesystem::path data_dir_for(platform::Os os, const platform::EnvLookup& env,
                                   const platform::AccountLookup& account = platform::account_home);

// The file name in directory, or in data_dir() when directory is empty.
std::filesystem::path path(std::string_view name, const std::filesystem::path& directory = {});

// Makes the folder with its missing parents, each new one open to its owner
// only (0700, as the files in it are 0600); folders that exist are left as
// they are. True when the folder is there.
bool create_private_folders(const std::filesystem::path& folder);

}  // namespace vextaris::storage
