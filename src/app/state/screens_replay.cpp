// The viewer of recordings and the scores screen's keys that lead to it.
#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"
#include "core/replay.hpp"

namespace vextaris::app {

void ScoresScreen::key(App& app, std::string_view name, Uint16 mod) const {
  if (is_key(name, {"arrowup", "w", "arrowdown", "s"})) {
    app.move_scores_focus(key_step(name));
  } else if (is_confirm(name) && app.scores_focus_) {
    app.watch_row(*app.scores_focus_);
  } else {
    ReadScreen::key(app, name, mod);
  }
}

void ReplayScreen::key(App& app, std::string_view name, Uint16) const {
  // At the end any key goes back; before it, a card is never hurried along:
  // the run showed it as long as it held.
  if (app.replay_.done || is_key(name, {"escape", "backspace"})) {
    app.leave_replay();
  } else if (name == "p" || is_confirm(name)) {
    app.toggle_replay_pause();
  } else if (is_key(name, {"arrowleft", "a", "arrowright", "d"})) {
    app.step_replay_speed(key_step(name));
  }
}

void ReplayScreen::tick(App& app) const {
  ReplayPlayback& p = app.replay_;
  if (!app.game_) {
    app.renderer_->update(nullptr);
    return;
  }
  if (p.done) {
    app.renderer_->update(app.game_.get());
    if (++p.end_ticks >= REPLAY_END_TICKS) app.leave_replay();
    return;
  }
  if (p.paused) {
    app.renderer_->update(nullptr, {.frozen = true});
    return;
  }
  for (int i = 0; i < p.speed && !p.done; ++i) frame(app, *app.game_);
}

// As PlayScreen::tick: a hit-stop frame and a card-holding frame take no
// step. The game's upgrade state, its wait and its screen, is stepped with
// what was recorded there, and no card holds it.
void ReplayScreen::frame(App& app, core::Game& g) const {
  if (app.renderer_->consume_hit_stop()) return;
  if (g.state != core::GameState::upgrade && app.renderer_->card_holding()) {
    app.renderer_->update(&g, {.banner = true});
    return;
  }
  const bool upgrading = g.state == core::GameState::upgrade;
  const std::optional<core::Input> in = app.replay_.next();
  if (in) {
    core::play_step(g, *in);
    if (upgrading && in->pick && g.state != core::GameState::upgrade) {
      // The player took the card between two frames, so this frame goes on
      // with the step after it, as play's next frame did.
      app.audio_->powerup();
      frame(app, g);
      return;
    }
    app.audio_->watch_music(music(), &g);
    app.renderer_->update(&g, {.banner = true});
  }
  if (!in || g.over) {
    app.replay_.done = true;
    app.dirty_ = true;
  }
}

audio::MusicCue ReplayScreen::music() const { return audio::MusicCue::playing; }

void ReplayScreen::mouse_down(App& app, PointF at) const {
  if (app.replay_.done)
    app.leave_replay();
  else
    Screen::mouse_down(app, at);
}

}  // namespace vextaris::app
