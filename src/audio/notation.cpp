/*
 * Reads the note notation, does the pitch, timing and pulse arithmetic, and checks track
 * definitions. Note names go through note_to_midi and midi_to_freq to a frequency, and tokens_of
 * and variants_of take definitions apart for the validators. Validation runs from validate_all
 * through validate_track_def to validate_channel, each level adding its own context to the problem
 * texts. Problems are returned as text rather than thrown, so one pass can report many of them.
 * The functions keep no state between calls.
 */
#include "audio/notation.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/numbers.hpp"

namespace vextaris::audio {

namespace {

bool is_number(const TrackDef& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A value as it appears inside a problem text: texts bare, absent as "none".
std::string shown(const TrackDef* v) {
  if (!v || v->is_null()) return "none";
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

// Null stands for both a missing key and a value that is not an object, so callers test one thing.
// The pointer refers into o and lasts no longer than it.
const TrackDef* member(const TrackDef& o, std::string_view key) {
  if (!o.is_object()) return nullptr;
  const auto it = o.find(std::string(key));
  return it == o.end() ? nullptr : &*it;
}

bool is_wave(const TrackDef* wave) {
  if (!wave || !wave->is_string()) return false;
  const auto& w = wave->get_ref<const std::string&>();
  return w == "pulse" || w == "triangle" || w == "noise";
}

// The first snprintf only measures, the second writes. The extra byte in the size is for the
// terminator, which lands on the string's own. Arguments go through C varargs, so strings must be
// passed as c_str().
template <typename... Args>
std::string format(const char* fmt, Args... args) {
  const int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string out(static_cast<std::size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, fmt, args...);
  return out;
}

bool known_channel(std::string_view name) {
  for (std::string_view c : CHANNEL_ORDER)
    if (c == name) return true;
  return false;
}

// Steps of a channel: 16 per bar, -1 without bars.
int channel_length(const TrackDef& channel) {
  const TrackDef* bars = member(channel, "bars");
  if (!bars || !bars->is_array() || bars->empty()) return -1;
  return static_cast<int>(bars->size()) * STEPS_PER_BAR;
}

}  // namespace

// Reads a capital letter, an optional # or b, an optional minus and one octave digit. "C#5" gives
// (5 + 1) * 12 + 0 + 1 = 73, and "A4" gives 69.
std::optional<int> note_to_midi(std::string_view name) {
  std::size_t i = 0;
  if (i >= name.size()) return std::nullopt;
  const int semitone = note_semitone(name[i++]);
  if (semitone < 0) return std::nullopt;
  int accidental = 0;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) accidental = name[i++] == '#' ? 1 : -1;
  bool negative = false;
  if (i < name.size() && name[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one character must remain, which turns away "A", "A10" and "A4x". This test comes
  // first because name[i] may lie past the end.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
  const int octave = (negative ? -1 : 1) * (name[i] - '0');
  return (octave + 1) * 12 + semitone + accidental;
}

// Equal temperament around A4, note 69, at 440 Hz; 12 notes up doubles the frequency, so 81 gives
// 880.
double midi_to_freq(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }

std::optional<double> note_to_freq(std::string_view name) {
  const auto m = note_to_midi(name);
  if (!m) return std::nullopt;
  return midi_to_freq(*m);
}

double step_duration_sec(double bpm, int steps_per_beat) {
  // At 150 bpm and 4 steps per beat a step lasts 60 / 150 / 4 = 0.1 seconds.
  return 60.0 / bpm / (steps_per_beat == 0 ? STEPS_PER_BEAT : steps_per_beat);
}

// The limits are compared as doubles before the cast, since converting a double outside the range
// of int is undefined behaviour.
int clamp_int(double v, int lo, int hi) {
  if (!std::isfinite(v)) return lo;
  const double f = std::floor(v);
  if (f < lo) return lo;
  if (f > hi) return hi;
  return static_cast<int>(f);
}

int clamp_int(const nlohmann::json& v, int lo, int hi) { return clamp_int(core::to_number(v), lo, hi); }

// Evaluates the Fourier series of a pulse between 0 and 1, leaving out its mean. A duty of 0 or a
// non-finite one becomes 0.5, and the rest is held to 0.05..0.95. At duty 0.5 the first sine entry
// is 2 / pi, about 0.637, and even harmonics come out as practically 0.
PulseCoefficients pulse_coefficients(double duty, int harmonics) {
  const int n = harmonics <= 0 ? 32 : harmonics;
  double d = std::isfinite(duty) && duty != 0 ? duty : 0.5;
  d = std::clamp(d, 0.05, 0.95);
  PulseCoefficients c{std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0),
                      std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0)};
  for (int k = 1; k <= n; ++k) {
    const double pk = std::numbers::pi * k;
    c.real[static_cast<std::size_t>(k)] = std::sin(2 * pk * d) / pk;
    c.imag[static_cast<std::size_t>(k)] = (1 - std::cos(2 * pk * d)) / pk;
  }
  return c;
}

std::vector<std::string> tokens_of(std::string_view bar) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < bar.size()) {
    while (i < bar.size() && space(bar[i])) ++i;
    const std::size_t start = i;
    while (i < bar.size() && !space(bar[i])) ++i;
    // Trailing white space leaves start at the end of the text, and this test keeps it from adding
    // an empty token.
    if (i > start) out.emplace_back(bar.substr(start, i - start));
  }
  return out;
}

// The result holds copies and has at least one entry, so callers may read index 0 without a size
// check.
std::vector<TrackDef> variants_of(const TrackDef& definition) {
  const TrackDef* variants = member(definition, "variants");
  if (variants && variants->is_array() && !variants->empty())
    return std::vector<TrackDef>(variants->begin(), variants->end());
  const TrackDef* channels = member(definition, "channels");
  return {channels ? *channels : TrackDef()};
}

Problems validate_channel(std::string_view name, const TrackDef& channel) {
  const std::string where = format("channel '%s'", std::string(name).c_str());
  const TrackDef* bars = member(channel, "bars");
  if (!bars || !bars->is_array() || bars->empty()) return {where + ": no bars"};

  Problems problems;
  const TrackDef* wave = member(channel, "wave");
  if (!is_wave(wave)) problems.push_back(format("%s: bad wave %s", where.c_str(), shown(wave).c_str()));
  const TrackDef* gain = member(channel, "gain");
  if (!gain || !is_number(*gain) || !(gain->get<double>() > 0 && gain->get<double>() <= 1))
    problems.push_back(format("%s: bad gain %s", where.c_str(), shown(gain).c_str()));
  const bool noise = wave && *wave == "noise";
  if (wave && *wave == "pulse") {
    const TrackDef* duty = member(channel, "duty");
    if (!duty || !is_number(*duty) || !(duty->get<double>() > 0 && duty->get<double>() < 1))
      problems.push_back(where + ": bad duty");
  }

  bool sounding = false;  // the previous step holds a note (or a hold of one)
  int bar_no = 0;
  for (const TrackDef& bar : *bars) {
    ++bar_no;
    // A bar that is not text counts as 0 tokens and is reported by the step count below.
    const std::vector<std::string> tokens =
        bar.is_string() ? tokens_of(bar.get<std::string>()) : std::vector<std::string>{};
    if (tokens.size() != STEPS_PER_BAR)
      problems.push_back(format("%s bar %d: %d steps, expected %d", where.c_str(), bar_no,
                                static_cast<int>(tokens.size()), STEPS_PER_BAR));
    int step_no = 0;
    for (const std::string& token : tokens) {
      ++step_no;
      const std::string place = format("%s bar %d step %d '%s'", where.c_str(), bar_no, step_no, token.c_str());
      if (token == ".") {
        sounding = false;
      } else if (token == "-") {
        if (noise)
          problems.push_back(place + ": hold is not valid on noise");
        else if (!sounding)
          problems.push_back(place + ": hold without a sounding note");
      } else if (noise) {
        for (char hit : token)
          if (NOISE_HITS.find(hit) == std::string_view::npos) problems.push_back(place + ": bad drum hit");
        sounding = true;
      } else {
        const auto freq = note_to_freq(token);
        if (!freq)
          problems.push_back(place + ": not a note");
        else if (*freq < MIN_HZ || *freq > MAX_HZ)
          problems.push_back(format("%s: %.1f Hz out of range", place.c_str(), *freq));
        // Set even for an unreadable note, so the holds after it do not add problems of their own.
        // The flag also carries over bar lines, as holds do when a track is compiled.
        sounding = true;
      }
    }
  }
  return problems;
}

Problems validate_track_def(const TrackDef& definition, std::string_view label) {
  const std::string tag = label.empty() ? "track" : std::string(label);
  Problems problems;
  const TrackDef* bpm = member(definition, "bpm");
  if (!bpm || !is_number(*bpm) || bpm->get<double>() < 60 || bpm->get<double>() > 220)
    problems.push_back(tag + ": bad bpm");
  const TrackDef* loop = member(definition, "loop");
  if (!loop || !loop->is_boolean()) problems.push_back(tag + ": loop must be boolean");
  if (!definition.is_object()) return problems;

  const TrackDef* variants = member(definition, "variants");
  const bool has_variants = variants && variants->is_array() && !variants->empty();
  std::vector<int> lengths;
  int index = 0;
  for (const TrackDef& channels : variants_of(definition)) {
    ++index;
    const std::string v = has_variants ? format("%s intensity %d", tag.c_str(), index) : tag;
    if (!channels.is_object() || channels.empty()) {
      problems.push_back(v + ": no channels");
      // The -1 keeps lengths in step with the variants, and differs from any real length in the
      // comparison at the end.
      lengths.push_back(-1);
      continue;
    }
    int length = 0;
    bool first = true;
    for (const auto& [name, channel] : channels.items()) {
      if (!known_channel(name)) problems.push_back(format("%s: unknown channel %s", v.c_str(), name.c_str()));
      for (const std::string& p : validate_channel(name, channel)) problems.push_back(v + " " + p);
      // A channel without bars yields -1, so beside a proper first channel it is reported twice:
      // for its bars and for its length.
      const int len = channel_length(channel);
      if (first) {
        length = len;
        first = false;
      } else if (len != length) {
        problems.push_back(
            format("%s: channel '%s' length %d != %d (loop would drift)", v.c_str(), name.c_str(), len, length));
      }
    }
    lengths.push_back(length);
  }
  // Each variant is measured against the first: lengths 128, 128 and 64 give one problem.
  for (std::size_t i = 1; i < lengths.size(); ++i)
    if (lengths[i] != lengths[0]) problems.push_back(tag + ": intensity variants have different lengths");
  return problems;
}

std::vector<std::pair<std::string, Problems>> validate_all() {
  std::vector<std::pair<std::string, Problems>> out;
  for (std::string_view name : TRACK_NAMES) {
    const TrackDef* def = member(TRACK_DEFS, name);
    // A name without a definition is checked as null, which reports a bad bpm and a bad loop
    // instead of skipping the track.
    out.emplace_back(std::string(name), validate_track_def(def ? *def : TrackDef(), name));
  }
  return out;
}

}  // namespace vextaris::audio
