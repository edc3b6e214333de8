#pragma once
// The note notation the music is written in, the built-in tracks and the
// validator that lists every authoring problem. Pure: no device, no files.
//
// A bar is a text of 16 white-space separated tokens, one per sixteenth step:
// "." rests, "-" holds the previous note one more step, a note name ("A4",
// "C#5", "Bb3") starts a tone, and on noise channels a run of the letters
// k, o, s, h hits those drums together.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vextaris::audio {

// Definitions keep their channels in the order written: the first channel
// sets a track's length.
using TrackDef = nlohmann::ordered_json;

inline constexpr int SAMPLE_RATE = 22050;
inline constexpr int STEPS_PER_BAR = 16;
inline constexpr int STEPS_PER_BEAT = 4;
inline constexpr double MIN_HZ = 30;
inline constexpr double MAX_HZ = 5000;
inline constexpr int INTENSITY_MIN = 1;
inline constexpr int INTENSITY_MAX = 3;
inline constexpr double MASTER_BASE = 0.2;
inline constexpr std::array<std::string_view, 4> CHANNEL_ORDER = {"drum", "bass", "arp", "lead"};
inline constexpr std::string_view NOISE_HITS = "kosh";
inline constexpr std::array<std::string_view, 5> TRACK_NAMES = {"menu", "stage", "boss", "gameover", "victory"};
// The seven first effects, then the player's own hit and a boss's fall, so
// that neither sounds like an enemy going down.
inline constexpr std::array<std::string_view, 9> SFX_NAMES = {"laser",  "hit",  "explosion",  "powerup",  "emp",
                                                              "select", "warn", "player_hit", "boss_kill"};

// Semitone of a note letter within its octave; -1 for anything else.
constexpr int note_semitone(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

struct TrackInfo {
  std::string_view name;
  int bpm;
  std::string_view mode;
};
inline constexpr std::array<TrackInfo, 5> TRACK_INFO = {{
    {"menu", 100, "A minor pentatonic / Phrygian turn"},
    {"stage", 140, "E minor (3 intensities)"},
    {"boss", 160, "D Phrygian"},
    {"gameover", 120, "A minor, descending"},
    {"victory", 150, "C major fanfare"},
}};

// Track name -> definition: bpm, loop, and channels (or, for the stage, one
// channel map per intensity in variants).
extern const TrackDef TRACK_DEFS;

std::optional<int> note_to_midi(std::string_view name);
double midi_to_freq(double m);
std::optional<double> note_to_freq(std::string_view name);

// Seconds per step; 4 steps per beat when spb is 0.
double step_duration_sec(double bpm, int steps_per_beat = STEPS_PER_BEAT);

// floor(v) clamped to lo..hi; NaN and infinities give lo.
int clamp_int(double v, int lo, int hi);
// The same for an outside value, read as a lenient number.
int clamp_int(const nlohmann::json& v, int lo, int hi);

// Fourier coefficients of a pulse that is high for the fraction `duty` of
// its period: real (cosine) and imaginary (sine) parts, harmonics + 1 entries
// each with entry 0 = 0.
struct PulseCoefficients {
  std::vector<double> real;
  std::vector<double> imag;
};
PulseCoefficients pulse_coefficients(double duty, int harmonics = 32);

// The white-space separated tokens of a bar.
std::vector<std::string> tokens_of(std::string_view bar);
// The channel maps of a definition: its variants when it has any, else its
// one channels map (null when absent).
std::vector<TrackDef> variants_of(const TrackDef& definition);

using Problems = std::vector<std::string>;
Problems validate_channel(std::string_view name, const TrackDef& channel);
Problems validate_track_def(const TrackDef& definition, std::string_view label = "");
// Every built-in track in TRACK_NAMES order with its problems.
std::vector<std::pair<std::string, Problems>> validate_all();

}  // namespace vextaris::audio
