#include "render.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_files.hpp"
#include "audio/notation.hpp"
#include "voices.hpp"

namespace vextaris::wavgen {

namespace {

// How a channel's notes swell and fade.
struct Shape {
  double attack;   // seconds to full level
  double sustain;  // level after the decay (tones that do not pluck)
  double decay;    // seconds from full level down to sustain
  double pluck;    // exponential decay time; 0 for none
  double release;  // seconds of fade after the note ends
  bool vibrato;    // long notes waver a little once they have settled
};

Shape shape_of(const std::string& channel) {
  if (channel == "lead") return {0.006, 0.72, 0.16, 0, 0.07, true};
  if (channel == "arp") return {0.002, 1, 1, 0.14, 0.03, false};
  return {0.004, 0.85, 0.25, 0, 0.035, false};  // bass
}

double envelope(const Shape& s, double t) {
  const double attack = std::min(1.0, t / s.attack);
  if (s.pluck > 0) return attack * std::exp(-t / s.pluck);
  return attack * (1 - (1 - s.sustain) * std::min(1.0, t / s.decay));
}

// Writes into the mix at start + i, wrapping round a loop so the tails of
// its last notes sound at its start.
class Mixer {
 public:
  Mixer(Buffer& mix, bool loop) : mix_(mix), loop_(loop) {}
  void add(long long at, double v) {
    const auto n = static_cast<long long>(mix_.size());
    if (loop_) at = ((at % n) + n) % n;
    if (at >= 0 && at < n) mix_[static_cast<std::size_t>(at)] += v;
  }

 private:
  Buffer& mix_;
  bool loop_;
};

void render_tone(Mixer& out, const audio::ScheduledEvent& e, long long start, double dur, double release) {
  Shape s = shape_of(e.channel);
  s.release = std::max(s.release, release);
  const double off = envelope(s, dur);
  const bool vibrato = s.vibrato && dur > 0.3;
  const auto total = static_cast<long long>(std::ceil((dur + s.release) * SR));
  const PulseTable* table = e.kind == "pulse" ? &pulse_table(e.duty, e.freq * 1.02) : nullptr;
  double phase = 0;
  for (long long i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / SR;
    const double level = t < dur ? envelope(s, t) : off * std::max(0.0, 1 - (t - dur) / s.release);
    const double v = table ? table->at(phase) : triangle_at(phase);
    out.add(start + i, e.gain * level * v);
    double f = e.freq;
    if (vibrato) f *= 1 + 0.011 * std::clamp((t - 0.16) / 0.2, 0.0, 1.0) * std::sin(TWO_PI * 5.5 * t);
    phase += f / SR;
  }
}

// k: a falling thump with a click; s: a noise crack over a short tone;
// h: a tick of bright noise; o: the same left open.
void render_drum(Mixer& out, const audio::ScheduledEvent& e, long long start, Noise& noise) {
  const char hit = e.hit.empty() ? 'h' : e.hit[0];
  const double len = hit == 'k' ? 0.16 : hit == 's' ? 0.14 : hit == 'o' ? 0.2 : 0.05;
  const auto total = static_cast<long long>(len * SR);
  double phase = 0, prev = 0, low = 0;
  for (long long i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / SR;
    const double n = noise.next();
    const double bright = n - prev;  // first difference: the top of the noise
    prev = n;
    low += 0.2 * (n - low);
    double v = 0;
    switch (hit) {
      case 'k': {
        const double f = 45 + 110 * std::exp(-t / 0.03);
        v = std::sin(TWO_PI * phase) * std::exp(-t / 0.07) + 0.5 * low * std::exp(-t / 0.006);
        phase += f / SR;
        break;
      }
      case 's':
        v = 0.75 * n * std::exp(-t / 0.045) + 0.4 * std::sin(TWO_PI * phase) * std::exp(-t / 0.03);
        phase += 190 / SR;
        break;
      case 'o': v = 0.3 * bright * std::exp(-t / 0.07); break;
      default: v = 0.35 * bright * std::exp(-t / 0.012); break;
    }
    out.add(start + i, e.gain * v * edge_ramp(t, len, 0.001, 0.005));
  }
}

}  // namespace

long long step_start(const audio::Track& track, long long step) {
  // step x 60 / bpm / 4 seconds, rounded to the nearest sample, in whole numbers.
  const long long den = static_cast<long long>(track.bpm) * audio::STEPS_PER_BEAT;
  return (2 * step * 60 * audio::SAMPLE_RATE + den) / (2 * den);
}

std::size_t track_samples(const audio::Track& track) {
  const long long steps = step_start(track, track.length);
  const long long tail = track.loop ? 0 : std::llround(JINGLE_RELEASE_SEC * SR);
  return static_cast<std::size_t>(steps + tail);
}

Buffer render_track(const audio::Track& track) {
  Buffer mix(track_samples(track), 0.0);
  Mixer out(mix, track.loop);
  Noise noise;
  for (const audio::ScheduledEvent& e : audio::schedule_window(&track, 0, track.length)) {
    const long long start = step_start(track, e.step);
    if (e.kind == "noise") {
      render_drum(out, e, start, noise);
      continue;
    }
    if (e.freq <= 0) continue;
    const long long steps = std::llround(e.dur / track.step_sec);
    const double dur = static_cast<double>(step_start(track, e.step + steps) - start) / SR;
    // A jingle's last notes ring out through its release.
    const bool last = !track.loop && e.step + steps >= track.length;
    render_tone(out, e, start, dur, last ? JINGLE_RELEASE_SEC - 0.04 : 0);
  }
  return mix;
}

std::vector<std::int16_t> to_pcm(const Buffer& mix) {
  std::vector<std::int16_t> out;
  out.reserve(mix.size());
  for (double v : mix) {
    const double s = std::clamp(v * audio::MASTER_BASE, -1.0, 1.0);
    out.push_back(static_cast<std::int16_t>(std::lround(s * 32767)));
  }
  return out;
}

std::optional<std::vector<std::int16_t>> render_file(std::string_view file) {
  for (std::string_view name : audio::SFX_NAMES)
    if (audio::sfx_filename(name) == file) return to_pcm(render_sfx(name));
  for (const audio::MusicFile& f : audio::music_files())
    if (f.file == file) return to_pcm(render_track(*audio::resolve_track(f.track, f.intensity)));
  return std::nullopt;
}

}  // namespace vextaris::wavgen
