// Keys, mouse and focus: SDL's window events become the App's actions, one
// table of keys per state.
#include <SDL.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/state/app.hpp"
#include "app/state/screen.hpp"
#include "app/window/window.hpp"
#include "core/rules.hpp"
#include "platform/utf8.hpp"

namespace vextaris::app {

void App::handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_KEYDOWN: on_key_down(e.key); break;
    case SDL_KEYUP: input_.key_up(key_name(e.key.keysym.sym)); break;
    case SDL_MOUSEMOTION: on_mouse_motion(e.motion); break;
    case SDL_CONTROLLERDEVICEADDED: on_pad_added(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: on_pad_removed(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: on_pad_button(e.cbutton); break;
    case SDL_CONTROLLERAXISMOTION: on_pad_axis(e.caxis); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) on_mouse_down(e.button);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) on_mouse_up(e.button);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: on_focus_lost(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: on_focus_gained(); break;
        case SDL_WINDOWEVENT_LEAVE: mouse_logical_.reset(); break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          // The screen may have lost what it showed: the next frame sends it
          // all. A window surface drawn straight into may be a new one: the
          // next frame is drawn whole.
          if (window_) window_->repaint();
          frames_.forget();
          fit_viewport();
          reset_clock();
          dirty_ = true;
          break;
        default: break;
      }
      break;
    default: break;
  }
}

void App::on_focus_lost() {
  pause_if_playing();
  // A recording waits as a game does, for the player to come back.
  if (state_ == State::REPLAY && !replay_.done) replay_.paused = true;
  input_.release_keys();
  input_.release_control();
  audio_->suspend();
}

void App::on_focus_gained() {
  reset_clock();
  // Opening the audio lifts the suspension; a muted game stays silent until
  // something opens it again.
  if (!audio_->muted) audio_->init();
  dirty_ = true;
}

void App::on_key_down(const SDL_KeyboardEvent& e) {
  pad_last_ = false;
  press_key(key_name(e.keysym.sym), e.keysym.mod, e.repeat != 0);
}

void App::press_key(std::string_view name, Uint16 mod, bool repeat, bool hold) {
  const bool alt = (mod & KMOD_ALT) != 0;
  if (name == "f11" || (name == "enter" && alt)) {
    // Once per press: a held key's repeats would flip the window back and forth.
    if (!repeat) toggle_fullscreen();
    return;
  }
  if (over_guarded()) {
    // Fire, the EMP or a dodge pressed as the last life went: held, never typed.
    if (hold) input_.key_down(name);
    return;
  }
  if (state_ == State::GAME_OVER && initials_focus_) {
    // Nor may a key held down since then type by its repeats.
    if (!(repeat && input_.held(name))) on_initials_key(name);
    return;
  }
  if (hold) input_.key_down(name);
  if (name == "m") {
    toggle_mute();
    dirty_ = true;
    return;
  }
  const Screen& shown = screen();
  if (shown.keyboard_highlight()) kbd = true;
  shown.key(*this, name, mod);
  dirty_ = true;
}

void App::on_initials_key(std::string_view name) {
  if (name == "enter") {
    save_current_record();
    initials_focus_ = false;
  } else if (name == "tab") {
    initials_focus_ = false;
    // The field's Tab comes without the event's modifiers: ask the keyboard.
    move_over_focus((SDL_GetModState() & KMOD_SHIFT) != 0 ? -1 : 1);
  } else if (name == "backspace") {
    if (initials_sel_) {
      initials_.clear();
      initials_sel_ = false;
    } else {
      std::u32string chars = platform::utf8_decode(initials_);
      if (!chars.empty()) chars.pop_back();
      initials_ = platform::utf8_encode(chars);
    }
  } else if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    const char letter = static_cast<char>(name[0] - 'a' + 'A');
    if (initials_sel_) {
      initials_ = std::string(1, letter);
      initials_sel_ = false;
    } else if (platform::utf8_length(initials_) < 3) {
      initials_.push_back(letter);
    }
  }
  dirty_ = true;
}

void App::on_mouse_motion(const SDL_MouseMotionEvent& e) {
  const PointF at{static_cast<double>(e.x), static_cast<double>(e.y)};
  mouse_logical_ = _logical(at);
  screen().mouse_move(*this, at);
  dirty_ = true;
}

void App::on_mouse_down(const SDL_MouseButtonEvent& e) {
  const PointF at{static_cast<double>(e.x), static_cast<double>(e.y)};
  kbd = false;
  pad_last_ = false;
  mouse_logical_ = _logical(at);
  screen().mouse_down(*this, at);
}

void App::on_mouse_up(const SDL_MouseButtonEvent& e) {
  input_.release_control();
  mouse_logical_ = _logical({static_cast<double>(e.x), static_cast<double>(e.y)});
  const std::optional<std::string> was = std::exchange(pressed_id_, std::nullopt);
  if (!was || !screen().takes_clicks()) return;
  // Only a release on the pressed widget counts, and it runs what that
  // widget was registered with; anywhere else cancels.
  const std::optional<screens::Widget> w = hit_widget(mouse_logical_);
  if (w && w->id == *was && w->kind != "input") {
    run_action(w->action, w->arg);
    dirty_ = true;
  }
}

std::optional<PointF> App::_logical(PointF window_point, bool clamp) {
  fit_viewport();
  return viewport_.to_logical(window_point, clamp);
}

}  // namespace vextaris::app
