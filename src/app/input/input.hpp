#pragma once
// The shell's input folder. Here: key names and the held keys, mouse and pad
// sticks that make each tick's input record. pad_map.hpp: what a pad's
// buttons and sticks mean, as plain rules. pads.hpp: the pads plugged in.
// What a key does on each screen is the screen's own (app/state/screen.hpp).
//
// Keys by short lower-case names, and what is held down between ticks: the
// ship follows the mouse while the left button is held, or moves at a fixed
// speed while direction keys are held. A game controller's buttons hold the
// same key names; its left stick adds to the movement and its right trigger
// fires.
#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

#include "app/input/pad_map.hpp"
#include "core/game.hpp"
#include "core/geometry.hpp"

namespace vextaris::app {

// Ship movement per tick for each held direction, logical pixels.
inline constexpr double SPEED = 6.5;

// "arrowleft", " ", "enter", "escape", "backspace", "tab", "delete", "shift";
// every other key by SDL's name in lower case, or "" when it has none.
std::string key_name(SDL_Keycode key);

// What one game controller holds, by its SDL instance id.
struct PadHold {
  std::map<PadButton, std::string> buttons;  // each held button with the key name it pressed
  Stick left;                                // the left stick, -1..1 per axis
  double trigger = 0;                        // the right trigger, 0..1
  StickRepeat repeat;                        // the stick's menu steps
};

class InputState {
 public:
  void key_down(std::string_view name) { keys_[std::string(name)] = true; }
  void key_up(std::string_view name) { keys_[std::string(name)] = false; }
  // No key was recorded since the last release_keys.
  bool no_keys() const { return keys_.empty(); }
  // Forgets every held key and pad button, and centres the pads' sticks.
  void release_keys();
  // A pad button held as a key name, until pad_up; pad_up gives the name back.
  void pad_down(int pad, PadButton b, std::string_view name) { pads_[pad].buttons[b] = std::string(name); }
  std::string pad_up(int pad, PadButton b);
  // Forgets a pad that was unplugged.
  void drop_pad(int pad) { pads_.erase(pad); }
  // What a pad holds, by its SDL instance id; a new pad starts at rest.
  PadHold& pad(int id) { return pads_[id]; }
  // Each pad's holds, in id order.
  template <typename F>
  void for_each_pad(F&& f) {
    for (auto& [id, hold] : pads_) f(id, hold);
  }
  void release_control() { mouse_held_ = false; }
  void press(double x, double y) {
    mouse_held_ = true;
    move(x, y);
  }
  void move(double x, double y) {
    mouse_x_ = x;
    mouse_y_ = y;
  }
  // The left button steers the ship toward (mouse_x, mouse_y), logical pixels.
  bool mouse_held() const { return mouse_held_; }
  double mouse_x() const { return mouse_x_; }
  double mouse_y() const { return mouse_y_; }
  // Held on the keyboard or on any pad.
  bool held(std::string_view name) const;
  // The input record of the next tick.
  core::Input build() const;

 private:
  std::map<std::string, bool, std::less<>> keys_;
  std::map<int, PadHold> pads_;
  bool mouse_held_ = false;
  double mouse_x_ = core::CENTRE_X;  // the target starts at the picture's centre
  double mouse_y_ = core::CENTRE_Y;
};

}  // namespace vextaris::app
