// Replays a seeded autopilot game on the desktop field and prints one JSON
// line per tick, so two builds of the simulation can be diffed.
//   trace --seed N --difficulty D --ship S --start-wave W --ticks T [--summary]
//   trace ... --record FILE    the same game as a recording, into FILE
//   trace --verify FILE        a recording played again, its verdict as the
//                              game's --verify prints it
// --summary prints one line for the whole run instead: where it ended and
// how close it came to the leaderboard's plausibility bounds at any tick,
// since a run can end at any tick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include <fstream>

#include "core/autopilot.hpp"
#include "core/replay.hpp"
#include "core/rules.hpp"
#include "storage/replays.hpp"

namespace {

using vextaris::core::json;
namespace core = vextaris::core;

int usage(const char* why) {
  std::fprintf(stderr,
               "trace: %s\n"
               "usage: trace [--seed N] [--difficulty CASUAL|NORMAL|HARDCORE] [--ship ID] "
               "[--start-wave W] [--ticks T] [--summary | --record FILE]\n"
               "       trace --verify FILE\n",
               why);
  return 2;
}

// rate_needed: the least points per second over the base that every tick
// of the run stays within, and the second where it peaked; base_needed: the
// least points at second 0 that every tick stays within at the rate the
// board allows; s_per_wave: the fewest seconds per wave beyond the first at
// any tick. All from the duration the game would send, from 5 s on
// (shorter runs are never sent).
json summary(const core::TraceSpec& spec) {
  double rate_needed = 0, rate_at = 0, base_needed = 0, s_per_wave = std::numeric_limits<double>::infinity();
  long long steps = -1;
  json last;
  core::autopilot_play(spec, [&](const core::Game& g) {
    ++steps;
    const double d = core::js_round(g.duration_seconds());
    const double score = static_cast<double>(g.score);
    if (d >= 5) base_needed = std::max(base_needed, score - core::LIMITS.SCORE_RATE * d);
    if (d >= 5 && (score - core::LIMITS.SCORE_BASE) / d > rate_needed) {
      rate_needed = (score - core::LIMITS.SCORE_BASE) / d;
      rate_at = d;
    }
    if (d >= 5 && g.wave > 1) s_per_wave = std::min(s_per_wave, d / static_cast<double>(g.wave - 1));
    if (g.over || steps == spec.ticks) last = g.run_summary();
    if (g.over) last["over"] = true;
  });
  last["steps"] = steps;
  last["rate_needed"] = rate_needed;
  last["rate_needed_at_s"] = rate_at;
  last["base_needed"] = base_needed;
  last["s_per_wave"] = std::isinf(s_per_wave) ? json(nullptr) : json(s_per_wave);
  return last;
}

// The autopilot's game the trace describes, as a recording; false when the seed is
// not one a recording holds or the file could not be written.
bool record(const core::TraceSpec& trace, const std::string& file) {
  const double seed = core::to_number(trace.seed);
  if (!(seed >= 0 && seed <= 4294967295.0 && seed == std::floor(seed))) return false;
  core::Replay start;
  start.seed = static_cast<std::uint32_t>(seed);
  start.difficulty = core::difficulty_from(trace.options["difficulty"]);
  start.ship = core::from_name<core::ShipId>(trace.options["ship"].get<std::string>()).value_or(core::ShipId::quetzal);
  const double wave = core::to_number(trace.options["start_wave"]);
  if (wave > 1) start.start_wave = static_cast<long long>(std::min<double>(wave, core::LIMITS.MAX_WAVE));
  const std::vector<std::uint8_t> bytes = core::write_replay(core::autopilot_replay(start, trace.ticks));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  vextaris::core::TraceSpec spec;
  bool summary_only = false;
  std::string record_to;
  json options = vextaris::core::desktop_options();
  options["difficulty"] = vextaris::core::Difficulty::normal;
  options["ship"] = vextaris::core::ShipId::quetzal;
  options["start_wave"] = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      usage("replays a seeded autopilot game");
      return 0;
    }
    if (flag == "--summary") {
      summary_only = true;
      continue;
    }
    if (i + 1 >= argc) return usage(("missing value for " + flag).c_str());
    const std::string value = argv[++i];
    if (flag == "--verify") {
      const vextaris::storage::FileVerdict v = vextaris::storage::verify_replay_file(value);
      std::cout << v.line.dump() << std::endl;
      return v.status;
    }
    if (flag == "--record") {
      record_to = value;
    } else if (flag == "--seed") {
      spec.seed = value;  // read leniently, like any outside seed
    } else if (flag == "--difficulty") {
      options["difficulty"] = value;
    } else if (flag == "--ship") {
      options["ship"] = value;
    } else if (flag == "--start-wave") {
      options["start_wave"] = value;
    } else if (flag == "--ticks") {
      const double t = vextaris::core::to_number(json(value));
      if (!(t >= 0) || t > 1e12) return usage("--ticks wants a count of ticks");
      spec.ticks = static_cast<long long>(t);
    } else {
      return usage(("unknown option " + flag).c_str());
    }
  }
  spec.options = options;
  if (!record_to.empty())
    return record(spec, record_to) ? 0 : usage("--record wants a seed from 0 to 4294967295 and a file it can write");
  std::ios::sync_with_stdio(false);
  if (summary_only) {
    std::cout << summary(spec).dump() << '\n';
    return std::cout ? 0 : 1;
  }
  vextaris::core::autopilot_trace(spec, [](const std::string& line) { std::cout << line << '\n'; });
  std::cout.flush();
  return std::cout ? 0 : 1;
}
