/*
 * Answers questions about the running system: which one it is, its ids, environment variables, and
 * the home and temporary folders. The folder functions take the system and the environment lookup
 * as arguments, so their rules for any system can be run on any other. Each candidate goes through
 * absolute_path, and one that is empty or relative gives way to the next.
 */
#include "platform/os.hpp"

#include <cstdlib>
#if defined(_WIN32)
#include <process.h>
#else
#include <pthread.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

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

unsigned long long process_id() {
#if defined(_WIN32)
  return static_cast<unsigned long long>(_getpid());
#else
  return static_cast<unsigned long long>(::getpid());
#endif
}

std::optional<unsigned long> user_id() {
#if defined(_WIN32)
  return std::nullopt;
#else
  return static_cast<unsigned long>(::getuid());
#endif
}

bool set_env(std::string_view name, std::string_view value, bool replace) {
  // Copied because a string_view need not end in a null, which the C calls require.
  const std::string n(name), v(value);
#if defined(_WIN32)
  // _putenv_s always overwrites, so the check comes first. An empty value removes the variable
  // here, while setenv keeps it, set to nothing.
  if (!replace && std::getenv(n.c_str())) return true;
  return _putenv_s(n.c_str(), v.c_str()) == 0;
#else
  return ::setenv(n.c_str(), v.c_str(), replace ? 1 : 0) == 0;
#endif
}

void name_this_thread(std::string_view name) {
#if defined(__linux__)
  // Linux allows 16 bytes with the terminator and refuses a longer name outright, so it is cut to
  // 15.
  pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
#elif defined(__APPLE__)
  pthread_setname_np(std::string(name).c_str());
#else
  // Windows names threads only from version 10 on; a name is not worth a
  // program that will not start on an older one.
  (void)name;
#endif
}

void name_thread(std::thread& thread, std::string_view name) {
#if defined(__linux__)
  pthread_setname_np(thread.native_handle(), std::string(name.substr(0, 15)).c_str());
#else
  (void)thread;
  (void)name;
#endif
}

std::string os_short_name() {
#if defined(_WIN32)
  return "windows";
#else
  struct utsname u {};
  if (uname(&u) != 0) return "unknown";
  return ascii_lower(u.sysname);
#endif
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<std::string> process_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  // Copied at once, since a later set_env may change or free what getenv pointed to.
  return std::string(v);
}

std::optional<std::string> non_empty(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

std::optional<std::string> absolute_path(Os os, const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  const std::string& v = *value;
  // False past the end, so short values need no length check of their own.
  auto slash = [&](std::size_t i) { return i < v.size() && (v[i] == '/' || (os == Os::windows && v[i] == '\\')); };
  if (os != Os::windows) return slash(0) ? value : std::nullopt;
  // "C:/x" passes. "C:x" does not, being relative to the drive's current folder, nor does "\x",
  // which names no drive.
  const bool drive = v.size() >= 3 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':' && slash(2);
  return drive || (slash(0) && slash(1)) ? value : std::nullopt;
}

std::optional<std::string> account_home() {
#if defined(_WIN32)
  return std::nullopt;
#else
  // The re-entrant form: data_dir() may be asked from any thread.
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  passwd pw{};
  passwd* found = nullptr;
  int err;
  // ERANGE means the buffer is too small. It doubles from 4096 up to 1 MiB at most; if that is
  // still too little, err stays set and the result is absent.
  while ((err = getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  // No entry for the user is not an error: err is 0 and found is null. pw_dir points into buf, so
  // it is copied before buf goes.
  if (err != 0 || !found || !found->pw_dir) return std::nullopt;
  return std::string(found->pw_dir);
#endif
}

std::optional<std::string> home_dir(Os os, const EnvLookup& env, const AccountLookup& account) {
  if (auto h = absolute_path(os, env(os == Os::windows ? "USERPROFILE" : "HOME"))) return h;
  // An empty account lookup is allowed and means there is no second source.
  return account ? absolute_path(os, account()) : std::nullopt;
}

std::string temp_dir(Os os, const EnvLookup& env) {
  if (os != Os::windows) return absolute_path(os, env("TMPDIR")).value_or("/tmp");
  if (auto t = absolute_path(os, env("TEMP"))) return *t;
  return absolute_path(os, env("TMP")).value_or("C:/Windows/Temp");
}
}  // namespace vextaris::platform
