// The sound effects, each shaped for its moment in play.
#include <array>
#include <cmath>
#include <string_view>

#include "audio/notation.hpp"
#include "render.hpp"
#include "voices.hpp"

namespace vextaris::wavgen {

namespace {

// len seconds of sound, sample by sample: at(t) is called for t = 0, 1/SR, ...
// in order, so it may keep phases and filters of its own.
template <typename Fn>
Buffer sound(double len, Fn&& at) {
  Buffer b(static_cast<std::size_t>(std::lround(len * SR)), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = at(static_cast<double>(i) / SR, len);
  return b;
}

// Frequency gliding exponentially from f0 to f1 over len seconds.
double glide(double f0, double f1, double t, double len) { return f0 * std::pow(f1 / f0, std::min(1.0, t / len)); }

// A pitch written as the music writes it ("C4", "F#2").
double note(std::string_view name) { return audio::note_to_freq(name).value_or(440); }

// One pole of high-pass at about 18 Hz: a long rumble keeps no offset.
class DcBlock {
 public:
  double operator()(double x) {
    y_ = x - x_ + 0.995 * y_;
    x_ = x;
    return y_;
  }

 private:
  double x_ = 0, y_ = 0;
};

// The player's shot: a thin pulse diving from high to low, quick to die.
Buffer laser() {
  const PulseTable& table = pulse_table(0.25, 1700);
  double phase = 0;
  return sound(0.16, [&](double t, double len) {
    const double v = 0.7 * table.at(phase) * std::exp(-t / 0.06) * edge_ramp(t, len, 0.002, 0.01);
    phase += glide(1700, 240, t, 0.12) / SR;
    return v;
  });
}

// A hit that does not kill: a short bright tick.
Buffer hit() {
  const PulseTable& table = pulse_table(0.5, 800);
  Noise noise(0x51ed270bu);
  double phase = 0, prev = 0;
  return sound(0.07, [&](double t, double len) {
    const double n = noise.next();
    const double v = 0.45 * table.at(phase) * std::exp(-t / 0.02) + 0.5 * (n - prev) * std::exp(-t / 0.012);
    prev = n;
    phase += glide(800, 380, t, 0.05) / SR;
    return v * edge_ramp(t, len, 0.001, 0.008);
  });
}

// A kill: noise that darkens as it fades over a falling rumble.
Buffer explosion() {
  Noise noise(0x2545f491u);
  double low = 0, phase = 0;
  return sound(0.42, [&](double t, double len) {
    const double cutoff = 0.5 * std::exp(-t / 0.12) + 0.03;  // one-pole coefficient, bright to dark
    low += cutoff * (noise.next() - low);
    const double rumble = std::sin(TWO_PI * phase) * std::exp(-t / 0.16);
    phase += glide(90, 32, t, 0.35) / SR;
    return (1.1 * low * std::exp(-t / 0.14) + 0.55 * rumble) * edge_ramp(t, len, 0.002, 0.04);
  });
}

// A pickup: a bright major arpeggio climbing two octaves, the top note shining.
Buffer powerup() {
  static constexpr double notes[] = {523.25, 659.26, 783.99, 1046.5, 1318.5};  // C5 E5 G5 C6 E6
  const PulseTable& table = pulse_table(0.25, 1320);
  double phase = 0;
  return sound(0.3, [&](double t, double len) {
    const auto n = std::min<std::size_t>(4, static_cast<std::size_t>(t / 0.045));
    double f = notes[n];
    if (n == 4) f *= 1 + 0.01 * std::sin(TWO_PI * 12 * (t - 0.18));
    // Each note of the run is gated in and out, so the steps do not click;
    // the top note is left to ring.
    const double note_t = t - static_cast<double>(n) * 0.045;
    const double level =
        n < 4 ? edge_ramp(note_t, 0.045, 0.003, 0.006) : std::min(1.0, note_t / 0.003) * std::exp(-note_t / 0.1);
    const double v = 0.6 * table.at(phase) * level * edge_ramp(t, len, 0.002, 0.03);
    phase += f / SR;
    return v;
  });
}

// The EMP: a deep sweep down through the bass with a rushing tail.
Buffer emp() {
  const PulseTable& table = pulse_table(0.5, 520);
  Noise noise(0x7f4a7c15u);
  double phase = 0, low = 0;
  return sound(0.45, [&](double t, double len) {
    low += 0.08 * (noise.next() - low);
    const double tone = 0.5 * table.at(phase) + 0.5 * triangle_at(phase * 0.5);
    const double level = std::min(1.0, 1.2 * std::exp(-t / 0.3));
    phase += glide(520, 42, t, 0.4) / SR;
    return (0.75 * tone * level + 1.2 * low * std::exp(-t / 0.18)) * edge_ramp(t, len, 0.005, 0.12);
  });
}

// A menu choice: two quick rising blips.
Buffer select() {
  const PulseTable& table = pulse_table(0.25, 1320);
  double phase = 0;
  return sound(0.06, [&](double t, double len) {
    const double v = 0.5 * table.at(phase) * edge_ramp(t, len, 0.002, 0.012);
    phase += (t < 0.025 ? 987.77 : 1318.5) / SR;  // B5 then E6
    return v;
  });
}

// A beam about to fire: a two-tone alarm, each tone gated in and out.
Buffer warn() {
  static constexpr double seg = 0.09;
  const PulseTable& table = pulse_table(0.5, 990);
  double phase = 0;
  return sound(0.36, [&](double t, double) {
    const auto n = static_cast<int>(t / seg);
    const double v = 0.45 * table.at(phase) * edge_ramp(t - n * seg, seg, 0.008, 0.015);
    phase += (n % 2 == 0 ? 988 : 740) / SR;
    return v;
  });
}

// The player struck: a harsh buzz of two pulses a tritone apart diving from
// A3 to A1, wavering as it falls, over a crunch of noise. Lower and rougher
// than any kill, and pitched where the explosions are not, so a hit is never
// taken for one.
Buffer player_hit() {
  const double top = note("A3"), bottom = note("A1");
  const PulseTable& square = pulse_table(0.5, top);
  const PulseTable& thin = pulse_table(0.125, top * 1.414);
  Noise noise(0x3c6ef372u);
  DcBlock dc;
  double phase = 0, phase2 = 0, low = 0;
  return sound(0.38, [&](double t, double len) {
    const double f = glide(top, bottom, t, 0.3);
    low += 0.35 * (noise.next() - low);
    const double waver = 0.72 + 0.28 * std::sin(TWO_PI * 23 * t);
    const double buzz = (0.6 * square.at(phase) + 0.4 * thin.at(phase2)) * waver * std::exp(-t / 0.17);
    phase += f / SR;
    phase2 += f * 1.414 / SR;
    return dc(buzz + 1.1 * low * std::exp(-t / 0.035)) * edge_ramp(t, len, 0.002, 0.06);
  });
}

// A boss falls: a crack, then blast after blast rolling over a sub-bass
// drop, and out of it a C major chord of pulses rising an octave and ringing
// on: the fight is won. C, E and G sit inside the victory fanfare that
// starts with it.
Buffer boss_kill() {
  struct Blast {
    double at, size;  // seconds, level
  };
  static constexpr std::array<Blast, 4> BLASTS{{{0, 1.0}, {0.24, 0.8}, {0.5, 0.65}, {0.83, 0.5}}};
  const std::array<double, 3> chord = {note("C4"), note("E4"), note("G4")};
  const PulseTable& table = pulse_table(0.25, chord.back());
  Noise noise(0x6a09e667u);
  DcBlock dc;
  double low = 0, dark = 0, prev = 0, sub = 0;
  std::array<double, 3> phase{};
  return sound(1.8, [&](double t, double len) {
    const double n = noise.next();
    const double crack = (n - prev) * std::exp(-t / 0.02);
    prev = n;
    double blasts = 0;
    for (const Blast& b : BLASTS)
      if (t >= b.at) blasts += b.size * std::min(1.0, (t - b.at) / 0.004) * std::exp(-(t - b.at) / 0.13);
    // Two poles closing slowly: the rumble darkens as it rolls away.
    const double cutoff = 0.22 * std::exp(-t / 0.6) + 0.02;
    low += cutoff * (n - low);
    dark += cutoff * (low - dark);
    const double rumble = 2.2 * dark * (blasts + 0.5 * std::exp(-t / 0.8));
    const double thump = std::sin(TWO_PI * sub) * std::exp(-t / 0.5);
    sub += glide(65, 28, t, 1.2) / SR;
    double ring = 0;
    if (t > 0.12) {
      // From an octave below up to the chord in 0.45 s, then held, fading.
      const double ct = t - 0.12;
      const double rise = std::pow(2.0, std::min(1.0, ct / 0.45) - 1);
      for (std::size_t i = 0; i < chord.size(); ++i) {
        ring += table.at(phase[i]);
        phase[i] += chord[i] * rise / SR;
      }
      ring *= std::min(1.0, ct / 0.08) * std::exp(-ct / 0.7) / 3;
    }
    return dc(0.6 * crack + rumble + 0.55 * thump + 0.9 * ring) * edge_ramp(t, len, 0.002, 0.3);
  });
}

}  // namespace

Buffer render_sfx(std::string_view name) {
  if (name == "laser") return laser();
  if (name == "hit") return hit();
  if (name == "explosion") return explosion();
  if (name == "powerup") return powerup();
  if (name == "emp") return emp();
  if (name == "select") return select();
  if (name == "warn") return warn();
  if (name == "player_hit") return player_hit();
  if (name == "boss_kill") return boss_kill();
  return {};
}

}  // namespace vextaris::wavgen
