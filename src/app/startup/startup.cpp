#include "app/startup/startup.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "app/startup/crash.hpp"
#include "app/startup/media.hpp"
#include "app/state/app.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/window.hpp"
#include "audio/audio.hpp"
#include "audio/null_audio.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "platform/files.hpp"
#include "platform/os.hpp"
#include "storage/data_dir.hpp"
#include "storage/records.hpp"
#include "storage/replays.hpp"

namespace vextaris::app {

namespace fs = std::filesystem;

namespace {

void set_if_unset(const char* name, const char* value) { (void)platform::set_env(name, value, false); }

// The recording --replay names, read into `replay`; false when it cannot be
// watched, which is said with its reason before any window opens.
bool replay_to_watch(const Options& o, std::ostream& err, std::optional<core::Replay>& replay) {
  if (!o.replay) return true;
  core::ReplayRead read = storage::load_replay_file(*o.replay);
  if (!read.replay) {
    err << APP_NAME << ": cannot watch " << *o.replay << ": " << core::replay_error_text(read.error) << std::endl;
    return false;
  }
  replay = std::move(read.replay);
  return true;
}

}  // namespace

fs::path make_selftest_dir() {
  const auto made = platform::make_unique_folder((fs::temp_directory_path() / "vextaris-selftest-").string());
  if (!made) throw std::runtime_error(std::string("could not create a temporary folder: ") + std::strerror(errno));
  return *made;
}

std::unique_ptr<audio::AudioInterface> make_audio(bool enabled, const fs::path& directory,
                                                  const nlohmann::json* settings) {
  const bool muted = storage::load_muted(directory);
  if (!enabled) return std::make_unique<audio::NullAudio>(muted);
  try {
    audio::AudioOptions options;
    options.muted = muted;
    options.music_enabled =
        settings ? storage::normalize_settings(*settings).music : storage::load_settings(directory).music;
    auto made = std::make_unique<audio::Audio>(std::move(options));
    // Opened now, not at the first sound: a machine without sound is known
    // at start, and the menus show it from their first frame.
    made->init();
    return made;
  } catch (...) {
    return std::make_unique<audio::NullAudio>(muted);
  }
}

std::unique_ptr<leaderboard::LeaderboardInterface> make_leaderboard() {
  try {
    // No service named anywhere: the game is simply offline.
    if (!leaderboard::resolve_url().empty()) return std::make_unique<leaderboard::LeaderboardClient>();
  } catch (...) {
  }
  return std::make_unique<leaderboard::NullLeaderboard>();
}

int run_game(const RunGameArgs& args) {
  MediaSession media;
  require_display();
  Window window(args.fullscreen);
  const auto own = args.leaderboard ? nullptr : make_leaderboard();
  App app(make_audio(args.audio), args.leaderboard ? args.leaderboard : own.get(), std::nullopt, args.viewport_mode,
          &window, nullptr, args.debug_start ? args.debug_start : debug_start_from_env());
  app.fit_viewport();
  if (args.replay) app.watch_replay(*args.replay);
  try {
    app.run();
  } catch (...) {
    app.close();
    throw;
  }
  app.close();
  return 0;
}

int main_entry(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  const ParsedArgs parsed = parse_args(argv);
  if (parsed.exit_status) {
    out << parsed.out;
    err << parsed.err;
    return *parsed.exit_status;
  }
  const Options& o = parsed.options;
  if (o.version) {
    out << version_line();
    return 0;
  }
  // Before the guard: a check writes nothing, not even a crash log.
  if (o.verify) {
    const storage::FileVerdict v = storage::verify_replay_file(*o.verify);
    out << v.line.dump() << std::endl;
    return v.status;
  }
  std::optional<core::Replay> replay;
  if (!replay_to_watch(o, err, replay)) return 1;
  install_fatal_signal_handlers(o.selftest);
  // The self-check's own data folder: never the player's, even when
  // VEXTARIS_DATA_DIR names one. Gone again unless the check failed, when it
  // keeps the crash log the message points to.
  std::optional<fs::path> scratch;
  auto drop_scratch = [&] {
    std::error_code ec;
    if (scratch) fs::remove_all(*scratch, ec);
  };
  return run_guarded(
      [&]() -> int {
        if (o.selftest) {
          set_if_unset("SDL_VIDEODRIVER", "dummy");
          set_if_unset("SDL_AUDIODRIVER", "dummy");
          scratch = make_selftest_dir();
          (void)platform::set_env(storage::ENV_DATA_DIR, scratch->string(), true);
        }
        if (auto problem = media_library_problem()) {
          err << APP_NAME << " needs SDL2: " << *problem << std::endl;
          drop_scratch();
          return 1;
        }
        if (o.selftest) {
          selftest();
          drop_scratch();
          out << "OK" << std::endl;
          return 0;
        }
        RunGameArgs args;
        args.fullscreen = o.fullscreen;
        args.audio = !o.no_audio;
        args.viewport_mode = o.integer_scale ? "integer" : "auto";
        args.replay = std::move(replay);
        try {
          return run_game(args);
        } catch (const NoDisplay& e) {
          err << APP_NAME << ": " << e.what() << std::endl;
          return 1;
        }
      },
      o.selftest);
}

}  // namespace vextaris::app
