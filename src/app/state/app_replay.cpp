// The run's recording: the seed and the start it was made from, then every
// step's input exactly as the game played it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/state/app.hpp"

namespace vextaris::app {

// The field's bounds never change on the desktop, so the seed, the start
// and the inputs are the whole run: replay_game builds the same game from
// them that the App plays.
void App::start_recording() {
  const core::Rng draw = random_source();
  recording_ = core::Replay{};
  // A draw in [0, 1) spread over every 32-bit seed.
  recording_.seed = static_cast<std::uint32_t>(std::clamp(std::floor(draw() * 4294967296.0), 0.0, 4294967295.0));
  recording_.difficulty = static_cast<core::Difficulty>(diff_idx);
  std::string ship = selected_ship();
  if (debug_start_) {
    if (debug_start_->ship) ship = *debug_start_->ship;
    // A recording holds no wave beyond the last the game counts to.
    recording_.start_wave = std::clamp<long long>(debug_start_->wave, 1, core::LIMITS.MAX_WAVE);
  }
  recording_.ship = core::from_name<core::ShipId>(ship).value_or(core::ShipId::quetzal);
  recording_done_ = false;
  emp_fired_ = false;
  game_ = std::make_unique<core::Game>(
      core::replay_game(recording_, [this](const core::GameEvent& e) { on_game_event(e); }));
}

void App::step_game(const core::Input& raw) {
  if (!game_) return;
  core::Input in = core::replay_input(raw);
  // An EMP the key fired since the last step is this step's: recorded with
  // it, not fired again. A recording plays it just before the same tick.
  if (std::exchange(emp_fired_, false)) {
    in.emp = true;
    game_->step(in);
  } else {
    core::play_step(*game_, in);
  }
  core::record_step(recording_, in);
}

void App::finish_recording() {
  if (!game_ || recording_done_) return;
  // An EMP fired after the last step gets a step of its own, or the
  // recording would miss what it scored.
  if (emp_fired_) step_game(core::Input{});
  recording_done_ = true;
  recording_.claimed = core::replay_summary(*game_);
  saves_.save_last_replay(core::write_replay(recording_));
}

}  // namespace vextaris::app
