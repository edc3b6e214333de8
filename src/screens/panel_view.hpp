#pragma once
// What the panels read of the application: its menu, story, upgrade and
// game-over fields and the answers of its queries, taken when the panel is
// drawn or hit-tested. The panels never change the application.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sound_levels.hpp"

namespace vextaris::core {
class Game;
}

namespace vextaris::screens {

// A score-table row as the scores panel shows it.
struct BoardRow {
  std::string name;
  double score = 0;
  std::string difficulty;
  std::string replay;     // the row's recording in the replays folder; empty when it has none
  bool verified = false;  // a global row the service proved by its recording
};

struct PanelView {
  std::string state = "START";  // the application state's name
  int menu_idx = 0;
  int diff_idx = 1;
  bool kbd = false;
  struct {
    bool music = true;
    bool reduce_fx = false;
    int music_level = core::SOUND_LEVEL_DEFAULT;  // 0 to 10
    int effects_level = core::SOUND_LEVEL_DEFAULT;
  } settings;
  int settings_idx = 0;  // the level row the keys step: 0 music, 1 effects
  bool audio_muted = false;
  bool audio_available = true;  // false: nothing can sound, sound and music show as off
  bool fullscreen = false;
  long long anim_tick = 0;
  const core::Game* game = nullptr;  // the game in play or over, if any
  bool score_saved = false;
  bool record_local = false;  // the saved record stayed on this machine
  std::string initials;
  bool initials_focus = false;
  bool initials_sel = false;
  std::optional<std::string> over_focus;
  std::string story_title;
  std::vector<std::string> story_lines;
  double story_chars = 0;
  std::string story_hint;
  std::string up_title;
  std::vector<std::string> up_lines;
  double up_chars = 0;
  int up_idx = 0;
  int ship_sel = 0;
  struct {
    int max_sector = 0;
    int max_boss_sector = 0;
  } progress;
  std::string over_line;
  std::string over_hint;
  std::vector<std::string> last_fresh;
  std::string leaderboard_status;  // of the leaderboard's last refresh
  // The queries, answered once for each panel run.
  std::vector<BoardRow> board_rows;
  std::string board_note;
  long long high_score = 0;
  std::pair<std::string, bool> share_message;  // the text and whether it reports a failure
  std::vector<std::string> unlocked_ships;
  std::string selected_ship;
  bool pad = false;         // the last device used was a game controller
  int initials_cursor = 0;  // the letter a pad edits in the initials field
  // The scores screen: the row whose recording the keys highlight, and why
  // the last recording asked for cannot be watched.
  std::optional<int> scores_focus;
  std::string scores_error;
  // The viewer of a recording: its speed in steps per tick, paused, at its
  // end, and the score the game has reached.
  int replay_speed = 1;
  bool replay_paused = false;
  bool replay_done = false;
  long long replay_score = 0;
};

}  // namespace vextaris::screens
