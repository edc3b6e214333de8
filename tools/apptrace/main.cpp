// Runs the real App without a window on a clock of its own, one tick per
// pass, feeding it timed input from a script, and prints one JSON line per
// tick with the App's state and everything its panels read. For tests and
// for finding faults:
//   apptrace --seed N --script FILE [--ticks T]
// The script holds JSON lines such as {"tick": 40, "key_down": "enter"},
// {"tick": 41, "key_up": "enter"}, {"tick": 90, "mouse_down": [480, 300]},
// {"tick": 91, "mouse_up": [480, 300]}, {"tick": 92, "mouse_move": [500, 310]}
// and {"tick": 120, "focus": false}.
#include <SDL.h>
#include <stdlib.h>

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
#include "audio/null_audio.hpp"
#include "core/numbers.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "sharecard/share.hpp"

namespace {

using nlohmann::json;
namespace app = vextaris::app;
namespace core = vextaris::core;

int usage(const std::string& why) {
  std::fprintf(stderr, "apptrace: %s\nusage: apptrace --seed N --script FILE [--ticks T]\n", why.c_str());
  return 2;
}

SDL_Keycode key_code(const std::string& name) {
  static const std::map<std::string, SDL_Keycode> named{
      {"arrowleft", SDLK_LEFT}, {"arrowright", SDLK_RIGHT}, {"arrowup", SDLK_UP},    {"arrowdown", SDLK_DOWN},
      {" ", SDLK_SPACE},        {"enter", SDLK_RETURN},     {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE},
      {"tab", SDLK_TAB},        {"delete", SDLK_DELETE},    {"shift", SDLK_LSHIFT}};
  if (auto it = named.find(name); it != named.end()) return it->second;
  return SDL_GetKeyFromName(name.c_str());
}

// The SDL events of one script line, in the order the line lists them.
std::vector<SDL_Event> events_of(const json& line) {
  std::vector<SDL_Event> out;
  auto point = [](const json& p, int& x, int& y) {
    if (p.is_array() && p.size() == 2) {
      x = static_cast<int>(core::_or0(p[0]));
      y = static_cast<int>(core::_or0(p[1]));
    }
  };
  for (auto it = line.begin(); it != line.end(); ++it) {
    SDL_Event e{};
    const std::string& k = it.key();
    if (k == "key_down" || k == "key_up") {
      e.type = k == "key_down" ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = key_code(it->is_string() ? it->get<std::string>() : "");
      e.key.state = k == "key_down" ? SDL_PRESSED : SDL_RELEASED;
    } else if (k == "mouse_down" || k == "mouse_up") {
      e.type = k == "mouse_down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      point(*it, e.button.x, e.button.y);
    } else if (k == "mouse_move") {
      e.type = SDL_MOUSEMOTION;
      point(*it, e.motion.x, e.motion.y);
    } else if (k == "focus") {
      e.type = SDL_WINDOWEVENT;
      e.window.event = core::truthy(*it) ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    } else {
      continue;
    }
    out.push_back(e);
  }
  return out;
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
    const double v = core::to_number(json(value));
    if (flag == "--seed") {
      if (!(v == v)) return usage("--seed wants a number");
      seed = static_cast<long long>(v);
    } else if (flag == "--script") {
      script_path = value;
    } else if (flag == "--ticks") {
      if (!(v >= 0) || v > 1e9) return usage("--ticks wants a count of ticks");
      ticks = static_cast<long long>(v);
    } else {
      return usage("unknown option " + flag);
    }
  }
  if (!seed) return usage("--seed is required");
  if (script_path.empty()) return usage("--script is required");

  std::map<long long, std::vector<json>> script;
  std::ifstream in(script_path);
  if (!in) return usage("cannot read " + script_path);
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json line = json::parse(text, nullptr, false);
    if (!line.is_object() || !line.contains("tick"))
      return usage(script_path + ":" + std::to_string(n) + ": not a JSON object with a tick");
    script[static_cast<long long>(core::_or0(line["tick"]))].push_back(line);
  }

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
        for (const json& line : it->second)
          for (const SDL_Event& e : events_of(line)) a.handle_event(e);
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
