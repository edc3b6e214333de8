#pragma once
// The oscillators both the music and the effects are made of.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "audio/notation.hpp"

namespace vextaris::wavgen {

inline constexpr double TWO_PI = 2 * std::numbers::pi;
inline constexpr double SR = audio::SAMPLE_RATE;
// Harmonics above this would fold back below the Nyquist frequency.
inline constexpr double HARMONIC_CEILING = 10000;

// One period of a band-limited pulse, built from its Fourier series and
// scaled so the full 32-harmonic wave peaks at 1.
class PulseTable {
 public:
  static constexpr int SIZE = 2048;

  PulseTable(double duty, int harmonics) : table_(SIZE + 1) {
    const auto c = audio::pulse_coefficients(duty, 32);
    const auto series = [&](int n, std::vector<double>& out) {
      double peak = 0;
      for (int i = 0; i <= SIZE; ++i) {
        const double x = static_cast<double>(i) / SIZE;
        double v = 0;
        for (int k = 1; k <= n; ++k)
          v += c.real[static_cast<std::size_t>(k)] * std::cos(TWO_PI * k * x) +
               c.imag[static_cast<std::size_t>(k)] * std::sin(TWO_PI * k * x);
        out[static_cast<std::size_t>(i)] = v;
        peak = std::max(peak, std::fabs(v));
      }
      return peak;
    };
    std::vector<double> full(SIZE + 1);
    const double peak = series(32, full);
    if (harmonics < 32)
      series(harmonics, table_);
    else
      table_ = full;
    for (double& v : table_) v /= peak;
  }

  // phase in cycles, any value.
  double at(double phase) const {
    const double p = (phase - std::floor(phase)) * SIZE;
    const auto i = static_cast<std::size_t>(p);
    const double f = p - static_cast<double>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::vector<double> table_;
};

// The table for a duty with as many of its 32 harmonics as fit under the
// ceiling at the highest frequency it will play.
inline const PulseTable& pulse_table(double duty, double max_freq) {
  static std::map<std::pair<double, int>, PulseTable> tables;
  const int n = std::clamp(static_cast<int>(HARMONIC_CEILING / std::max(max_freq, 1.0)), 1, 32);
  auto it = tables.find({duty, n});
  if (it == tables.end()) it = tables.emplace(std::pair{duty, n}, PulseTable(duty, n)).first;
  return it->second;
}

// -1..1, rising through 0 at phase 0.
inline double triangle_at(double phase) {
  const double p = phase - std::floor(phase);
  return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
}

// White noise from a fixed seed (xorshift32): the same file every build.
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0x9e3779b9u) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Linear ramps in and out, so no sound starts or stops on a jump.
inline double edge_ramp(double t, double len, double in, double out) {
  double g = 1;
  if (t < in) g = t / in;
  if (t > len - out) g = std::min(g, std::max(0.0, (len - t) / out));
  return g;
}

}  // namespace vextaris::wavgen
