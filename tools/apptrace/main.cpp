// Runs the real App without a window on a clock of its own, one tick per
// pass, feeding it timed input from a script, and prints one JSON line per
// tick with the App's state and everything its panels read. For tests and
// for finding faults:
//   apptrace --seed N --script FILE [--ticks T]
// The script holds JSON lines such as {"tick": 40, "key_down": "enter"},
// read by apptrace/script.hpp.
#include <SDL.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_loop.hpp"
#include "app/media.hpp"
#include "apptrace/script.hpp"
#include "audio/null_audio.hpp"
#include "core/numbers.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "sharecard/share.hpp"

namespace {

using nlohmann::json;
namespace app = vextaris::app;
namespace core = vextaris::core;
namespace trace = vextaris::apptrace;

int usage(const std::string& why) {
  std::fprintf(stderr, "apptrace: %s\nusage: apptrace --seed N --script FILE [--ticks T]\n", why.c_str());
  return 2;
}

using ordered = nlohmann::ordered_json;

ordered opt(const std::optional<std::string>& v) { return v ? ordered(*v) : ordered(nullptr); }

// The tick first, then the App's fields in the order the App lists them.
ordered line_of(long long tick, const app::App& a) {
  ordered j{{"tick", tick},
            {"state", app::state_name(a.state)},
            {"menu_idx", a.menu_idx},
            {"diff_idx", a.diff_idx},
            {"kbd", a.kbd},
            {"anim_tick", a.anim_tick},
            {"audio_muted", a.audio_muted()},
            {"fullscreen", a.fullscreen()},
            {"settings", {{"music", a.settings.music}, {"reduce_fx", a.settings.reduce_fx}}},
            {"score_saved", a.score_saved},
            {"initials", a.initials},
            {"initials_focus", a.initials_focus},
            {"initials_sel", a.initials_sel},
            {"over_focus", opt(a.over_focus)},
            {"over_line", a.over_line},
            {"over_hint", a.over_hint},
            {"last_fresh", a.last_fresh},
            {"story_title", a.story_title},
            {"story_lines", a.story_lines},
            {"story_chars", a.story_chars},
            {"story_hint", a.story_hint},
            {"up_title", a.up_title},
            {"up_lines", a.up_lines},
            {"up_chars", a.up_chars},
            {"up_idx", a.up_idx},
            {"ship_sel", a.ship_sel},
            {"progress", {{"max_sector", a.progress.max_sector}, {"max_boss_sector", a.progress.max_boss_sector}}},
            {"high_score", a.high_score()},
            {"board_note", a.board_note()},
            {"share_message", a.share_message().first},
            {"unlocked_ships", a.unlocked_ships()},
            {"selected_ship", a.selected_ship()},
            {"pressed_id", opt(a.pressed_id)}};
  if (a.game)
    j["game"] = {{"tick", a.game->tick},
                 {"state", core::name(a.game->state)},
                 {"wave", a.game->wave},
                 {"score", a.game->score},
                 {"lives", a.game->player.lives}};
  return j;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<long long> seed;
  std::string script_path;
  long long ticks = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "-h" || flag == "--help") {
      std::puts("usage: apptrace --seed N --script FILE [--ticks T]");
      return 0;
    }
    if (i + 1 >= argc) return usage("missing value for " + flag);
    const std::string value = argv[++i];
    if (flag == "--seed") {
      seed = trace::parse_whole(value, LLONG_MIN, LLONG_MAX);
      if (!seed)
        return usage("--seed wants a whole number from " + std::to_string(LLONG_MIN) + " to " +
                     std::to_string(LLONG_MAX) + ", not " + value);
    } else if (flag == "--script") {
      script_path = value;
    } else if (flag == "--ticks") {
      const auto t = trace::parse_whole(value, 0, trace::MAX_TICK);
      if (!t)
        return usage("--ticks wants a whole number from 0 to " + std::to_string(trace::MAX_TICK) + ", not " + value);
      ticks = *t;
    } else {
      return usage("unknown option " + flag);
    }
  }
  if (!seed) return usage("--seed is required");
  if (script_path.empty()) return usage("--script is required");

  std::map<long long, std::vector<SDL_Event>> script;
  std::error_code ec;
  std::ifstream in(script_path, std::ios::binary);
  if (!in || std::filesystem::is_directory(script_path, ec)) return usage("cannot read " + script_path);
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
  std::filesystem::path data;
  if (const char* d = getenv("VEXTARIS_DATA_DIR"); d && *d) {
    data = d;
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "vextaris-apptrace-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return usage("cannot make a temporary data folder");
    data = pattern;
  }
  app::seed_random_source(*seed);
  if (!app::init_media()) {
    std::fprintf(stderr, "apptrace: video would not start: %s\n", SDL_GetError());
    return 1;
  }
  int status = 0;
  {
    vextaris::leaderboard::NullLeaderboard board;
    app::App a(std::make_unique<vextaris::audio::NullAudio>(false), &board, data);
    // Cards go into the trace's own folder, and no file manager is ever opened.
    setenv("VEXTARIS_SHARE_DIR", (data / "cards").c_str(), 1);
    auto cards = vextaris::sharecard::make_sharer(*a.renderer->sprites, *a.renderer->fonts, false);
    a.sharer = [cards](const nlohmann::json& run, const std::string& initials, bool) {
      return cards(run, initials, false);
    };
    std::ios::sync_with_stdio(false);
    double ts = 1000;
    a.reset_clock();
    a.advance(ts);
    for (long long t = 0; t < ticks && a.running; ++t) {
      if (auto it = script.find(t); it != script.end())
        for (const SDL_Event& e : it->second) {
          // The keyboard's modifier state is the key event's, as SDL has it
          // when the event is handled (the initials field asks for it).
          if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) SDL_SetModState(static_cast<SDL_Keymod>(e.key.keysym.mod));
          a.handle_event(e);
        }
      ts += vextaris::app::STEP_MS;
      if (a.advance(ts) > 0 || a.dirty) a.render();
      std::cout << line_of(t, a).dump() << '\n';
    }
    a.close();
    std::cout.flush();
    if (!std::cout) status = 1;
  }
  app::quit_media();
  return status;
}
