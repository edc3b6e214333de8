#pragma once
// Keys by short lower-case names, and what is held down between ticks: the
// ship follows the mouse while the left button is held, or moves at a fixed
// speed while direction keys are held.
#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

#include "core/game.hpp"

namespace vextaris::app {

// Ship movement per tick for each held direction, logical pixels.
inline constexpr double SPEED = 6.5;

// "arrowleft", " ", "enter", "escape", "backspace", "tab", "delete", "shift";
// every other key by SDL's name in lower case, or "" when it has none.
std::string key_name(SDL_Keycode key);

class InputState {
 public:
  std::map<std::string, bool, std::less<>> keys;
  bool mouse_held = false;
  double mouse_x = 480.0;
  double mouse_y = 340.0;

  void key_down(std::string_view name) { keys[std::string(name)] = true; }
  void key_up(std::string_view name) { keys[std::string(name)] = false; }
  void release_keys() { keys.clear(); }
  void release_control() { mouse_held = false; }
  void press(double x, double y) {
    mouse_held = true;
    move(x, y);
  }
  void move(double x, double y) {
    mouse_x = x;
    mouse_y = y;
  }
  bool held(std::string_view name) const;
  // The input record of the next tick.
  core::Input build() const;
};

}  // namespace vextaris::app
