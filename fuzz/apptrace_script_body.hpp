#pragma once
// What the apptrace script fuzzer does with one input; the seed corpus is
// replayed through this same body by the shell's tests.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/input/input.hpp"
#include "apptrace/script.hpp"
#include "fuzz_bodies.hpp"

namespace vextaris::fuzz {

// A line is a comment, a line or a refusal, never a crash; what it gives holds
// only events the App can be handed, and reads back the same when written out
// again as a line of its own.
inline void apptrace_script_body(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const apptrace::Parsed p = apptrace::parse_line(text);
  require(!(p.line && !p.error.empty()), "a line or a refusal, not both");
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  const bool comment = first == std::string_view::npos || text[first] == '#';
  require(comment == (!p.line && p.error.empty()), "nothing given exactly for a blank or comment line");
  if (!p.line) return;

  const apptrace::ScriptLine& line = *p.line;
  require(line.tick >= 0 && line.tick <= apptrace::MAX_TICK, "tick in range");
  nlohmann::ordered_json again{{"tick", line.tick}};
  for (const SDL_Event& e : line.events) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const std::string name = app::key_name(e.key.keysym.sym);
        require(apptrace::key_code(name) == e.key.keysym.sym, "the App's name of the key gives the key");
        again[e.type == SDL_KEYDOWN ? "key_down" : "key_up"] = name;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        require(e.button.button >= 1 && e.button.button <= 3, "a left, middle or right button");
        again[e.type == SDL_MOUSEBUTTONDOWN ? "mouse_down" : "mouse_up"] = {e.button.x, e.button.y};
        again["button"] = e.button.button;
        break;
      case SDL_MOUSEMOTION: again["mouse_move"] = {e.motion.x, e.motion.y}; break;
      case SDL_WINDOWEVENT:
        require(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST,
                "a focus change");
        again["focus"] = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
      default: require(false, "only key, mouse and focus events");
    }
  }
  // Modifiers go out as the names of their bits; every key event of a line shares them.
  const SDL_Event* key = nullptr;
  for (const SDL_Event& e : line.events)
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) key = &e;
  if (key) {
    nlohmann::ordered_json mods = nlohmann::ordered_json::array();
    const Uint16 m = key->key.keysym.mod;
    for (const auto& [name, bit] : apptrace::MODIFIERS)
      if ((m & bit) != 0) mods.push_back(std::string(name));
    again["mods"] = mods;
  }

  const apptrace::Parsed back = apptrace::parse_line(again.dump());
  require(back.error.empty() && back.line, "a written line reads back");
  require(back.line->tick == line.tick && back.line->events.size() == line.events.size(),
          "the same tick and as many events");
  for (std::size_t i = 0; i < line.events.size(); ++i) {
    const SDL_Event& a = line.events[i];
    const SDL_Event& b = back.line->events[i];
    require(a.type == b.type, "events in the same order");
    if (a.type == SDL_KEYDOWN || a.type == SDL_KEYUP)
      require(
          a.key.keysym.sym == b.key.keysym.sym && a.key.keysym.mod == b.key.keysym.mod && a.key.state == b.key.state,
          "the same key and modifiers");
    if (a.type == SDL_MOUSEBUTTONDOWN || a.type == SDL_MOUSEBUTTONUP)
      require(a.button.x == b.button.x && a.button.y == b.button.y && a.button.button == b.button.button,
              "the same press");
    if (a.type == SDL_MOUSEMOTION) require(a.motion.x == b.motion.x && a.motion.y == b.motion.y, "the same move");
    if (a.type == SDL_WINDOWEVENT) require(a.window.event == b.window.event, "the same focus change");
  }
}

}  // namespace vextaris::fuzz
