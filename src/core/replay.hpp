#pragma once
// A run's recording: what it started from, the input of every step and the
// result it claims. Played again from the seed and the inputs, the run ends
// the same way on every build of the same game version, so a recording can
// be watched again and proves its score. The bytes are a short plain header
// (magic and format) and a zlib body; reading them refuses anything damaged,
// cut short, oversized, too long or newer, with a reason, and never throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/game.hpp"
#include "core/geometry.hpp"
#include "core/ids.hpp"
#include "core/rules.hpp"

namespace vextaris::core {

// The layout of the bytes; a reader refuses a higher one.
inline constexpr std::uint16_t REPLAY_FORMAT = 1;
// What a run does from the same seed and inputs. Raise it whenever a change
// to the simulation (rules, numbers, field, random draws) can alter a run:
// a recording only replays on the game version that made it.
inline constexpr std::uint32_t GAME_VERSION = 1;
// The bytes a recording may take, and what its body may inflate to.
inline constexpr std::size_t REPLAY_MAX_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t REPLAY_MAX_INFLATED = std::size_t{8} << 20;
// Runs of equal inputs: about 600 a minute of play, so more than a
// recording within the bytes can hold, and a bound on the room it takes.
inline constexpr long long REPLAY_MAX_RUNS = 1'000'000;
// The longest believable run, in ticks of play. The upgrade screen adds steps
// that do not count as ticks, a few per wave, so the steps get twice as many.
inline constexpr long long REPLAY_MAX_TICKS = static_cast<long long>(LIMITS.MAX_DURATION_S) * TICKS_PER_SEC;
inline constexpr long long REPLAY_MAX_STEPS = 2 * REPLAY_MAX_TICKS;
// Inputs are recorded on a grid of 1/256 pixel, and only so far out.
inline constexpr double REPLAY_GRID = 256;
inline constexpr double REPLAY_MAX_STEP_PX = 4096;     // dx, dy
inline constexpr double REPLAY_MAX_TARGET_PX = 65536;  // target x, y
inline constexpr int REPLAY_MAX_PICK = 64;

// The input a recorded step plays: `in` on the recording's grid. Moves and
// targets rounded to 1/256 pixel within their bounds (not finite gives 0),
// a pick rounded to a whole card index (not finite: no pick). The caller
// plays this, not `in`, so the recording holds exactly what was played.
Input replay_input(const Input& in);
// One step as a recording plays it: the EMP first when `in.emp` asks for
// it, then the tick.
void play_step(Game& g, const Input& in);

// What a run claims at its end. duration_s as the summary rounds it; ticks
// are the game's ticks of play.
struct ReplaySummary {
  long long score = 0;
  long long wave = 1;
  long long duration_s = 0;
  long long ticks = 0;
  bool operator==(const ReplaySummary&) const = default;
};
ReplaySummary replay_summary(const Game& g);

// `count` steps in a row with the same input (already on the grid).
struct ReplayRun {
  Input input;
  std::uint32_t count = 1;
};

struct Replay {
  std::uint32_t game_version = GAME_VERSION;
  std::uint32_t seed = 0;  // for create_rng
  Difficulty difficulty = Difficulty::normal;
  ShipId ship = ShipId::quetzal;
  std::optional<long long> start_wave;  // a debug start; none for a real run
  std::vector<ReplayRun> runs;
  ReplaySummary claimed;
  long long steps() const;
};

// The game a recording starts: the desktop field with its difficulty, ship
// and start wave, drawing from create_rng(seed).
Game replay_game(const Replay& r, OnEvent on_event = nullptr);
// Adds one step's input, which must be replay_input's, joining the last run
// when it is the same.
void record_step(Replay& r, const Input& in);

// The autopilot playing `start`'s game until it ends or has played
// `max_ticks` ticks, each step recorded, and the summary it ends with claimed.
Replay autopilot_replay(Replay start, long long max_ticks);

std::vector<std::uint8_t> write_replay(const Replay& r);

enum class ReplayError { none, empty, truncated, damaged, too_big, too_long, newer, older, missing };
// The reason for the player, upper case, as the panels print it.
std::string_view replay_error_text(ReplayError e);

struct ReplayRead {
  ReplayError error = ReplayError::none;
  std::optional<Replay> replay;  // exactly when error is none
};
ReplayRead read_replay(std::span<const std::uint8_t> bytes);

// Playing a recording again with no window: the game it ends with.
ReplaySummary simulate_replay(const Replay& r);

enum class ReplayVerdict { reproduces, differs, unreadable };
struct ReplayCheck {
  ReplayVerdict verdict = ReplayVerdict::unreadable;
  ReplayError error = ReplayError::none;  // why it is unreadable
  ReplaySummary claimed, actual;          // actual only when it was played
};
ReplayCheck verify_replay(std::span<const std::uint8_t> bytes);
// The same for a recording already read.
ReplayCheck verify_replay(const Replay& r);

}  // namespace vextaris::core
