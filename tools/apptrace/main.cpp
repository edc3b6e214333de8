// Runs the real App without a window, exactly one tick per pass of its loop,
// feeding it the input of a script, and prints one JSON line per tick with
// the App's state and everything its panels read. For tests and for finding
// faults; the README describes the script and the output:
//   apptrace --seed N --script FILE [--ticks T] [--replays DIR]
#include <SDL.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/media.hpp"
#include "app/state/app.hpp"
#include "apptrace/script.hpp"
#include "audio/null_audio.hpp"
#include "core/rules.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "sharecard/share.hpp"

namespace {

namespace app = vextaris::app;
namespace core = vextaris::core;
namespace fs = std::filesystem;
namespace trace = vextaris::apptrace;
using ordered = nlohmann::ordered_json;

constexpr const char* USAGE = "usage: apptrace --seed N --script FILE [--ticks T] [--replays DIR]";

int usage(const std::string& why) {
  std::fprintf(stderr, "apptrace: %s\n%s\n", why.c_str(), USAGE);
  return 2;
}

ordered opt(const std::optional<std::string>& v) { return v ? ordered(*v) : ordered(nullptr); }

// What the panels read of the game: its figures, the upgrades on offer and
// the levels taken; the tick, state and lives to follow it by.
ordered game_of(const core::Game* g) {
  if (!g) return nullptr;
  ordered levels = ordered::object();
  for (std::size_t i = 0; i < core::UPGRADE_IDS.size(); ++i)
    levels[std::string(core::UPGRADE_IDS[i])] = g->player.upgrades[i];
  return {{"tick", g->tick},
          {"state", core::name(g->state)},
          {"sector", g->sector},
          {"wave", g->wave},
          {"score", g->score},
          {"lives", g->player.lives},
          {"best_combo", g->best_combo},
          {"upgrade_options", g->upgrade_options},
          {"upgrades", levels}};
}

// The pass first, then every field and query the panels read, in the order
// the App lists them, then the widget being pressed.
ordered line_of(long long pass, const app::App& a) {
  const auto& s = a.settings();
  const vextaris::screens::PanelView v = a.panel_view();
  ordered rows = ordered::array();
  for (const app::BoardRow& r : a.board_rows())
    rows.push_back({{"name", r.name}, {"score", r.score}, {"difficulty", r.difficulty}});
  const auto [share_text, share_failed] = a.share_message();
  return {{"tick", pass},
          {"state", app::state_name(a.state())},
          {"menu_idx", v.menu_idx},
          {"diff_idx", v.diff_idx},
          {"kbd", v.kbd},
          {"settings",
           {{"sensitivity", s.sensitivity},
            {"vibration", s.vibration},
            {"auto_fire", s.auto_fire},
            {"music", s.music},
            {"reduce_fx", s.reduce_fx},
            {"music_level", s.music_level},
            {"effects_level", s.effects_level}}},
          {"settings_idx", v.settings_idx},
          {"audio_muted", a.audio_muted()},
          {"fullscreen", a.fullscreen()},
          {"anim_tick", a.anim_tick()},
          {"game", game_of(a.game())},
          {"score_saved", v.score_saved},
          {"initials", v.initials},
          {"initials_focus", v.initials_focus},
          {"initials_sel", v.initials_sel},
          {"over_focus", opt(v.over_focus)},
          {"story_title", v.story_title},
          {"story_lines", v.story_lines},
          {"story_chars", v.story_chars},
          {"story_hint", v.story_hint},
          {"up_title", v.up_title},
          {"up_lines", v.up_lines},
          {"up_chars", v.up_chars},
          {"up_idx", v.up_idx},
          {"ship_sel", v.ship_sel},
          {"progress", {{"max_sector", a.progress().max_sector}, {"max_boss_sector", a.progress().max_boss_sector}}},
          {"over_line", v.over_line},
          {"over_hint", v.over_hint},
          {"last_fresh", v.last_fresh},
          {"board_rows", rows},
          {"board_note", a.board_note()},
          {"high_score", a.high_score()},
          {"share_message", {{"text", share_text}, {"failed", share_failed}}},
          {"unlocked_ships", a.unlocked_ships()},
          {"selected_ship", a.selected_ship()},
          {"pressed_id", opt(a.pressed_id())}};
}

// The data folder of one run: the one VEXTARIS_DATA_DIR names, kept, or a
// fresh temporary one, removed when the run ends.
class DataFolder {
 public:
  DataFolder() {
    if (const char* d = getenv("VEXTARIS_DATA_DIR"); d && *d) {
      path_ = d;
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "vextaris-apptrace-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = own_ = pattern;
  }
  ~DataFolder() {
    std::error_code ec;
    if (!own_.empty()) fs::remove_all(own_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  const fs::path& path() const { return path_; }  // empty when no folder could be made

 private:
  fs::path path_;
  fs::path own_;
};

// Each run's recording, as run-1.vxr, run-2.vxr ... in a folder: once the
// run has ended, or as far as it got when the script ends mid-run.
class RunFiles {
 public:
  explicit RunFiles(fs::path folder) : folder_(std::move(folder)) {}
  // After every pass: a run that has just ended is written.
  void follow(const app::App& a) {
    if (folder_.empty()) return;
    if (a.recording_done() && !written_) write(a.recording());
    written_ = a.recording_done();
  }
  // At the end of the script: the run still going, claiming what it has.
  void finish(const app::App& a) {
    if (folder_.empty() || !a.game() || a.recording_done()) return;
    core::Replay r = a.recording();
    r.claimed = core::replay_summary(*a.game());
    write(r);
  }
  bool ok() const { return ok_; }

 private:
  void write(const core::Replay& r) {
    const std::vector<std::uint8_t> bytes = core::write_replay(r);
    std::ofstream out(folder_ / ("run-" + std::to_string(++count_) + ".vxr"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) ok_ = false;
  }
  fs::path folder_;
  int count_ = 0;
  bool written_ = false;
  bool ok_ = true;
};

// Every pass: the script's input for it, one tick, the frame (a pass that
// ticks draws, so the panels' widgets are there for the next press), a line.
int run(const std::map<long long, std::vector<SDL_Event>>& script, long long ticks, const fs::path& data,
        RunFiles& runs) {
  vextaris::leaderboard::NullLeaderboard board;
  app::App a(std::make_unique<vextaris::audio::NullAudio>(false), &board, data);
  // Cards go into the run's own folder under a fixed name, so the share line
  // reads the same on every run; no file manager is ever opened.
  setenv("VEXTARIS_SHARE_DIR", (data / "Pictures" / vextaris::sharecard::APP_FOLDER).c_str(), 1);
  auto cards = vextaris::sharecard::make_sharer(*a.renderer().sprites(), *a.renderer().fonts(), false);
  a.set_sharer(
      [cards](const nlohmann::json& run, const std::string& initials, bool) { return cards(run, initials, false); });
  std::ios::sync_with_stdio(false);
  a.reset_clock();
  for (long long pass = 0; pass < ticks && a.running(); ++pass) {
    if (auto it = script.find(pass); it != script.end())
      for (const SDL_Event& e : it->second) {
        // The keyboard's modifier state is the key event's, as SDL has it
        // when the event is handled (the initials field asks for it).
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) SDL_SetModState(static_cast<SDL_Keymod>(e.key.keysym.mod));
        a.handle_event(e);
      }
    a.update_game();
    a.render();
    runs.follow(a);
    std::cout << line_of(pass, a).dump() << '\n';
  }
  runs.finish(a);
  a.close();
  std::cout.flush();
  if (!runs.ok()) std::fprintf(stderr, "apptrace: a recording could not be written\n");
  // With VEXTARIS_CHECK_FRAMES=1 every frame was also drawn whole.
  if (a.frames_differing() > 0)
    std::fprintf(stderr, "apptrace: %lld frames drawn in parts differ from the whole frame\n", a.frames_differing());
  return std::cout && runs.ok() && a.frames_differing() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<long long> seed;
  std::string script_path;
  fs::path replays;
  long long ticks = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "-h" || flag == "--help") {
      std::puts(USAGE);
      return 0;
    }
    if (flag != "--seed" && flag != "--script" && flag != "--ticks" && flag != "--replays")
      return usage("unknown option " + flag);
    if (i + 1 >= argc) return usage("missing value for " + flag);
    const std::string value = argv[++i];
    if (flag == "--seed") {
      seed = trace::parse_whole(value, LLONG_MIN, LLONG_MAX);
      if (!seed)
        return usage("--seed wants a whole number from " + std::to_string(LLONG_MIN) + " to " +
                     std::to_string(LLONG_MAX) + ", not " + value);
    } else if (flag == "--script") {
      script_path = value;
    } else if (flag == "--replays") {
      replays = value;
      std::error_code dir_ec;
      if (value.empty() || !fs::is_directory(replays, dir_ec)) return usage("--replays wants a folder, not " + value);
    } else {
      const auto t = trace::parse_whole(value, 0, trace::MAX_TICK);
      if (!t)
        return usage("--ticks wants a whole number from 0 to " + std::to_string(trace::MAX_TICK) + ", not " + value);
      ticks = *t;
    }
  }
  if (!seed) return usage("--seed is required");
  if (script_path.empty()) return usage("--script is required");

  // The whole script is read before anything is made, so a refused line leaves nothing behind.
  std::map<long long, std::vector<SDL_Event>> script;
  std::error_code ec;
  std::ifstream in(script_path, std::ios::binary);
  if (!in || fs::is_directory(script_path, ec)) return usage("cannot read " + script_path);
  std::string text;
  for (long long n = 1; std::getline(in, text); ++n) {
    const trace::Parsed p = trace::parse_line(text);
    if (!p.error.empty()) {
      std::fprintf(stderr, "apptrace: %s:%lld: %s\n", script_path.c_str(), n, p.error.c_str());
      return 2;
    }
    if (p.line) {
      auto& at = script[p.line->tick];
      at.insert(at.end(), p.line->events.begin(), p.line->events.end());
    }
  }
  if (in.bad()) return usage("cannot read " + script_path);

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  app::seed_random_source(*seed);
  if (!app::init_media()) {
    std::fprintf(stderr, "apptrace: video would not start: %s\n", SDL_GetError());
    return 1;
  }
  int status = 1;
  {
    const DataFolder data;
    if (data.path().empty()) {
      std::fprintf(stderr, "apptrace: cannot make a temporary data folder\n");
    } else {
      try {
        RunFiles runs(replays);
        status = run(script, ticks, data.path(), runs);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "apptrace: %s\n", e.what());
      }
    }
  }
  app::quit_media();
  return status;
}
