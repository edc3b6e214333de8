#pragma once
// A real App without a window on a data folder of its own, with an audio
// object and an offline leaderboard that record what they are asked.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/state/app.hpp"
#include "recording_audio.hpp"
#include "recording_board.hpp"
#include "temp_dir.hpp"

// Runs the App's ticks until its tick counter reaches `tick`; the panels and
// the share lines time themselves by that counter.
inline void tick_until(vextaris::app::App& app, long long tick) {
  while (app.anim_tick() < tick) app.update_game();
}

// Ticks the game-over screen past its first OVER_GUARD ticks, in which keys
// and buttons still come from play.
inline void pass_over_guard(vextaris::app::App& app) {
  for (int i = 0; i < vextaris::app::OVER_GUARD; ++i) app.update_game();
}

// Types `letters` (A to Z, at most three) into the game-over screen's
// initials field as a player does: Enter gives the field the keyboard when no
// button is highlighted, Backspace clears what it shows, then each letter.
// The screen must be past its guard.
inline void type_initials(vextaris::app::App& app, std::string_view letters) {
  if (!app.panel_view().initials_focus) app.press_key("enter");
  ASSERT_TRUE(app.panel_view().initials_focus);
  for (int i = 0; i < 3; ++i) app.press_key("backspace");
  for (char c : letters) app.press_key(std::string(1, static_cast<char>(c - 'A' + 'a')));
  ASSERT_EQ(app.panel_view().initials, letters);
}

// A press and release of the left button where no widget is: the initials
// field and the game-over buttons let go of the keyboard.
inline void click_nowhere(vextaris::app::App& app) {
  SDL_Event e{};
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 675;
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    e.type = type;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    app.handle_event(e);
  }
}

// The upgrade screen opened on the game in its upgrade state with three cards
// on offer, ticked past its guard (or, not `past_guard`, one tick short of it).
inline void open_upgrade_screen(vextaris::app::App& app, bool past_guard = true) {
  app.game()->state = vextaris::core::GameState::upgrade;
  app.game()->upgrade_options = {vextaris::core::UpgradeId::spread, vextaris::core::UpgradeId::pierce,
                                 vextaris::core::UpgradeId::rapid};
  app.enter_upgrade_ui();
  ASSERT_EQ(app.state(), vextaris::app::State::UPGRADE);
  const int ticks = past_guard ? vextaris::app::UPGRADE_GUARD : vextaris::app::UPGRADE_GUARD - 1;
  for (int i = 0; i < ticks; ++i) app.update_game();
  ASSERT_EQ(app.up_ticks(), ticks);
}

// Ticks a story past its first STORY_SKIP_GUARD ticks, which skip nothing.
inline void pass_story_guard(vextaris::app::App& app) {
  for (int i = 0; i < vextaris::app::STORY_SKIP_GUARD; ++i) app.update_game();
}

class AppFixture : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingBoard board;
  RecordingAudio* sound = nullptr;  // owned by the App

  std::unique_ptr<vextaris::app::App> new_app(bool muted = false) {
    auto audio = std::make_unique<RecordingAudio>(muted);
    sound = audio.get();
    return std::make_unique<vextaris::app::App>(std::move(audio), &board, dir.path());
  }
  // The player file of a player who has (or has not) seen the prologue.
  void prologue_seen(bool seen = true) {
    std::ofstream(dir.path() / "player.json") << (seen ? R"({"intro_seen": true})" : "{}");
  }
};
