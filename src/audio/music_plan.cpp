/*
 * Turns bar text into timed note events and picks the track that fits the application's state. A
 * cue with the game's wave and boss flag gives a plan; resolve_track takes a track name and
 * intensity, compiles that definition on first use and hands out a pointer to the kept track;
 * schedule_window then reads a range of steps from it. The cache is the shared mutable state here,
 * and its lock covers lookup and building, not later reads of a track.
 */
#include "audio/music_plan.hpp"

#include <map>
#include <memory>
#include <mutex>

#include "audio/notation.hpp"
#include "core/game.hpp"
#include "core/numbers.hpp"

namespace vextaris::audio {

namespace {

// Written into only under its lock; a track once built never moves, so the
// pointers handed out stay good for the whole run.
std::mutex cache_lock;
std::map<std::string, std::unique_ptr<const Track>, std::less<>> cache;

// Joins all bars into one run of tokens first, so a hold that opens a bar extends the note before
// the bar line. Nothing pads a short bar: its missing steps move the later bars earlier.
void compile_channel(Track& track, const std::string& name, const TrackDef& channel) {
  std::vector<std::string> tokens;
  for (const TrackDef& bar : channel.at("bars")) {
    const auto bar_tokens = tokens_of(bar.get<std::string>());
    tokens.insert(tokens.end(), bar_tokens.begin(), bar_tokens.end());
  }
  const std::string kind = channel.value("wave", "");
  const double gain = channel.value("gain", 0.0);
  const double duty = channel.value("duty", 0.0);
  for (std::size_t i = 0; i < tokens.size() && i < track.step_events.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == "." || token == "-") continue;
    auto& events = track.step_events[i];
    if (kind == "noise") {
      // One event per letter: "kh" puts two one-step events on the same step.
      for (char hit : token) events.push_back({name, kind, gain, std::string(1, hit), 0.0, duty, 1});
      continue;
    }
    // "A4 - - -" gives 4 steps. Counting stops at the last token, so a note is not held across the
    // loop point.
    int steps = 1;
    while (i + steps < tokens.size() && tokens[i + steps] == "-") ++steps;
    events.push_back({name, kind, gain, "", note_to_freq(token).value_or(0.0), duty, steps});
  }
}

std::unique_ptr<const Track> compile(std::string_view name, int intensity, const TrackDef& def,
                                     const TrackDef& channels) {
  auto track = std::make_unique<Track>();
  track->name = std::string(name);
  track->intensity = intensity;
  track->bpm = def.value("bpm", 0);
  track->loop = def.value("loop", false);
  track->steps_per_bar = STEPS_PER_BAR;
  track->step_sec = step_duration_sec(track->bpm);
  // The first channel written sets the length: 8 bars make 128 steps. This has to precede
  // compile_channel, which drops tokens beyond step_events.
  if (channels.is_object() && !channels.empty())
    track->length = static_cast<int>(channels.begin()->at("bars").size()) * STEPS_PER_BAR;
  track->step_events.resize(static_cast<std::size_t>(track->length));
  for (std::string_view channel : CHANNEL_ORDER) {
    const auto it = channels.find(std::string(channel));
    if (it != channels.end()) compile_channel(*track, std::string(channel), *it);
  }
  return track;
}

}  // namespace

int intensity_for_sector(double wave) {
  // Rounding down first keeps 2.9 at intensity 1; NaN and infinities count as wave 1.
  const double w = std::isfinite(wave) ? std::floor(wave) : 1;
  if (w <= 2) return 1;
  if (w <= 5) return 2;
  return 3;
}

int intensity_for_sector(const nlohmann::json& wave) {
  const double w = core::to_number(wave);
  return intensity_for_sector(std::isnan(w) ? 1.0 : w);
}

const Track* resolve_track(std::string_view name, int intensity) {
  const auto it = TRACK_DEFS.find(std::string(name));
  if (it == TRACK_DEFS.end()) return nullptr;
  const std::vector<TrackDef> variants = variants_of(*it);
  const bool has_variants = it->contains("variants");
  // Without variants every intensity becomes 1, so all requests share one cache entry such as
  // "menu:1".
  const int n = has_variants ? clamp_int(static_cast<double>(intensity == 0 ? 1 : intensity), 1,
                                         static_cast<int>(variants.size()))
                             : 1;
  const std::string key = std::string(name) + ":" + std::to_string(n);
  // Held through the build, so callers racing for a new key get the same track.
  std::lock_guard lock(cache_lock);
  auto& slot = cache[key];
  if (!slot) slot = compile(name, n, *it, variants[static_cast<std::size_t>(n - 1)]);
  return slot.get();
}

const Track* resolve_track(std::string_view name, const nlohmann::json& intensity) {
  const double v = core::truthy(intensity) ? core::to_number(intensity) : 1.0;
  return resolve_track(name, clamp_int(v, INTENSITY_MIN, INTENSITY_MAX));
}

std::vector<ScheduledEvent> schedule_window(const Track* track, long long from_step, long long to_step) {
  std::vector<ScheduledEvent> out;
  if (!track || track->length <= 0) return out;
  // Steps stay absolute: at length 128, step 130 plays the events of step 2 but is timed at 130 *
  // step_sec, so successive windows join up.
  for (long long s = std::max(0LL, from_step); s < to_step; ++s) {
    if (!track->loop && s >= track->length) break;
    for (const NoteEvent& e : track->step_events[static_cast<std::size_t>(s % track->length)])
      out.push_back({s, static_cast<double>(s) * track->step_sec, e.channel, e.kind, e.gain, e.hit, e.freq, e.duty,
                     e.steps * track->step_sec});
  }
  return out;
}

double track_duration_sec(const Track* track) { return track ? track->duration_sec() : 0.0; }

MusicPlan music_plan_for(MusicCue cue, const std::optional<MusicGame>& game) {
  MusicPlan plan;
  if (cue == MusicCue::playing || cue == MusicCue::paused) {
    if (game && game->boss) {
      plan.track = "boss";
    } else {
      plan.track = "stage";
      plan.intensity = intensity_for_sector(game ? game->wave : nlohmann::json());
    }
    plan.paused = cue == MusicCue::paused;
  } else if (cue == MusicCue::game_over) {
    plan.track = "gameover";
  }
  // The stage key carries the intensity, as in "stage:2". Pausing sets the flag but leaves the key
  // alone.
  plan.key = plan.track == "stage" ? "stage:" + std::to_string(plan.intensity) : plan.track;
  return plan;
}

std::optional<MusicGame> music_game_of(const core::Game* game) {
  if (!game) return std::nullopt;
  return MusicGame{game->wave, game->boss.has_value()};
}

MusicPlan music_plan_for(MusicCue cue, const core::Game* game) { return music_plan_for(cue, music_game_of(game)); }

}  // namespace vextaris::audio
