/*
 * Turns held keys, mouse and pads into one input record per tick. Events update the maps in
 * InputState, held merges keyboard and pad buttons under shared key names, and build reads the
 * result without changing it, with the mouse taking priority.
 */
#include "app/input/input.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vextaris::app {

std::string key_name(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return "arrowleft";
    case SDLK_RIGHT: return "arrowright";
    case SDLK_UP: return "arrowup";
    case SDLK_DOWN: return "arrowdown";
    case SDLK_SPACE: return " ";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "enter";
    case SDLK_ESCAPE: return "escape";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_TAB: return "tab";
    case SDLK_DELETE: return "delete";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return "shift";
    default: break;
  }
  std::string name = SDL_GetKeyName(key);
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // UTF-8 bytes can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void InputState::release_keys() {
  keys_.clear();
  // The pads stay in the map at rest, so a later pad_up for a forgotten button returns "".
  for (auto& [id, pad] : pads_) pad = PadHold{};
}

// Returns the name stored at the press, so a button pressed as "enter" is released as "enter" even
// if its meaning has changed since.
std::string InputState::pad_up(int pad, PadButton b) {
  const auto p = pads_.find(pad);
  if (p == pads_.end()) return "";
  const auto it = p->second.buttons.find(b);
  if (it == p->second.buttons.end()) return "";
  std::string name = std::move(it->second);
  p->second.buttons.erase(it);
  return name;
}

bool InputState::held(std::string_view name) const {
  const auto it = keys_.find(name);
  // key_up leaves a false entry behind, so finding the name is not enough.
  if (it != keys_.end() && it->second) return true;
  for (const auto& [id, pad] : pads_)
    for (const auto& [b, held_name] : pad.buttons)
      if (held_name == name) return true;
  return false;
}

core::Input InputState::build() const {
  core::Input in;
  if (mouse_held_) {
    in.target = core::Point{mouse_x_, mouse_y_};
    in.fire = true;
    return in;
  }
  // Two keys for one direction count once, and opposite directions cancel to 0.
  const int dx = (held("arrowright") || held("d") ? 1 : 0) - (held("arrowleft") || held("a") ? 1 : 0);
  const int dy = (held("arrowdown") || held("s") ? 1 : 0) - (held("arrowup") || held("w") ? 1 : 0);
  in.dx = dx * SPEED;
  in.dy = dy * SPEED;
  in.fire = held(" ") || held("z");
  // Sticks add to the keys_, but nothing moves faster than a held key.
  for (const auto& [id, pad] : pads_) {
    const Stick m = stick_motion(pad.left, SPEED);
    // A held right key gives 6.5; a stick adding 3 still gives 6.5, while one at -6.5 brings it to
    // 0.
    in.dx = std::clamp(in.dx + m.x, -SPEED, SPEED);
    in.dy = std::clamp(in.dy + m.y, -SPEED, SPEED);
    if (pad.trigger > TRIGGER_FIRE) in.fire = true;
  }
  return in;
}

}  // namespace vextaris::app
