#pragma once
// What a finished run leaves behind: the summary that goes into the score
// table and the leaderboard, the statistics that feed progress and unlocks,
// and the rule that keeps impossible runs off the leaderboard. The local
// scores, the leaderboard client and the game-over flow all call these.
#include <optional>

#include <nlohmann/json.hpp>

#include "core/game.hpp"

namespace vextaris::core {

// score, wave, duration_s (seconds of play, halves up), difficulty.
json run_summary(const Game& g);
// wave, sector, max_sector, bosses_killed, max_boss_sector, ship and
// upgrades {id: times taken} for every upgrade id.
json run_stats(const Game& g);

// A score read from a file or the service, brought into the game's range
// before anything converts it: 0 to SCORE_CAP, NaN giving 0.
double clamp_score(double score);

// The highest believable score after that many seconds; NaN counts as 0.
double max_plausible_score(double duration_s);
double max_plausible_score(const json& duration_s);

// run: a map with score, wave and duration_s (or durationS).
bool is_plausible_run(const json& run);

// The body of a leaderboard submission, fields in wire order: name, score,
// difficulty, wave, duration_s; clamped into the service's bounds. Absent
// when the run has no positive finite score.
std::optional<nlohmann::ordered_json> build_score_payload(const json& run);

}  // namespace vextaris::core
