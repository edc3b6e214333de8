#pragma once
// What the program needs to know about the system it runs on. The platform
// module is where every difference between systems lives, behind plain
// functions; no other folder tests which system it is built for. Every
// module may use it; it uses no other module.
//   os.hpp            which system, environment, home and temporary folders,
//                     process and user ids
//   paths.hpp         the program's own folder and its assets
//   files.hpp         reading outside files warily, owner-only files and
//                     folders, replacing a file by a rename, signal-safe writes
//   file_lock.hpp     the advisory lock between processes
//   clock.hpp         calendar time, UTC and local, and the zone's offset
//   desktop.hpp       known folders, the file manager, detached programs,
//                     the native message box
//   stack_trace.hpp   the calls that led somewhere, and those of the last throw
//   fatal_signal.hpp  the handler of fatal signals and the exit that follows
//   utf8.hpp          code points, for lengths and cuts
//   sdl_ptr.hpp       RAII owners of SDL's objects
//   windows_api.hpp   <windows.h> as the Windows branches include it
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vextaris::platform {

enum class Os { windows, macos, other };

Os current_os();
// The text with A-Z turned to a-z; every other byte as it is.
std::string ascii_lower(std::string_view text);

// This process's id, for names no other process picks.
unsigned long long process_id();
// The user id where the system shares folders such as /tmp between users by
// it; absent on Windows, whose temporary folder is per user.
std::optional<unsigned long> user_id();

// Sets an environment variable of this process (and of the programs it
// starts); an existing one is left as it is unless replace. False when the
// system refused.
bool set_env(std::string_view name, std::string_view value, bool replace);

// Gives the calling thread a name for debuggers and system monitors (Linux
// keeps its first 15 bytes); where the system has no such name, nothing.
void name_this_thread(std::string_view name);
// Names another thread from outside where the system allows it (Linux), so
// the name is there as soon as the thread is; elsewhere nothing, and the
// thread names itself.
void name_thread(std::thread& thread, std::string_view name);

// Short lower-case system name for logs: "linux", "windows", "darwin", ...
std::string os_short_name();

// Reads one environment variable; absent when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
std::optional<std::string> process_env(std::string_view name);
// The value when set and not empty.
std::optional<std::string> non_empty(const std::optional<std::string>& value);
// The value when it is an absolute path on os: "/..." elsewhere; "C:/...",
// "C:\..." or "\\server\..." on Windows. Empty and relative values count as
// not set: the folder the game happened to start in is no place for its files.
std::optional<std::string> absolute_path(Os os, const std::optional<std::string>& value);

// The home folder the password database gives the user; absent where there
// is no entry (a container run under a bare user id) and on Windows.
std::optional<std::string> account_home();
using AccountLookup = std::function<std::optional<std::string>()>;

// The user's home folder: USERPROFILE on Windows, HOME elsewhere, then the
// password database; absent when none of them is an absolute path.
std::optional<std::string> home_dir(Os os, const EnvLookup& env, const AccountLookup& account = account_home);

// The system's folder for temporary files: TEMP or TMP on Windows, TMPDIR
// elsewhere, when absolute; else C:/Windows/Temp or /tmp.
std::string temp_dir(Os os, const EnvLookup& env);

}  // namespace vextaris::platform
