#include "storage/data_dir.hpp"

#include <string>
#include <system_error>

#include "platform/files.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;
using platform::absolute_path;
using platform::non_empty;
using platform::Os;

namespace {

// With no home at all the temporary folder is the one place left. Windows
// keeps one per user; the shared /tmp gets the user id in the name, so two
// users never share a folder.
fs::path temp_data_dir(Os os, const platform::EnvLookup& env) {
  std::string name(APP_DIR_NAME);
  if (const auto uid = platform::user_id(); uid && os != Os::windows) {
    name += "-" + std::to_string(*uid);
    return platform::trusted_temp_folder(fs::path(platform::temp_dir(os, env)) / name);
  }
  return fs::path(platform::temp_dir(os, env)) / name;
}

}  // namespace

fs::path data_dir_for(Os os, const platform::EnvLookup& env, const platform::AccountLookup& account) {
  if (auto d = non_empty(env(ENV_DATA_DIR))) return fs::path(*d);
  const auto home = platform::home_dir(os, env, account);
  switch (os) {
    case Os::windows:
      if (auto a = absolute_path(os, env("APPDATA"))) return fs::path(*a) / APP_DIR_NAME;
      if (home) return fs::path(*home) / "AppData" / "Roaming" / APP_DIR_NAME;
      break;
    case Os::macos:
      if (home) return fs::path(*home) / "Library" / "Application Support" / APP_DIR_NAME;
      break;
    case Os::other:
      // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
      if (auto x = absolute_path(os, env("XDG_DATA_HOME"))) return fs::path(*x) / APP_DIR_NAME;
      if (home) return fs::path(*home) / ".local" / "share" / APP_DIR_NAME;
      break;
  }
  return temp_data_dir(os, env);
}

fs::path data_dir() { return data_dir_for(platform::current_os(), platform::process_env); }

fs::path path(std::string_view name, const fs::path& directory) {
  return (directory.empty() ? data_dir() : directory) / fs::path(name);
}

bool create_private_folders(const fs::path& folder) { return platform::create_private_folders(folder); }

}  // namespace vextaris::storage
