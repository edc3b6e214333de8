// The recordings the verifier's test puts on the board, as the replay
// column's hex text on stdout:
//   test_replays FILE as-is       FILE's recording
//   test_replays FILE one-input   FILE's recording with one step's input changed
//   test_replays FILE other-run   a short recording of another game
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/replay.hpp"
#include "leaderboard/bytea.hpp"

using namespace vextaris;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: test_replays FILE as-is|one-input|other-run\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  const core::ReplayRead read = core::read_replay(bytes);
  if (!read.replay) {
    std::fprintf(stderr, "test_replays: %s does not read\n", argv[1]);
    return 1;
  }
  const std::string_view kind = argv[2];
  core::Replay r = *read.replay;
  if (kind == "one-input") {
    // An EMP asked for two seconds in where none was: the run goes another way.
    std::vector<core::Input> steps;
    for (const core::ReplayRun& run : r.runs) steps.insert(steps.end(), run.count, run.input);
    if (steps.size() <= 120 || steps[120].emp) return 1;
    steps[120].emp = true;
    r.runs.clear();
    for (const core::Input& step : steps) core::record_step(r, step);
  } else if (kind == "other-run") {
    core::Replay start;
    start.seed = r.seed + 1;
    start.difficulty = r.difficulty;
    start.ship = r.ship;
    r = core::autopilot_replay(start, 900);
  } else if (kind != "as-is") {
    return 2;
  }
  std::fputs(leaderboard::bytea_text(core::write_replay(r)).c_str(), stdout);
  return 0;
}
