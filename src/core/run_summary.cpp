/*
 * Turns a game into the JSON records kept after a run, and tests or reshapes such records before
 * they count as scores. The summary and the statistics only read the Game. The remaining functions
 * take loosely typed numbers, so they deal with NaN before they clamp or convert. A summary
 * already holds the score, wave and time that the plausibility test and the payload builder look
 * up, but not the name the payload also carries.
 */
#include "core/run_summary.hpp"

#include <algorithm>
#include <cmath>

#include "core/initials.hpp"

namespace vextaris::core {

namespace {

// Infinity passes through unchanged, so a caller still has to clamp the result or test it.
double nan_to0(double v) { return std::isnan(v) ? 0 : v; }

}  // namespace

json run_summary(const Game& g) {
  return {{"score", g.score},
          {"wave", g.wave},
          {"duration_s", whole_json(js_round(g.duration_seconds()))},
          {"difficulty", g.difficulty}};
}

json run_stats(const Game& g) {
  json up = json::object();
  for (std::size_t i = 0; i < UPGRADE_IDS.size(); ++i) up[std::string(UPGRADE_IDS[i])] = g.player.upgrades[i];
  // The sector never falls within a run, so the current one is the highest.
  return {{"wave", g.wave},
          {"sector", g.sector},
          {"max_sector", g.sector},
          {"bosses_killed", g.bosses_killed},
          {"max_boss_sector", g.max_boss_sector},
          {"ship", g.player.ship},
          {"upgrades", up}};
}

double clamp_score(double score) { return clamp(nan_to0(score), 0, LIMITS.SCORE_CAP); }

double max_plausible_score(double duration_s) {
  // Clamped before the multiplication, so a negative time counts as 0 and still allows the base
  // amount.
  const double d = clamp(nan_to0(duration_s), 0, LIMITS.MAX_DURATION_S);
  return std::min(static_cast<double>(LIMITS.SCORE_CAP), std::floor(LIMITS.SCORE_RATE * d + LIMITS.SCORE_BASE));
}

double max_plausible_score(const json& duration_s) { return max_plausible_score(to_number(duration_s)); }

// The time test uses wave - 1 because only finished waves cost time: a run at wave 4 must have
// lasted at least three times MIN_SECONDS_PER_WAVE.
bool is_plausible_run(const json& run) {
  const double score = _num_field(run, {"score"});
  const double wave = _num_field(run, {"wave"});
  const double d = _num_field(run, {"duration_s", "durationS"});
  // Every comparison with NaN is false, so a missing field fails here.
  return score > 0 && wave >= 1 && wave <= LIMITS.MAX_WAVE && d >= 5 && d <= LIMITS.MAX_DURATION_S &&
         d >= LIMITS.MIN_SECONDS_PER_WAVE * (wave - 1) && score <= max_plausible_score(d);
}

std::optional<nlohmann::ordered_json> build_score_payload(const json& run) {
  const double score = std::floor(nan_to0(_num_field(run, {"score"})));
  // A score of 0.7 has become 0 by now and is refused. Infinity needs its own test because it
  // passes the first one.
  if (!(score > 0) || std::isinf(score)) return std::nullopt;

  double wave = _num_field(run, {"wave"});
  wave = (std::isnan(wave) || wave == 0) ? 1 : _floor(wave);
  wave = clamp(wave, 1, LIMITS.MAX_WAVE);

  double duration = std::floor(nan_to0(_num_field(run, {"duration_s", "durationS"})));
  // The wave must be clamped before this, as the minimum time depends on it. The upper limit is
  // applied afterwards, so it wins if the two conflict.
  duration = std::max({duration, 5.0, LIMITS.MIN_SECONDS_PER_WAVE * (wave - 1)});
  duration = std::min(duration, static_cast<double>(LIMITS.MAX_DURATION_S));

  const json* difficulty = field(run, {"difficulty"});
  const json* name = field(run, {"name"});
  // ordered_json keeps insertion order, so the order of these assignments is the order of the
  // fields sent.
  nlohmann::ordered_json out;
  out["name"] = sanitize_initials(name ? *name : json(nullptr));
  out["score"] = whole_json(score);
  out["difficulty"] = sanitize_difficulty_name(difficulty ? *difficulty : json(nullptr));
  out["wave"] = static_cast<long long>(wave);
  out["duration_s"] = static_cast<long long>(duration);
  return out;
}

// The core:: prefix is needed: inside the class the bare name would find this member, not the free
// function.
json Game::run_summary() const { return core::run_summary(*this); }
json Game::run_stats() const { return core::run_stats(*this); }

}  // namespace vextaris::core
