// Play and its pause.
#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"
#include "core/autopilot.hpp"

namespace vextaris::app {

// After UPGRADE_DELAY ticks of the game's own upgrade state the upgrade screen opens.
void PlayScreen::upgrade_wait(App& app, core::Game& g) {
  app.step_game(core::Input{});
  app.renderer_->update(&g, {.banner = true});
  if (++app.up_delay_ >= UPGRADE_DELAY) {
    app.up_delay_ = 0;
    app.enter_upgrade_ui();
  }
}

// The autopilot's EMP is fired by the step, before its tick.
core::Input PlayScreen::tick_input(App& app, core::Game& g) {
  return app.autopilot_ ? core::autopilot_input(g) : app.input_.build();
}

void PlayScreen::key(App& app, std::string_view name, Uint16) const {
  // Movement and fire are read as held keys each tick; any other key first
  // hurries a card along.
  const bool pause = name == "p" || name == "escape";
  if (!pause && app.renderer_->card_holding()) app.renderer_->skip_card();
  if (name == "x")
    app.trigger_emp();
  else if (pause)
    app.set_state(State::PAUSED);
}

void PlayScreen::tick(App& app) const {
  if (!app.game_) {
    app.renderer_->update(nullptr);
    return;
  }
  if (app.renderer_->consume_hit_stop()) return;
  core::Game& g = *app.game_;
  if (g.state == core::GameState::upgrade) {
    upgrade_wait(app, g);
    return;
  }
  if (app.autopilot_) app.renderer_->end_card();
  if (app.renderer_->card_holding()) {
    app.renderer_->update(&g, {.banner = true});
    return;
  }
  app.step_game(tick_input(app, g));
  app.audio_->watch_music(music(), &g);
  if (g.sector > app.progress_.max_sector || g.max_boss_sector > app.progress_.max_boss_sector) app.bump_progress(&g);
  app.renderer_->update(&g, {.banner = true});
  if (g.over) app.set_state(State::GAME_OVER);
}

audio::MusicCue PlayScreen::music() const { return audio::MusicCue::playing; }

void PlayScreen::mouse_down(App& app, PointF at) const {
  if (app.renderer_->card_holding()) app.renderer_->skip_card();
  // A press in the letterbox steers toward the nearest edge of the picture.
  if (!app.input_.mouse_held())
    if (const auto target = app._logical(at, true)) app.input_.press(target->x, target->y);
}

void PlayScreen::mouse_move(App& app, PointF at) const {
  if (app.input_.mouse_held())
    if (const auto target = app._logical(at, true)) app.input_.move(target->x, target->y);
}

void PauseScreen::key(App& app, std::string_view name, Uint16) const {
  if (name == "p" || name == "enter")
    app.resume();
  else if (name == "escape")
    app.go_menu();
}

void PauseScreen::tick(App& app) const { app.renderer_->update(nullptr, {.frozen = true}); }

audio::MusicCue PauseScreen::music() const { return audio::MusicCue::paused; }

}  // namespace vextaris::app
