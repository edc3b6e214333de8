// Keys, mouse and focus: SDL's window events become the App's actions, one
// table of keys per state.
#include <SDL.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/state/app.hpp"
#include "app/window/window.hpp"
#include "core/rules.hpp"
#include "platform/utf8.hpp"

namespace vextaris::app {

namespace {

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The keys that step a highlight back or on; left and up go back.
int step_of(std::string_view name) {
  if (is_one_of(name, {"arrowleft", "arrowup", "a", "w"})) return -1;
  if (is_one_of(name, {"arrowright", "arrowdown", "d", "s"})) return 1;
  return 0;
}

}  // namespace

void App::handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_KEYDOWN: on_key_down(e.key); break;
    case SDL_KEYUP: input.key_up(key_name(e.key.keysym.sym)); break;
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
        case SDL_WINDOWEVENT_LEAVE: mouse_logical.reset(); break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          // The screen may have lost what it showed: the next frame sends it all.
          if (window) window->repaint();
          fit_viewport();
          reset_clock();
          dirty = true;
          break;
        default: break;
      }
      break;
    default: break;
  }
}

void App::on_focus_lost() {
  pause_if_playing();
  input.release_keys();
  input.release_control();
  audio->suspend();
}

void App::on_focus_gained() {
  reset_clock();
  // Opening the audio lifts the suspension; a muted game stays silent until
  // something opens it again.
  if (!audio->muted) audio->init();
  dirty = true;
}

void App::on_key_down(const SDL_KeyboardEvent& e) {
  pad_last = false;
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
    if (hold) input.key_down(name);
    return;
  }
  if (state == State::GAME_OVER && initials_focus) {
    // Nor may a key held down since then type by its repeats.
    if (!(repeat && input.held(name))) on_initials_key(name);
    return;
  }
  if (hold) input.key_down(name);
  if (name == "m") {
    toggle_mute();
    dirty = true;
    return;
  }
  if (state == State::UPGRADE || state == State::SHIPS || state == State::START) kbd = true;
  const bool confirm = name == "enter" || name == " ";
  const int step = step_of(name);
  switch (state) {
    case State::STORY: story_advance(name == "escape"); break;
    case State::UPGRADE:
      if (name == "1" || name == "2" || name == "3") {
        pick_upgrade(name[0] - '1');
      } else if (step != 0) {
        audio->select();
        set_up_idx(up_idx + step);
      } else if (confirm) {
        pick_upgrade(up_idx);
      } else if (name == "shift") {
        up_finish_typing();
      }
      break;
    case State::SHIPS:
      if (step != 0) {
        audio->select();
        move_ship_sel(step);
      } else if (confirm) {
        choose_ship(core::SHIP_IDS[static_cast<std::size_t>(ship_sel)]);
      } else if (name == "escape" || name == "backspace") {
        go_menu();
      }
      break;
    case State::START:
      if (name == "n") {
        audio->select();
        set_state(State::SHIPS);
      } else if (is_one_of(name, {"arrowup", "w", "arrowdown", "s"})) {
        audio->select();
        set_menu_idx(menu_idx + step);
      } else if (is_one_of(name, {"arrowleft", "a", "arrowright", "d"})) {
        audio->select();
        set_difficulty(diff_idx + step);
      } else if (confirm) {
        activate(menu_button(menu_idx));
      }
      break;
    case State::CONTROLES:
    case State::SCORES:
      if (is_one_of(name, {"escape", "enter", "backspace"})) go_menu();
      break;
    case State::SETTINGS:
      // Up and down pick a level row, left and right step it.
      if (is_one_of(name, {"escape", "enter", "backspace"})) {
        go_menu();
      } else if (is_one_of(name, {"arrowup", "w", "arrowdown", "s"})) {
        kbd = true;
        audio->select();
        settings_idx = 1 - settings_idx;
      } else if (is_one_of(name, {"arrowleft", "a", "arrowright", "d"})) {
        kbd = true;
        step_level(settings_idx, step);
      }
      break;
    case State::PLAYING:
      // Movement and fire are read as held keys each tick; any other key
      // first hurries a card along.
      if (name != "p" && name != "escape" && renderer->card_holding()) renderer->skip_card();
      if (name == "x") {
        trigger_emp();
      } else if (name == "p" || name == "escape") {
        set_state(State::PAUSED);
      }
      break;
    case State::PAUSED:
      if (name == "p" || name == "enter") {
        set_state(State::PLAYING);
        reset_clock();
      } else if (name == "escape") {
        go_menu();
      }
      break;
    case State::GAME_OVER:
      if (name == "tab") {
        move_over_focus((mod & KMOD_SHIFT) != 0 ? -1 : 1);
      } else if (name == "arrowdown" || name == "s") {
        move_over_focus(1);
      } else if (name == "arrowup" || name == "w") {
        move_over_focus(-1);
      } else if (name == "enter" && over_focus) {
        const std::string id = *over_focus;
        activate(id);
      } else if (name == "enter" && !score_saved && game && game->score > 0) {
        initials_focus = true;
        initials_sel = true;
      } else if (name == "enter" || name == "escape") {
        go_menu();
      }
      break;
  }
  dirty = true;
}

void App::on_initials_key(std::string_view name) {
  if (name == "enter") {
    save_current_record();
    initials_focus = false;
  } else if (name == "tab") {
    initials_focus = false;
    // The field's Tab comes without the event's modifiers: ask the keyboard.
    move_over_focus((SDL_GetModState() & KMOD_SHIFT) != 0 ? -1 : 1);
  } else if (name == "backspace") {
    if (initials_sel) {
      initials.clear();
      initials_sel = false;
    } else {
      std::u32string chars = platform::utf8_decode(initials);
      if (!chars.empty()) chars.pop_back();
      initials = platform::utf8_encode(chars);
    }
  } else if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    const char letter = static_cast<char>(name[0] - 'a' + 'A');
    if (initials_sel) {
      initials = std::string(1, letter);
      initials_sel = false;
    } else if (platform::utf8_length(initials) < 3) {
      initials.push_back(letter);
    }
  }
  dirty = true;
}

void App::on_mouse_motion(const SDL_MouseMotionEvent& e) {
  const PointF at{static_cast<double>(e.x), static_cast<double>(e.y)};
  mouse_logical = _logical(at);
  if (input.mouse_held && state == State::PLAYING)
    if (const auto target = _logical(at, true)) input.move(target->x, target->y);
  dirty = true;
}

void App::on_mouse_down(const SDL_MouseButtonEvent& e) {
  const PointF at{static_cast<double>(e.x), static_cast<double>(e.y)};
  kbd = false;
  pad_last = false;
  mouse_logical = _logical(at);
  if (state == State::STORY) {
    story_advance(false);
    return;
  }
  if (state == State::PLAYING) {
    if (renderer->card_holding()) renderer->skip_card();
    // A press in the letterbox steers toward the nearest edge of the picture.
    if (!input.mouse_held)
      if (const auto target = _logical(at, true)) input.press(target->x, target->y);
    return;
  }
  over_focus.reset();
  const std::optional<screens::Widget> w = hit_widget(mouse_logical);
  pressed_id = w ? std::optional<std::string>(w->id) : std::nullopt;
  if (w && w->kind == "input") {
    initials_focus = true;
    initials_sel = true;
  } else if (state == State::GAME_OVER) {
    initials_focus = false;
  }
  dirty = true;
}

void App::on_mouse_up(const SDL_MouseButtonEvent& e) {
  input.release_control();
  mouse_logical = _logical({static_cast<double>(e.x), static_cast<double>(e.y)});
  const std::optional<std::string> was = std::exchange(pressed_id, std::nullopt);
  if (!was || state == State::PLAYING) return;
  // Only a release on the pressed widget counts; anywhere else cancels.
  const std::optional<screens::Widget> w = hit_widget(mouse_logical);
  if (w && w->id == *was && w->kind != "input") activate(*was);
}

std::optional<PointF> App::_logical(PointF window_point, bool clamp) {
  fit_viewport();
  return viewport.to_logical(window_point, clamp);
}

}  // namespace vextaris::app
