// What a run's recording costs: its bytes per minute of autopilot play, and
// the time to play a long one again and check its score.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/replay.hpp"

using namespace vextaris::core;

namespace {

constexpr long long THIRTY_MIN = 30LL * 60 * TICKS_PER_SEC;

Replay start(std::uint32_t seed, Difficulty d) {
  Replay r;
  r.seed = seed;
  r.difficulty = d;
  return r;
}

// The first CASUAL seed whose autopilot lives through 30 minutes.
const std::vector<std::uint8_t>& thirty_minutes() {
  static const std::vector<std::uint8_t> bytes = [] {
    for (std::uint32_t seed = 1;; ++seed) {
      const Replay r = autopilot_replay(start(seed, Difficulty::casual), THIRTY_MIN);
      if (r.claimed.ticks == THIRTY_MIN) return write_replay(r);
    }
  }();
  return bytes;
}

void verify_thirty_minutes(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = thirty_minutes();
  ReplayCheck c;
  for (auto _ : state) {
    c = verify_replay(bytes);
    benchmark::DoNotOptimize(c);
  }
  if (c.verdict != ReplayVerdict::reproduces) state.SkipWithError("the recording did not reproduce");
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["minutes"] = static_cast<double>(c.actual.ticks) / TICKS_PER_SEC / 60;
  state.counters["score"] = static_cast<double>(c.actual.score);
}
BENCHMARK(verify_thirty_minutes)->Unit(benchmark::kMillisecond);

// Autopilot runs to their end (or 30 minutes) on each difficulty and seed:
// the recording's size over the play it covers. A figure, not a speed.
void bytes_per_minute(benchmark::State& state) {
  const auto d = static_cast<Difficulty>(state.range(0));
  const auto seed = static_cast<std::uint32_t>(state.range(1));
  double size = 0, minutes = 0;
  for (auto _ : state) {
    const Replay r = autopilot_replay(start(seed, d), THIRTY_MIN);
    size = static_cast<double>(write_replay(r).size());
    minutes = static_cast<double>(r.claimed.ticks) / TICKS_PER_SEC / 60;
  }
  state.counters["bytes"] = size;
  state.counters["minutes"] = minutes;
  state.counters["bytes_per_min"] = size / minutes;
}
BENCHMARK(bytes_per_minute)->ArgsProduct({{0, 1, 2}, {1, 2, 3}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
