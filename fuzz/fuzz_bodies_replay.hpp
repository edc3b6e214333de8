#pragma once
// What the recording reader's fuzz target does with one input.
#include <cstdint>

#include "core/replay.hpp"
#include "fuzz_check.hpp"

namespace vextaris::fuzz {

inline bool same_runs(const core::Replay& a, const core::Replay& b) {
  if (a.runs.size() != b.runs.size()) return false;
  for (std::size_t i = 0; i < a.runs.size(); ++i) {
    const core::Input &x = a.runs[i].input, &y = b.runs[i].input;
    const bool same_target = x.target.has_value() == y.target.has_value() &&
                             (!x.target || (x.target->x == y.target->x && x.target->y == y.target->y));
    if (a.runs[i].count != b.runs[i].count || !same_target || x.dx != y.dx || x.dy != y.dy || x.fire != y.fire ||
        x.emp != y.emp || x.pick != y.pick)
      return false;
  }
  return true;
}

// Reading never crashes and refuses with a reason; what it accepts is within
// the bounds, writes back to a recording that reads the same, and a short
// one plays to its end.
inline void replay_body(const std::uint8_t* data, std::size_t size) {
  const core::ReplayRead r = core::read_replay({data, size});
  require(r.replay.has_value() == (r.error == core::ReplayError::none), "a recording or a reason");
  require(r.replay || !core::replay_error_text(r.error).empty(), "every refusal has its text");
  if (!r.replay) return;
  const core::Replay& rep = *r.replay;
  require(rep.steps() <= core::REPLAY_MAX_STEPS && rep.claimed.ticks <= core::REPLAY_MAX_TICKS, "within the bounds");
  const core::ReplayRead again = core::read_replay(core::write_replay(rep));
  require(again.replay && again.replay->seed == rep.seed && again.replay->difficulty == rep.difficulty &&
              again.replay->ship == rep.ship && again.replay->start_wave == rep.start_wave &&
              again.replay->claimed == rep.claimed && same_runs(*again.replay, rep),
          "written back, it reads the same");
  if (rep.steps() <= 2000) core::simulate_replay(rep);
}

}  // namespace vextaris::fuzz
