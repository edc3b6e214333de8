// The self-check: the whole program without a visible window, through a
// fixed script that plays the prologue, lets the autopilot play, forces a boss
// kill and an upgrade pick, picks a ship and draws every screen once. The
// first expectation that is not met throws, naming what was found instead.
#include <stdlib.h>

#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>

#include "app/startup/media.hpp"
#include "app/startup/startup.hpp"
#include "app/state/app.hpp"
#include "app/window/window.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::app {

namespace fs = std::filesystem;

namespace {

// VEXTARIS_DATA_DIR, which the command line points at a fresh folder, else a
// fresh folder of its own: never the player's real data folder when called
// directly.
fs::path selftest_folder() {
  if (const char* d = getenv(std::string(storage::ENV_DATA_DIR).c_str()); d && *d) return d;
  return make_selftest_dir();
}

void expect(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("self-check: " + what);
}

std::string state_is(const App& app) { return "state " + std::string(state_name(app.state())); }

// Draws the App's picture and shows it.
using Frame = std::function<void()>;

// Through the prologue into play, and the autopilot for `frames` ticks.
void play_from_the_prologue(App& app, int frames, const Frame& frame) {
  frame();
  app.set_autopilot(true);
  app.activate("play");
  expect(app.state() == State::STORY, "expected STORY, found " + state_is(app));
  for (int i = 0; i < 120 && app.state() == State::STORY; ++i) app.update_game();
  expect(app.state() == State::PLAYING, "expected PLAYING, found " + state_is(app));

  for (int i = 0; i < frames; ++i) {
    app.update_game();
    if (i % 4 == 0) frame();
  }
  expect(app.game() && app.game()->tick > 0, "game did not advance");
}

// A run started at the first boss, the boss brought down, an upgrade picked.
void kill_a_boss_and_pick_an_upgrade(App& app, const Frame& frame) {
  app.set_debug_start(DebugStart{3, std::string("colibri")});
  app.begin_run();
  app.set_debug_start(std::nullopt);
  expect(app.game()->player.ship == core::ShipId::colibri,
         "expected ship colibri, found " + std::string(core::name(app.game()->player.ship)));
  expect(app.game()->boss && core::name(app.game()->boss->id) == "tlaloc",
         "expected boss tlaloc, found " + std::string(app.game()->boss ? core::name(app.game()->boss->id) : "none"));

  for (int i = 0; i < 60; ++i) app.update_game();
  if (app.game()->boss) app.game()->boss->hp = 1;
  app.game()->player.emp_count = std::max(app.game()->player.emp_count, 1);
  app.trigger_emp();
  for (int i = 0; i < 400 && app.state() != State::UPGRADE; ++i) app.update_game();
  expect(app.state() == State::UPGRADE && !app.game()->upgrade_options.empty(),
         "expected UPGRADE with upgrades offered, found " + state_is(app));
  frame();

  for (int i = 0; i < 120 && app.state() == State::UPGRADE; ++i) app.update_game();
  const auto& up = app.game()->player.upgrades;
  const int levels = std::accumulate(up.begin(), up.end(), 0);
  expect(app.state() == State::PLAYING && levels == 1 && app.game()->sector == 2 && app.game()->wave == 4,
         "expected PLAYING with one upgrade in sector 2, wave 4; found " + state_is(app) + ", upgrade levels " +
             std::to_string(levels) + ", (sector, wave) (" + std::to_string(app.game()->sector) + ", " +
             std::to_string(app.game()->wave) + ")");
}

// A ship chosen on its screen is the one the next run flies.
void pick_a_ship(App& app, const Frame& frame) {
  app.set_autopilot(false);
  app.set_progress({5, 5});
  app.set_state(State::START);
  app.activate("ship");
  expect(app.state() == State::SHIPS, "expected SHIPS, found " + state_is(app));
  frame();
  app.activate("ship_colibri");
  expect(app.state() == State::START && app.selected_ship() == "colibri",
         "expected START with ship colibri, found " + state_is(app) + " with ship " + app.selected_ship());

  app.begin_run();
  expect(app.game()->player.ship == core::ShipId::colibri,
         "expected ship colibri, found " + std::string(core::name(app.game()->player.ship)));
}

void draw_every_screen(App& app, const Frame& frame) {
  app.set_autopilot(true);
  for (State s : {State::PAUSED, State::START, State::CONTROLES, State::SCORES, State::SETTINGS, State::SHIPS,
                  State::STORY, State::UPGRADE, State::GAME_OVER}) {
    app.show_only(s);  // no entry actions: every panel must draw as it finds the App
    frame();
  }
}

}  // namespace

bool selftest(int frames) {
  MediaSession media;
  Window window(false);
  const fs::path folder = selftest_folder();
  leaderboard::NullLeaderboard board;
  App app(make_audio(true, folder), &board, folder, "auto", &window);
  app.fit_viewport();
  const Frame frame = [&] { app.present(app.render()); };
  try {
    play_from_the_prologue(app, frames, frame);
    kill_a_boss_and_pick_an_upgrade(app, frame);
    pick_a_ship(app, frame);
    draw_every_screen(app, frame);
  } catch (...) {
    app.close();
    throw;
  }
  app.close();
  return true;
}

}  // namespace vextaris::app
