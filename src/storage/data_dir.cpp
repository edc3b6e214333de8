#include "storage/data_dir.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;
using platform::non_empty;
using platform::Os;

fs::path data_dir_for(Os os, const platform::EnvLookup& env) {
  if (auto d = non_empty(env(ENV_DATA_DIR))) return fs::path(*d);
  const fs::path home = platform::home_dir(os, env);
  switch (os) {
    case Os::windows:
      return fs::path(non_empty(env("APPDATA")).value_or((home / "AppData" / "Roaming").string())) / APP_DIR_NAME;
    case Os::macos: return home / "Library" / "Application Support" / APP_DIR_NAME;
    case Os::other: break;
  }
  return fs::path(non_empty(env("XDG_DATA_HOME")).value_or((home / ".local" / "share").string())) / APP_DIR_NAME;
}

fs::path data_dir() { return data_dir_for(platform::current_os(), platform::process_env); }

fs::path path(std::string_view name, const fs::path& directory) {
  return (directory.empty() ? data_dir() : directory) / fs::path(name);
}

}  // namespace vextaris::storage
