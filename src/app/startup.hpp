#pragma once
// From the command line to a running game, and back to an exit status.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.hpp"
#include "audio/null_audio.hpp"
#include "leaderboard/null_leaderboard.hpp"

namespace vextaris::app {

struct RunGameArgs {
  bool fullscreen = false;
  bool audio = true;
  std::string viewport_mode = "auto";
  leaderboard::NullLeaderboard* leaderboard = nullptr;
  std::optional<DebugStart> debug_start;
};

// 0 once the window has been closed; errors go on to the guard.
int run_game(const RunGameArgs& args = {});

audio::NullAudio make_audio(bool enabled = true, const std::filesystem::path& directory = {},
                            const nlohmann::json* settings = nullptr);
leaderboard::NullLeaderboard _real_leaderboard();

// The headless run of --selftest; throws at the first unmet expectation.
bool selftest(int frames = 120);

// The whole program: exit status 0, 1 or 2.
int main_entry(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace vextaris::app
