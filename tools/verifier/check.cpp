/*
 * Decides whether a row's recording proves its claim, in steps that each depend on the one before:
 * hex text to bytes, bytes to a replay, the replay played again, its end compared with the row.
 * The first step to fail ends the check with its own note.
 */
#include "verifier/check.hpp"

#include "core/ids.hpp"
#include "core/replay.hpp"
#include "leaderboard/bytea.hpp"

namespace vextaris::verifier {

namespace {

// For the log, in English; the players' texts are the game's own.
std::string_view _error_name(core::ReplayError e) {
  using E = core::ReplayError;
  switch (e) {
    case E::none: return "none";
    case E::empty: return "empty";
    case E::truncated: return "truncated";
    case E::damaged: return "damaged";
    case E::too_big: return "too big";
    case E::too_long: return "too long";
    case E::newer: return "newer game version";
    case E::older: return "older game version";
    case E::missing: return "missing";
  }
  // Only a value outside the listed cases gets here.
  return "unknown";
}

}  // namespace

Verdict check_row(const Row& row) {
  const auto bytes = leaderboard::bytea_bytes(row.replay, core::REPLAY_MAX_BYTES);
  if (!bytes) return {false, "unreadable: not hex"};
  const core::ReplayRead read = core::read_replay(*bytes);
  if (!read.replay) return {false, "unreadable: " + std::string(_error_name(read.error))};
  const core::Replay& r = *read.replay;
  const core::ReplayCheck c = core::verify_replay(r);
  if (c.verdict != core::ReplayVerdict::reproduces) return {false, "differs"};
  const core::ReplaySummary& actual = c.actual;
  // A recording may reproduce its own end yet not the row's: one ending on 900 points fails a row
  // claiming 1000.
  if (actual.score != row.score || actual.wave != row.wave || actual.duration_s != row.duration_s ||
      core::name(r.difficulty) != row.difficulty)
    return {false, "other run"};
  return {true, "verified"};
}

}  // namespace vextaris::verifier
