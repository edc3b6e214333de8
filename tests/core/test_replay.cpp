/*
 * Follows a recorded run from end to end: the autopilot plays it, write_replay turns it into
 * bytes, read_replay parses them and verify_replay plays them again and compares the outcome with
 * the claimed summary. Tests of bad input start from one good recording, shared through sample(),
 * and alter either the Replay before writing or the bytes after it. The tabled refusals must come
 * out of read_replay and verify_replay with the same error.
 */
#include "core/replay.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace vextaris::core;
using Bytes = std::vector<std::uint8_t>;

// Fills in only the settings of a run. The claim, the runs and the game version keep the defaults
// of Replay; the autopilot or record_step supplies the steps later.
Replay start(std::uint32_t seed, Difficulty d, ShipId ship, std::optional<long long> start_wave = std::nullopt) {
  Replay r;
  r.seed = seed;
  r.difficulty = d;
  r.ship = ship;
  r.start_wave = start_wave;
  return r;
}

// Every step's input, one by one.
std::vector<Input> steps_of(const Replay& r) {
  std::vector<Input> out;
  // Undoes the run-length form: a run with count 3 becomes three equal inputs, so an index into
  // the result is a step number and one step can be changed alone.
  for (const ReplayRun& run : r.runs) out.insert(out.end(), run.count, run.input);
  return out;
}

// Takes the recording by value, so the caller's copy stays as it was. Only the runs are rebuilt;
// seed, ship and claim carry over, which leaves the old claim standing beside the new steps.
Replay with_steps(Replay r, const std::vector<Input>& steps) {
  r.runs.clear();
  for (const Input& in : steps) record_step(r, in);
  return r;
}

// The recording of a short normal run, made once.
const Replay& sample() {
  // Built on the first call and then shared as const, so tests copy it before they change
  // anything.
  static const Replay r = autopilot_replay(start(7, Difficulty::normal, ShipId::quetzal), 3000);
  return r;
}

TEST(Replay, AutopilotRunsReadBackAndReproduceTheirScores) {
  struct Case {
    std::uint32_t seed;
    Difficulty d;
    ShipId ship;
    std::optional<long long> start_wave;
  } cases[] = {
      {1, Difficulty::normal, ShipId::quetzal, {}},
      {2, Difficulty::casual, ShipId::colibri, {}},
      {3, Difficulty::hardcore, ShipId::jaguar_ship, {}},
      {4, Difficulty::normal, ShipId::colibri, 5},  // the first boss
      {5, Difficulty::hardcore, ShipId::quetzal, {}},
      {6, Difficulty::casual, ShipId::jaguar_ship, 4},
      {7, Difficulty::normal, ShipId::jaguar_ship, {}},
      {0xdeadbeef, Difficulty::hardcore, ShipId::colibri, 9},
      {123456789, Difficulty::casual, ShipId::quetzal, {}},
      {4294967295u, Difficulty::normal, ShipId::quetzal, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const Replay rec = autopilot_replay(start(c.seed, c.d, c.ship, c.start_wave), 12'000);
    // A run that scored nothing would make the comparisons below prove little.
    ASSERT_GT(rec.claimed.score, 0);
    const Bytes bytes = write_replay(rec);
    const ReplayRead back = read_replay(bytes);
    // Has to stop the test here, because the next line dereferences an optional that a refused
    // recording leaves empty.
    ASSERT_EQ(back.error, ReplayError::none);
    const Replay& r = *back.replay;
    EXPECT_EQ(r.seed, c.seed);
    EXPECT_EQ(r.difficulty, c.d);
    EXPECT_EQ(r.ship, c.ship);
    EXPECT_EQ(r.start_wave, c.start_wave);
    EXPECT_EQ(r.claimed, rec.claimed);
    // Checked before the loop, which indexes rec.runs with the size of r.runs.
    ASSERT_EQ(r.runs.size(), rec.runs.size());
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
      const Input &a = r.runs[i].input, &b = rec.runs[i].input;
      ASSERT_EQ(r.runs[i].count, rec.runs[i].count) << i;
      ASSERT_TRUE(a.dx == b.dx && a.dy == b.dy && a.fire == b.fire && a.emp == b.emp && a.pick == b.pick) << i;
      // Compares only whether a target is present; the coordinates are checked in the grid test
      // below.
      ASSERT_EQ(a.target.has_value(), b.target.has_value()) << i;
    }
    // Starts again from the bytes, so what is simulated is what was stored and not the recording
    // in memory.
    const ReplayCheck check = verify_replay(bytes);
    EXPECT_EQ(check.verdict, ReplayVerdict::reproduces);
    EXPECT_EQ(check.actual, rec.claimed);
  }
}

// Two minutes of HARDCORE on the colibri, recorded by this game version. When
// a change to the simulation breaks this, the change alters runs: raise
// GAME_VERSION and record this file again.
TEST(Replay, ARecordingOfThisGameVersionStillReproduces) {
  std::ifstream in(std::filesystem::path(VEXTARIS_SOURCE_DIR) / "tests/core/replays/hardcore_colibri.vxr",
                   std::ios::binary);
  // The empty braces are the end-of-stream iterator. If the file cannot be opened the vector is
  // empty, and the verdict below is then unreadable rather than reproduces.
  const Bytes bytes(std::istreambuf_iterator<char>(in), {});
  const ReplayCheck check = verify_replay(bytes);
  EXPECT_EQ(check.verdict, ReplayVerdict::reproduces);
  // The last two numbers agree at 60 ticks a second: 7200 / 60 = 120. The parentheses keep the
  // macro from splitting the braced value at its commas.
  EXPECT_EQ(check.actual, (ReplaySummary{71537, 13, 120, 7200}));
}

TEST(Replay, OneChangedInputOrAForgedClaimDoesNotVerify) {
  const Replay& rec = sample();
  // An EMP asked for two seconds in, where the autopilot asked for none:
  // the wave's enemies die early and the run goes another way.
  std::vector<Input> steps = steps_of(rec);
  // Step 120 must exist before it is indexed, and its flag must be off, or setting it would change
  // nothing.
  ASSERT_GT(steps.size(), 120u);
  ASSERT_FALSE(steps[120].emp);
  steps[120].emp = true;
  // with_steps keeps the original claim, so the altered run is measured against the score it no
  // longer reaches.
  const ReplayCheck changed = verify_replay(write_replay(with_steps(rec, steps)));
  EXPECT_EQ(changed.verdict, ReplayVerdict::differs);
  EXPECT_EQ(changed.claimed, rec.claimed);
  EXPECT_NE(changed.actual.score, rec.claimed.score);

  Replay forged = rec;
  // Here the inputs stay untouched and only the claim moves, so the simulation still arrives at
  // the original summary while the verdict is differs.
  forged.claimed.score += 10;
  const ReplayCheck claim = verify_replay(write_replay(forged));
  EXPECT_EQ(claim.verdict, ReplayVerdict::differs);
  EXPECT_EQ(claim.actual, rec.claimed);
}

TEST(Replay, InputsArePlayedOnTheRecordingsGrid) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  Input in;
  in.dx = 1.0 / 3;
  in.dy = -1e9;
  in.target = Point{NaN, 100.3};
  in.pick = 1.6;
  const Input q = replay_input(in);
  // The grid is 1/256 of a pixel: 1/3 x 256 = 85.33, which rounds to 85.
  EXPECT_EQ(q.dx, 85.0 / 256);
  // A step beyond the limit is cut to the limit and keeps its sign.
  EXPECT_EQ(q.dy, -REPLAY_MAX_STEP_PX);
  // A NaN coordinate becomes 0 and the target itself stays. For y, 100.3 x 256 = 25676.8 rounds to
  // 25677.
  EXPECT_EQ(q.target->x, 0);
  EXPECT_EQ(q.target->y, std::round(100.3 * 256) / 256);
  EXPECT_EQ(q.pick, 2);
  in.pick = NaN;
  // A NaN pick turns into no pick at all, unlike a NaN coordinate.
  EXPECT_FALSE(replay_input(in).pick);
  // Once on the grid an input stays put, and it survives the bytes.
  const Input again = replay_input(q);
  EXPECT_TRUE(again.dx == q.dx && again.dy == q.dy && again.target->y == q.target->y && again.pick == q.pick);
  Replay r = start(1, Difficulty::normal, ShipId::quetzal);
  record_step(r, q);
  const ReplayRead back = read_replay(write_replay(r));
  ASSERT_EQ(back.error, ReplayError::none);
  const Input& b = back.replay->runs.at(0).input;
  EXPECT_TRUE(b.dx == q.dx && b.dy == q.dy && b.target->x == q.target->x && b.target->y == q.target->y &&
              b.pick == q.pick);
}

// The first six bytes of a recording, which stand before the compressed body. Bad bodies can then
// be tried behind a header that is known to be accepted.
Bytes header() {
  const Bytes good = write_replay(sample());
  return Bytes(good.begin(), good.begin() + 6);
}

Bytes with_body(Bytes head, const Bytes& body) {
  // size goes in as the room available and comes back from compress2 as the bytes written, so only
  // that many are appended.
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  Bytes z(size);
  EXPECT_EQ(compress2(z.data(), &size, body.data(), static_cast<uLong>(body.size()), 9), Z_OK);
  head.insert(head.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(size));
  return head;
}

TEST(Replay, BadRecordingsAreRefusedWithTheirReason) {
  const Bytes good = write_replay(sample());
  // The fixed seed gives the same bytes on each run, so a failing case can be repeated.
  std::mt19937 rng(99);
  auto random_bytes = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
  };
  Bytes newer_format = good;
  // Byte 4 holds the format number.
  newer_format[4] = REPLAY_FORMAT + 1;
  Replay newer_game = sample(), older_game = sample(), too_long = sample(), too_many = sample();
  newer_game.game_version = GAME_VERSION + 1;
  older_game.game_version = GAME_VERSION - 1;
  too_long.claimed.ticks = REPLAY_MAX_TICKS + 1;
  // One run as long as the whole step limit, added to the sample's own steps, goes over the limit
  // while the file stays small.
  too_many.runs.push_back({Input{}, static_cast<std::uint32_t>(REPLAY_MAX_STEPS)});
  Replay too_many_runs = start(1, Difficulty::normal, ShipId::quetzal);
  Input fire, idle;
  fire.fire = true;
  // Alternating inputs keep neighbouring runs different, and the <= makes one run more than
  // allowed, each a single step long.
  for (long long i = 0; i <= REPLAY_MAX_RUNS; ++i) too_many_runs.runs.push_back({i % 2 ? idle : fire, 1});
  ASSERT_LT(write_replay(too_many_runs).size(), REPLAY_MAX_BYTES);  // refused for its runs alone
  Bytes trailing = good, bad_check = good, oversized = good;
  trailing.push_back(0);
  bad_check.back() ^= 0x40;  // the body's checksum
  // One byte over the limit. The padding also counts as bytes after the body, so expecting too_big
  // means that the size is judged first.
  oversized.resize(REPLAY_MAX_BYTES + 1);

  struct Case {
    const char* what;
    Bytes bytes;
    ReplayError want;
  } cases[] = {
      {"empty", {}, ReplayError::empty},
      {"random", random_bytes(300), ReplayError::damaged},
      {"random short", random_bytes(3), ReplayError::damaged},
      {"header only", header(), ReplayError::truncated},
      {"checksum", bad_check, ReplayError::damaged},
      {"bytes after the body", trailing, ReplayError::damaged},
      {"body not zlib",
       [&] {
         Bytes b = header();
         b.insert(b.end(), {0xff, 0xff, 0xff, 0xff});
         return b;
       }(),
       ReplayError::damaged},
      {"body a few stray bytes", with_body(header(), {1, 0, 0, 0, 9}), ReplayError::damaged},
      {"newer format", newer_format, ReplayError::newer},
      {"newer game", write_replay(newer_game), ReplayError::newer},
      {"older game", write_replay(older_game), ReplayError::older},
      {"claims too many ticks", write_replay(too_long), ReplayError::too_long},
      {"too many steps", write_replay(too_many), ReplayError::too_long},
      {"too many runs", write_replay(too_many_runs), ReplayError::too_big},
      {"over a mebibyte", oversized, ReplayError::too_big},
      {"inflates too far", with_body(header(), Bytes(REPLAY_MAX_INFLATED + 1)), ReplayError::too_big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReplayRead r = read_replay(c.bytes);
    EXPECT_EQ(r.error, c.want);
    EXPECT_FALSE(r.replay);
    const ReplayCheck check = verify_replay(c.bytes);
    EXPECT_EQ(check.verdict, ReplayVerdict::unreadable);
    EXPECT_EQ(check.error, c.want);
    EXPECT_FALSE(replay_error_text(c.want).empty());
  }
  EXPECT_EQ(replay_error_text(ReplayError::damaged), "REPETICION DAÑADA");
  EXPECT_EQ(replay_error_text(ReplayError::newer), "REPETICION DE UNA VERSION MAS NUEVA");

  // Cut anywhere, a recording is incomplete.
  for (std::size_t n = 1; n < good.size(); ++n)
    ASSERT_EQ(read_replay(std::span(good).first(n)).error, ReplayError::truncated) << n;
  // Any random body behind a good header is refused, whatever the reason.
  for (int i = 0; i < 200; ++i) {
    // The tail is 1 to 64 bytes long, so the body is never empty.
    Bytes b = header();
    const Bytes tail = random_bytes(1 + rng() % 64);
    b.insert(b.end(), tail.begin(), tail.end());
    ASSERT_NE(read_replay(b).error, ReplayError::none);
  }
}

}  // namespace
