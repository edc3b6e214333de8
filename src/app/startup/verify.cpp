// --verify: a recording played again with no window, no audio and no data
// folder, its verdict one JSON line.
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/startup/startup.hpp"
#include "core/replay.hpp"
#include "storage/replays.hpp"

namespace vextaris::app {

namespace {

nlohmann::ordered_json summary_json(const core::ReplaySummary& s) {
  return {{"score", s.score}, {"wave", s.wave}, {"duration_s", s.duration_s}, {"ticks", s.ticks}};
}

}  // namespace

int verify_recording(const std::filesystem::path& file, std::ostream& out) {
  const core::ReplayRead read = storage::load_replay_file(file);
  nlohmann::ordered_json line;
  // Exit status: 2 when the file cannot be read, 0 when the replayed run equals what it claims, 1
  // when it differs.
  int status = 2;
  if (!read.replay) {
    // All four figures stay present as null, so a reader finds the same keys whatever the verdict.
    line = {{"score", nullptr}, {"wave", nullptr}, {"duration_s", nullptr}, {"ticks", nullptr}};
    line["verdict"] = "unreadable";
    line["error"] = core::replay_error_text(read.error);
  } else {
    const core::ReplaySummary actual = core::simulate_replay(*read.replay);
    const bool same = actual == read.replay->claimed;
    // The top-level figures are what the simulation gave; the recording's own go under "claimed",
    // for the two to be compared.
    line = summary_json(actual);
    line["verdict"] = same ? "reproduces" : "differs";
    line["claimed"] = summary_json(read.replay->claimed);
    status = same ? 0 : 1;
  }
  out << line.dump() << std::endl;
  return status;
}

}  // namespace vextaris::app
