/*
 * Turns a wave, given as a double, into its sector and then a theme. Both theme lookups go through
 * sector_of_wave, which first makes the wave a whole number of at least 1, so the index cannot be
 * negative.
 */
#include "fx/themes.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/waves.hpp"

namespace vextaris::fx {

static_assert(THEMES[1].accent == "#00c0a2");

long long _wave_number(double wave) {
  if (!std::isfinite(wave)) return wave > 0 ? 1'000'000'000'000'000 : 1;
  // The cap comes before the cast, because converting a double beyond the range of long long is
  // undefined.
  const double n = std::floor(std::min(wave, 1e18));
  return n < 1 ? 1 : static_cast<long long>(n);
}

int theme_index_for_wave(double wave) {
  // NaN and 0 or less count as wave 1; the index is (sector - 1) mod 4.
  return static_cast<int>((sector_of_wave(wave) - 1) % 4);
}

const Theme& theme_for_wave(double wave) { return THEMES[static_cast<std::size_t>(theme_index_for_wave(wave))]; }

long long sector_of_wave(double wave) { return core::sector_for(_wave_number(wave)); }

}  // namespace vextaris::fx
