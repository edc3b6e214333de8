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
std::filesystem::path data_dir_for(platform::Os os, const platform::EnvLookup& env);

// The file name in directory, or in data_dir() when directory is empty.
std::filesystem::path path(std::string_view name, const std::filesystem::path& directory = {});

}  // namespace vextaris::storage
