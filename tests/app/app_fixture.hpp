#pragma once
// A real App without a window on a data folder of its own, with an audio
// object and an offline leaderboard that record what they are asked.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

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
