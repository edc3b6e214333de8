#include "platform/os.hpp"

#include <cstdlib>
#if !defined(_WIN32)
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>

namespace vextaris::platform {

Os current_os() {
#if defined(_WIN32)
  return Os::windows;
#elif defined(__APPLE__)
  return Os::macos;
#else
  return Os::other;
#endif
}

std::string os_short_name() {
#if defined(_WIN32)
  return "windows";
#else
  struct utsname u {};
  if (uname(&u) != 0) return "unknown";
  std::string name = u.sysname;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
#endif
}

std::optional<std::string> process_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> non_empty(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

std::string home_dir(Os os, const EnvLookup& env) {
  if (auto h = non_empty(env(os == Os::windows ? "USERPROFILE" : "HOME"))) return *h;
#if !defined(_WIN32)
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
#endif
  return ".";
}

}  // namespace vextaris::platform
