// Game controllers: plugged in and out at any time, their buttons pressed
// through the keyboard's tables, the left stick steering in play and stepping
// the menus, rumble on hits, deaths and the EMP.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/screen.hpp"
#include "core/geometry.hpp"
#include "core/numbers.hpp"

namespace vextaris::app {

namespace {
// A stick or trigger counts as used past this, so resting noise never claims the screens.
constexpr double PAD_USED = 0.5;
constexpr double TICK_S = 1.0 / core::TICKS_PER_SEC;
}  // namespace

PadMode App::pad_mode() const { return screen().pad_mode(*this); }

void App::on_pad_added(int device_index) {
  pads_.open(device_index);
  dirty_ = true;
}

void App::on_pad_removed(SDL_JoystickID id) {
  pads_.close(id);
  // Like a lost focus for the game: play stops, nothing stays held.
  input_.drop_pad(id);
  pause_if_playing();
  dirty_ = true;
}

void App::pad_press(int pad, PadButton b, bool hold) {
  pad_last_ = true;
  if (over_guarded()) return;
  const PadAction a = pad_action(b, pad_mode());
  if (a.letter_step != 0 || a.cursor_step != 0) {
    initials_cursor = move_initials_cursor(initials_, initials_cursor, a.cursor_step);
    if (a.letter_step != 0) initials_ = step_initial(initials_, initials_cursor, a.letter_step);
    initials_sel_ = false;
    dirty_ = true;
    return;
  }
  if (a.key.empty()) return;
  const bool had_field = state_ == State::GAME_OVER && initials_focus_;
  if (hold && !had_field) input_.pad_down(pad, b, a.key);
  press_key(a.key, KMOD_NONE, false, false);
  // A pad entering the field starts on its first letter.
  if (!had_field && state_ == State::GAME_OVER && initials_focus_) initials_cursor = 0;
  dirty_ = true;
}

void App::on_pad_button(const SDL_ControllerButtonEvent& e) {
  const std::optional<PadButton> b = pad_button(e.button);
  if (!b) return;
  if (e.type == SDL_CONTROLLERBUTTONUP || e.state == SDL_RELEASED) {
    input_.pad_up(e.which, *b);
    return;
  }
  pad_press(e.which, *b, true);
}

void App::on_pad_axis(const SDL_ControllerAxisEvent& e) {
  PadHold& pad = input_.pad(e.which);
  const double v = axis_unit(e.value);
  switch (e.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: pad.left.x = v; break;
    case SDL_CONTROLLER_AXIS_LEFTY: pad.left.y = v; break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad.trigger = std::max(0.0, v); break;
    default: return;
  }
  if (std::abs(v) > PAD_USED) pad_last_ = true;
  if (pad_mode() == PadMode::PLAY) return;
  const std::optional<PadButton> dir = stick_direction(pad.left);
  if (stick_repeat(pad.repeat, dir, 0)) pad_press(e.which, *dir, false);
}

void App::pad_tick() {
  std::vector<std::pair<int, PadButton>> steps;
  input_.for_each_pad([&](int id, PadHold& pad) {
    const std::optional<PadButton> dir = stick_direction(pad.left);
    if (pad_mode() == PadMode::PLAY) {
      // A stick still held when play stops steps nothing until it comes back.
      pad.repeat = {dir, 0, std::numeric_limits<double>::infinity()};
      return;
    }
    if (stick_repeat(pad.repeat, dir, TICK_S)) steps.emplace_back(id, *dir);
  });
  // Pressed after the walk: a step may change the state, never the pads.
  for (const auto& [id, b] : steps) pad_press(id, b, false);
}

void App::pad_rumble(const core::GameEvent& event) {
  if (pads_.size() == 0) return;
  const auto* hit = event.as<core::PlayerHit>();
  if (const auto r = rumble_for(event.type, hit ? hit->lives : 1, settings_.reduce_fx)) pads_.rumble(*r);
}

}  // namespace vextaris::app
