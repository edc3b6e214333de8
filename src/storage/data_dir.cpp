#include "storage/data_dir.hpp"

#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vextaris::storage {

namespace fs = std::filesystem;
using platform::absolute_path;
using platform::non_empty;
using platform::Os;

namespace {

#if !defined(_WIN32)
// Ours alone: a real folder (not a link), owned by us, that no one else may
// write into.
bool private_folder(const fs::path& folder) {
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The shared temporary folder's VextarisKORVANE-<uid> is only trusted when it
// is ours alone: anyone may have made it first, open to all, to read or
// replace what the game keeps there. It is made at once when missing, so no
// one can slip one in before the first save. Otherwise a folder of our own
// with a random name takes its place, the same one for the rest of the run.
fs::path trusted_temp_folder(const fs::path& wanted) {
  static std::mutex lock;
  static std::map<fs::path, fs::path> replaced;
  std::lock_guard guard(lock);
  if (const auto it = replaced.find(wanted); it != replaced.end()) return it->second;
  if (::mkdir(wanted.c_str(), 0700) != 0 && errno != EEXIST) return wanted;  // no temporary folder to make it in
  if (private_folder(wanted)) return wanted;
  std::string pattern = wanted.string() + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return wanted;  // the save will fail and say so
  replaced[wanted] = pattern;
  try {
    std::cerr << wanted.string() << " is not this user's alone; the game keeps its files in " << pattern
              << " for this run" << std::endl;
  } catch (...) {
  }
  return pattern;
}
#endif

// With no home at all the temporary folder is the one place left. Windows
// keeps one per user; the shared /tmp gets the user id in the name, so two
// users never share a folder.
fs::path temp_data_dir(Os os, const platform::EnvLookup& env) {
  std::string name(APP_DIR_NAME);
#if !defined(_WIN32)
  if (os != Os::windows) {
    name += "-" + std::to_string(getuid());
    return trusted_temp_folder(fs::path(platform::temp_dir(os, env)) / name);
  }
#endif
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

#if defined(_WIN32)
bool create_private_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}
#else
bool create_private_folders(const fs::path& folder) { return create_private_folders(folder.c_str()); }

bool create_private_folders(const char* folder) {
  struct stat st {};
  if (stat(folder, &st) == 0) return S_ISDIR(st.st_mode);
  char buf[PATH_MAX];
  const std::size_t n = std::strlen(folder);
  if (n == 0 || n >= sizeof buf) return false;
  std::memcpy(buf, folder, n + 1);
  // Each prefix from the top: mkdir leaves an existing folder as it is.
  for (std::size_t i = 1; i <= n; ++i) {
    if ((buf[i] != '/' && buf[i] != '\0') || buf[i - 1] == '/') continue;
    const char keep = buf[i];
    buf[i] = '\0';
    (void)mkdir(buf, 0700);
    buf[i] = keep;
  }
  return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}
#endif

}  // namespace vextaris::storage
