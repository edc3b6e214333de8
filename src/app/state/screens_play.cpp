// Play and its pause.
#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"
#include "core/autopilot.hpp"

namespace vextaris::app {

namespace {

// The game sits in its own upgrade state while the boss's fall plays out;
// after UPGRADE_DELAY ticks of that the upgrade screen opens.
void upgrade_wait(App& app, core::Game& g) {
  g.step(core::Input{});
  app.renderer->update(&g, {.banner = true});
  if (++app.up_delay >= UPGRADE_DELAY) {
    app.up_delay = 0;
    app.enter_upgrade_ui();
  }
}

// The tick's input: the autopilot's (firing the EMP it asks for) or the held keys and mouse.
core::Input tick_input(App& app, core::Game& g) {
  if (!app.autopilot) return app.input.build();
  const core::Input in = core::autopilot_input(g);
  if (in.emp) g.emp();
  return in;
}

}  // namespace

void PlayScreen::key(App& app, std::string_view name, Uint16) const {
  // Movement and fire are read as held keys each tick; any other key first
  // hurries a card along.
  const bool pause = name == "p" || name == "escape";
  if (!pause && app.renderer->card_holding()) app.renderer->skip_card();
  if (name == "x")
    app.trigger_emp();
  else if (pause)
    app.set_state(State::PAUSED);
}

void PlayScreen::tick(App& app) const {
  if (!app.game) {
    app.renderer->update(nullptr);
    return;
  }
  if (app.renderer->consume_hit_stop()) return;
  core::Game& g = *app.game;
  if (g.state == core::GameState::upgrade) {
    upgrade_wait(app, g);
    return;
  }
  if (app.autopilot) app.renderer->end_card();
  if (app.renderer->card_holding()) {
    app.renderer->update(&g, {.banner = true});
    return;
  }
  g.step(tick_input(app, g));
  app.audio->watch_music(state_name(State::PLAYING), &g);
  if (g.sector > app.progress.max_sector || g.max_boss_sector > app.progress.max_boss_sector) app.bump_progress(&g);
  app.renderer->update(&g, {.banner = true});
  if (g.over) app.set_state(State::GAME_OVER);
}

State PlayScreen::music() const { return State::PLAYING; }

void PlayScreen::mouse_down(App& app, PointF at) const {
  if (app.renderer->card_holding()) app.renderer->skip_card();
  // A press in the letterbox steers toward the nearest edge of the picture.
  if (!app.input.mouse_held())
    if (const auto target = app._logical(at, true)) app.input.press(target->x, target->y);
}

void PlayScreen::mouse_move(App& app, PointF at) const {
  if (app.input.mouse_held())
    if (const auto target = app._logical(at, true)) app.input.move(target->x, target->y);
}

void PauseScreen::key(App& app, std::string_view name, Uint16) const {
  if (name == "p" || name == "enter")
    app.resume();
  else if (name == "escape")
    app.go_menu();
}

void PauseScreen::tick(App& app) const { app.renderer->update(nullptr, {.frozen = true}); }

State PauseScreen::music() const { return State::PAUSED; }

}  // namespace vextaris::app
