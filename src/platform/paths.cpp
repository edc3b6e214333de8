/*
 * Finds the folder that holds the program's assets, starting from where the executable lies, and
 * builds asset paths under it.
 */
#include "platform/paths.hpp"

#include <system_error>

#include "platform/os.hpp"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace vextaris::platform {

fs::path exe_dir() {
  std::error_code ec;
#if defined(__linux__)
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.parent_path();
#elif defined(__APPLE__)
  char buf[4096];
  uint32_t size = sizeof buf;
  if (_NSGetExecutablePath(buf, &size) == 0) return fs::weakly_canonical(buf, ec).parent_path();
#endif
  // Reached when the system cannot name the executable, or has no branch above.
  return fs::current_path(ec);
}

// The first folder that exists wins. With exe "/usr/bin" and no assets there,
// "/usr/share/vextaris" is tried; exe itself is the last resort.
fs::path base_dir_for(const fs::path& exe, const fs::path& unpack_dir) {
  std::error_code ec;
  if (!unpack_dir.empty() && fs::is_directory(unpack_dir / "vextaris", ec)) return unpack_dir / "vextaris";
  if (fs::is_directory(exe / "assets", ec)) return exe;
  const fs::path installed = exe.parent_path() / "share" / "vextaris";
  if (fs::is_directory(installed / "assets", ec)) return installed;
  return exe;
}

fs::path base_dir() {
  // Worked out on the first call and kept, so later changes to APPDIR have no effect.
  static const fs::path base = base_dir_for(exe_dir(), non_empty(process_env("APPDIR")).value_or(""));
  return base;
}

fs::path asset_path(std::initializer_list<std::string_view> parts) {
  fs::path p = base_dir() / "assets";
  for (std::string_view part : parts) p /= fs::path(part);
  return p;
}

}  // namespace vextaris::platform
