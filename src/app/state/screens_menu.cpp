// The title menu and the menus behind it: controls, scores, settings, ships.
#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"
#include "core/rules.hpp"

namespace vextaris::app {

// The step is read once and added to whichever index the key belongs to. The sum goes to the
// setter as it is, so nothing here wraps or clamps it.
void TitleScreen::key(App& app, std::string_view name, Uint16) const {
  const int step = key_step(name);
  if (name == "n") {
    app.audio_->select();
    app.set_state(State::SHIPS);
  } else if (is_key(name, {"arrowup", "w", "arrowdown", "s"})) {
    app.audio_->select();
    app.set_menu_idx(app.menu_idx + step);
  } else if (is_key(name, {"arrowleft", "a", "arrowright", "d"})) {
    app.audio_->select();
    app.set_difficulty(app.diff_idx + step);
  } else if (is_confirm(name)) {
    // The index goes straight into TITLE_BUTTONS with no bounds check, so menu_idx must stay a
    // valid button index.
    app.run_action(screens::TITLE_BUTTONS[static_cast<std::size_t>(app.menu_idx)].action, 0);
  }
}

void TitleScreen::tick(App& app) const {
  // The demo moves on before the draw, so the frame shows this tick's state.
  app.run_attract(app.settings_.reduce_fx);
  app.renderer_->update(app.demo_.get(), {.frozen = app.settings_.reduce_fx});
}

audio::MusicCue TitleScreen::music() const { return audio::MusicCue::menu; }

// Settings and scores hand the keys they don't use to this method, so these three leave those
// screens too.
void ReadScreen::key(App& app, std::string_view name, Uint16) const {
  if (is_key(name, {"escape", "enter", "backspace"})) app.go_menu();
}

void ReadScreen::tick(App& app) const { app.renderer_->update(nullptr, {}); }

audio::MusicCue ControlsScreen::music() const { return audio::MusicCue::menu; }
audio::MusicCue ScoresScreen::music() const { return audio::MusicCue::menu; }

void SettingsScreen::key(App& app, std::string_view name, Uint16 mod) const {
  // Up and down pick a level row, left and right step it.
  if (is_key(name, {"arrowup", "w", "arrowdown", "s"})) {
    app.kbd = true;
    app.audio_->select();
    // 1 - idx swaps 0 and 1, so up and down do the same thing. This holds only while there are
    // exactly two rows.
    app.settings_idx = 1 - app.settings_idx;
  } else if (is_key(name, {"arrowleft", "a", "arrowright", "d"})) {
    app.kbd = true;
    app.step_level(app.settings_idx, key_step(name));
  } else {
    ReadScreen::key(app, name, mod);
  }
}

audio::MusicCue SettingsScreen::music() const { return audio::MusicCue::menu; }

void ShipsScreen::key(App& app, std::string_view name, Uint16) const {
  // A step of 0 means the key is no direction key, and the later branches get their turn.
  if (const int step = key_step(name); step != 0) {
    app.audio_->select();
    app.move_ship_sel(step);
  } else if (is_confirm(name)) {
    // ship_sel must be a valid index into SHIP_IDS, as nothing checks it here.
    app.choose_ship(core::SHIP_IDS[static_cast<std::size_t>(app.ship_sel)]);
  } else if (name == "escape" || name == "backspace") {
    app.go_menu();
  }
}

audio::MusicCue ShipsScreen::music() const { return audio::MusicCue::menu; }

}  // namespace vextaris::app
