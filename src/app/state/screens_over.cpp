// The game-over screen: its buttons, the initials field and the record.
#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"

namespace vextaris::app {

void OverScreen::key(App& app, std::string_view name, Uint16 mod) const {
  if (name == "tab") {
    // KMOD_SHIFT covers both shift keys, so either one turns tab backwards.
    app.move_over_focus((mod & KMOD_SHIFT) != 0 ? -1 : 1);
  } else if (name == "arrowdown" || name == "s") {
    app.move_over_focus(1);
  } else if (name == "arrowup" || name == "w") {
    app.move_over_focus(-1);
  } else if (name == "enter" && app.over_focus_) {
    // A copy, so the id outlives any change activate makes to over_focus_.
    const std::string id = *app.over_focus_;
    app.activate(id);
  } else if (name == "enter" && !app.score_saved_ && app.game_ && app.game_->score > 0) {
    // Enter gets here only with no button focused. A saved score or a score of 0 falls through to
    // the next branch and leaves for the menu.
    app.initials_focus_ = true;
    app.initials_sel_ = true;
  } else if (name == "enter" || name == "escape") {
    app.go_menu();
  }
}

void OverScreen::tick(App& app) const { app.renderer_->update(app.game_.get()); }

// The pad follows the initials field's focus, not the screen alone.
PadMode OverScreen::pad_mode(const App& app) const { return app.initials_focus_ ? PadMode::INITIALS : PadMode::MENU; }

audio::MusicCue OverScreen::music() const { return audio::MusicCue::game_over; }

}  // namespace vextaris::app
