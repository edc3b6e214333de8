/*
 * Checks the names the game expects its sound files to have, the order they are listed in and the
 * folder they are looked up in, by comparing strings and paths without opening a file.
 */
#include "audio/audio_files.hpp"

#include <gtest/gtest.h>

#include "platform/paths.hpp"

namespace audio = vextaris::audio;

TEST(AudioFiles, Names) {
  EXPECT_EQ(audio::sfx_filename("laser"), "sfx_laser.wav");
  EXPECT_EQ(audio::music_filename("menu"), "music_menu.wav");
  // An intensity given for a single-layer track leaves no number in its name.
  EXPECT_EQ(audio::music_filename("boss", 3), "music_boss.wav");
  EXPECT_EQ(audio::music_filename("stage"), "music_stage_1.wav");
  // Out-of-range intensities go to the nearest layer: 0 gives 1, 9 gives 3.
  EXPECT_EQ(audio::music_filename("stage", 0), "music_stage_1.wav");
  EXPECT_EQ(audio::music_filename("stage", 9), "music_stage_3.wav");

  const std::vector<audio::MusicFile> music = {
      {"menu", 1, "music_menu.wav"},       {"stage", 1, "music_stage_1.wav"}, {"stage", 2, "music_stage_2.wav"},
      {"stage", 3, "music_stage_3.wav"},   {"boss", 1, "music_boss.wav"},     {"gameover", 1, "music_gameover.wav"},
      {"victory", 1, "music_victory.wav"},
  };
  EXPECT_EQ(audio::music_files(), music);
  // Vector equality makes order count: effects first, then music as listed above. The extra
  // parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(
      audio::expected_files(),
      (std::vector<std::string>{"sfx_laser.wav", "sfx_hit.wav", "sfx_explosion.wav", "sfx_powerup.wav", "sfx_emp.wav",
                                "sfx_select.wav", "sfx_warn.wav", "sfx_player_hit.wav", "sfx_boss_kill.wav",
                                "music_menu.wav", "music_stage_1.wav", "music_stage_2.wav", "music_stage_3.wav",
                                "music_boss.wav", "music_gameover.wav", "music_victory.wav"}));
  EXPECT_EQ(audio::audio_dir(), vextaris::platform::asset_path({"audio"}));
  EXPECT_EQ(audio::audio_dir().filename(), "audio");
}
