#pragma once
// The command line and the debug start taken from the environment.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.hpp"

namespace vextaris::app {

inline constexpr std::string_view APP_NAME = "Vextaris KORVANE";
inline constexpr std::string_view TITLE = APP_NAME;
inline constexpr std::string_view VERSION = "1.0.0";
inline constexpr std::string_view PROGRAM = "vextaris";

struct Options {
  bool version = false;
  bool selftest = false;
  bool windowed = false;
  bool fullscreen = false;
  bool no_audio = false;
  bool integer_scale = false;
  // A recording to check and print the verdict of, with no window.
  std::optional<std::string> verify;
  std::optional<std::string> replay;  // a recording to watch instead of the menus
};

// When exit_status is set the program prints out and err and ends with it
// (help: 0, usage error: 2); otherwise options hold the flags.
struct ParsedArgs {
  Options options;
  std::optional<int> exit_status;
  std::string out;
  std::string err;
};

ParsedArgs parse_args(const std::vector<std::string>& argv);
std::string usage_text();
std::string help_text();
std::string version_line();

struct DebugStart {
  long long wave = 1;
  std::optional<std::string> ship;
};

inline constexpr long long MAX_DEBUG_WAVE = 1LL << 53;

// Only with VEXTARIS_DEBUG exactly "1"; applied to every new run, never saved.
std::optional<DebugStart> debug_start_from_env(const platform::EnvLookup& env = platform::process_env);

}  // namespace vextaris::app
