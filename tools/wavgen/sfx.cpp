// The seven sound effects, each shaped for its moment in play.
#include <cmath>
#include <string_view>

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

}  // namespace

Buffer render_sfx(std::string_view name) {
  if (name == "laser") return laser();
  if (name == "hit") return hit();
  if (name == "explosion") return explosion();
  if (name == "powerup") return powerup();
  if (name == "emp") return emp();
  if (name == "select") return select();
  if (name == "warn") return warn();
  return {};
}

}  // namespace vextaris::wavgen
