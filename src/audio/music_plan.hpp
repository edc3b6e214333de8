#pragma once
// Compiled tracks, the timed note events of a window of steps, and which
// track the game should hear in which application state.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ids.hpp"

namespace vextaris::core {
class Game;
}

namespace vextaris::audio {

// What the shell is showing, as far as the music cares: any menu, a game in
// play (the upgrade screen included), the pause, or the game's end.
enum class MusicCue { menu, playing, paused, game_over };
inline constexpr std::array<std::string_view, 4> MUSIC_CUES{"MENU", "PLAYING", "PAUSED", "GAME_OVER"};

}  // namespace vextaris::audio

namespace vextaris::core {
// Named like the other identities: core::name(), from_name() and all_of().
template <>
struct Names<audio::MusicCue> {
  static constexpr const auto& table = audio::MUSIC_CUES;
};
}  // namespace vextaris::core

namespace vextaris::audio {

struct NoteEvent {
  std::string channel;
  std::string kind;  // the channel's wave
  double gain = 0;
  std::string hit;  // the drum letter; empty for tones
  double freq = 0;  // Hz; 0 for drum hits
  double duty = 0;  // 0 when the channel has none
  int steps = 1;    // a tone lasts its step and every hold after it
};

struct Track {
  std::string name;
  int intensity = 1;
  int bpm = 0;
  bool loop = false;
  int length = 0;  // steps
  int steps_per_bar = 16;
  double step_sec = 0;
  std::vector<std::vector<NoteEvent>> step_events;  // the events starting on each step

  double duration_sec() const { return length * step_sec; }
};

struct ScheduledEvent {
  long long step = 0;  // absolute, counted from the start of play
  double time = 0;     // seconds from step 0
  std::string channel;
  std::string kind;
  double gain = 0;
  std::string hit;
  double freq = 0;
  double duty = 0;
  double dur = 0;  // seconds
};

// The stage plays intensity 1 until the first boss, 2 after it, 3 after
// the second.
int intensity_for_sector(double wave);
int intensity_for_sector(const nlohmann::json& wave);

// The compiled track, built once per name and intensity and kept; null for
// an unknown name. The intensity is clamped to the track's variants.
const Track* resolve_track(std::string_view name, int intensity = 1);
const Track* resolve_track(std::string_view name, const nlohmann::json& intensity);

// Steps from_step (at least 0) up to but excluding to_step; a loop wraps,
// a jingle ends at its length.
std::vector<ScheduledEvent> schedule_window(const Track* track, long long from_step, long long to_step);
double track_duration_sec(const Track* track);

// The part of a game the music follows: its wave number and whether a boss
// is on the field.
struct MusicGame {
  nlohmann::json wave;  // read leniently
  bool boss = false;
};

struct MusicPlan {
  std::string track = "menu";
  int intensity = 1;
  bool paused = false;
  std::string key = "menu";  // changes only when the music has to change

  bool operator==(const MusicPlan&) const = default;
};

// What the music reads of a game; none without one.
std::optional<MusicGame> music_game_of(const core::Game* game);

MusicPlan music_plan_for(MusicCue cue, const std::optional<MusicGame>& game);
MusicPlan music_plan_for(MusicCue cue, const core::Game* game);

}  // namespace vextaris::audio
