#pragma once
// What the program needs to know about the system it runs on.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vextaris::platform {

enum class Os { windows, macos, other };

Os current_os();
// Short lower-case system name for logs: "linux", "windows", "darwin", ...
std::string os_short_name();

// Reads one environment variable; absent when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
std::optional<std::string> process_env(std::string_view name);
// The value when set and not empty.
std::optional<std::string> non_empty(const std::optional<std::string>& value);

// The user's home folder: USERPROFILE on Windows, HOME elsewhere, then the
// password database; "." as the last resort.
std::string home_dir(Os os, const EnvLookup& env);

}  // namespace vextaris::platform
