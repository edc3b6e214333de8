#pragma once
// From the command line to a running game, and back to an exit status.
//
// The shell's start-up folder: startup.hpp (the road from main to the frame
// loop), cli.hpp (flags and the debug start), media.hpp (SDL and its
// companions started and stopped), crash.hpp (the guard that writes the crash
// log), selftest.cpp (the self-check), throw_hook.cpp (where an exception was
// thrown, for the crash log, in the programs that opt in).
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <memory>
#include "app/startup/cli.hpp"

#include "audio/audio_interface.hpp"
#include "core/replay.hpp"
#include "leaderboard/leaderboard_interface.hpp"

namespace vextaris::app {

struct RunGameArgs {
  bool fullscreen = false;
  bool audio = true;
  std::string viewport_mode = "auto";
  leaderboard::LeaderboardInterface* leaderboard = nullptr;  // the own one when absent
  std::optional<DebugStart> debug_start;
  std::optional<core::Replay> replay;  // opened in the viewer instead of the title menu
};

// 0 once the window has been closed; errors go on to the guard.
int run_game(const RunGameArgs& args = {});

// The audio object with the saved mute flag: the mixer-backed one, whose
// music switch comes from `settings` (or the saved settings) and whose every
// change of the mute flag the App it is given to saves; silent when not
// `enabled` or when it cannot be made.
std::unique_ptr<audio::AudioInterface> make_audio(bool enabled = true, const std::filesystem::path& directory = {},
                                                  const nlohmann::json* settings = nullptr);
// The leaderboard client: the online one when a service URL is configured
// (caller, VEXTARIS_SUPABASE_URL or the build's default) and it can be made,
// else the offline one.
std::unique_ptr<leaderboard::LeaderboardInterface> make_leaderboard();

// The headless run of --selftest; throws at the first unmet expectation.
bool selftest(int frames = 120);
// A new empty folder "vextaris-selftest-..." in the system's temporary folder.
std::filesystem::path make_selftest_dir();

// The whole program: exit status 0, 1 or 2.
int main_entry(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace vextaris::app
