#pragma once
// The two things a share needs from the Windows shell. Built on Windows only.
#if defined(_WIN32)
#include <filesystem>
#include <optional>

namespace vextaris::sharecard::windows_shell {

// The current user's Pictures known folder; absent when the shell has none.
std::optional<std::filesystem::path> pictures_folder();
// explorer "/select,<path>", not waited for.
bool select_in_explorer(const std::filesystem::path& path);

}  // namespace vextaris::sharecard::windows_shell
#endif
