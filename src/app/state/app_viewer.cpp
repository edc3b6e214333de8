/*
 * Plays a stored run again and moves the highlight over the score rows that have one. watch_row
 * loads the row's recording and hands it to watch_replay, which builds a game from it and enters
 * the REPLAY state. From then on next() yields one recorded input per call, while pause and speed
 * act on the same replay_ until leave_replay drops it and returns to the scores.
 */
#include <algorithm>

#include "app/state/app.hpp"
#include "storage/replays.hpp"

namespace vextaris::app {

// Inputs are stored as runs of equal steps. The loop also passes runs of count 0: with counts 2,
// 0, 1 the third call lands on the last run. Once the runs are used up, each call returns nullopt.
std::optional<core::Input> ReplayPlayback::next() {
  while (run < replay.runs.size() && in_run >= replay.runs[run].count) {
    ++run;
    in_run = 0;
  }
  if (run >= replay.runs.size()) return std::nullopt;
  ++in_run;
  ++played;
  return replay.runs[run].input;
}

void App::watch_replay(core::Replay r) {
  input_.release_control();
  demo_.reset();
  renderer_->reset();
  // The same events as play: its sounds, effects and rumble.
  game_ = std::make_unique<core::Game>(core::replay_game(r, [this](const core::GameEvent& e) { on_game_event(e); }));
  // Moved only now, since replay_game above still reads r. The fresh object also drops the
  // position, pause and speed of an earlier viewing.
  replay_ = ReplayPlayback{.replay = std::move(r)};
  set_state(State::REPLAY);
  reset_clock();
}

void App::watch_row(int row) {
  const std::vector<BoardRow> rows = board_rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const std::string& name = rows[static_cast<std::size_t>(row)].replay;
  if (name.empty()) return;
  audio_->select();
  core::ReplayRead read = storage::load_replay(name, dir());
  if (!read.replay) {
    // A recording that fails to load leaves the state as it is and only sets the error text.
    scores_error_ = std::string(core::replay_error_text(read.error));
    dirty_ = true;
    return;
  }
  scores_error_.clear();
  watch_replay(std::move(*read.replay));
}

void App::leave_replay() {
  if (state_ != State::REPLAY) return;
  audio_->select();
  // The watched run is nobody's progress and no record: nothing keeps it.
  game_.reset();
  renderer_->reset();
  replay_ = {};
  leaderboard_->refresh();
  set_state(State::SCORES);
}

void App::toggle_replay_pause() {
  if (state_ != State::REPLAY || replay_.done) return;
  audio_->select();
  replay_.paused = !replay_.paused;
  dirty_ = true;
}

void App::step_replay_speed(int step) {
  if (state_ != State::REPLAY || replay_.done) return;
  const auto at = std::find(REPLAY_SPEEDS.begin(), REPLAY_SPEEDS.end(), replay_.speed);
  const int n = static_cast<int>(REPLAY_SPEEDS.size());
  const int i = at == REPLAY_SPEEDS.end() ? 0 : static_cast<int>(at - REPLAY_SPEEDS.begin());
  // Step 0 cycles and wraps from the last speed to the first; other steps stop at either end.
  const int next = step == 0 ? (i + 1) % n : std::clamp(i + step, 0, n - 1);
  audio_->select();
  replay_.speed = REPLAY_SPEEDS[static_cast<std::size_t>(next)];
  dirty_ = true;
}

void App::move_scores_focus(int step) {
  // Only the rows with a recording take the highlight; none when no row has one.
  const std::vector<BoardRow> rows = board_rows();
  std::vector<int> with;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].replay.empty()) with.push_back(static_cast<int>(i));
  kbd = true;
  dirty_ = true;
  if (with.empty()) {
    scores_focus_.reset();
    return;
  }
  audio_->select();
  const auto at = scores_focus_ ? std::find(with.begin(), with.end(), *scores_focus_) : with.end();
  const int n = static_cast<int>(with.size());
  // Without a valid highlight, a forward step starts at the first entry and a backward one at the
  // last. Otherwise it wraps: with recordings on rows 0, 2 and 5, +1 from row 5 gives 3 mod 3 = 0,
  // so row 0.
  const int i = at == with.end() ? (step > 0 ? 0 : n - 1)
                                 : static_cast<int>(core::floor_mod(static_cast<int>(at - with.begin()) + step, n));
  scores_focus_ = with[static_cast<std::size_t>(i)];
}

}  // namespace vextaris::app
