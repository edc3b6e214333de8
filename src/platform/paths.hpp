#pragma once
// Where the program's own files are: the folder that holds assets/.
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace vextaris::platform {

namespace fs = std::filesystem;

// The folder of the running executable.
fs::path exe_dir();

// A packaged build unpacks into unpack_dir (APPDIR of an AppImage); its files
// are in the vextaris folder there. Otherwise the build tree keeps assets/
// beside the program, and an installed copy under ../share/vextaris.
fs::path base_dir_for(const fs::path& exe, const fs::path& unpack_dir);
fs::path base_dir();

fs::path asset_path(std::initializer_list<std::string_view> parts);

}  // namespace vextaris::platform
