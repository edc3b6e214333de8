#pragma once
// The renderer's rounding, usable in constant expressions.
#include "core/numbers.hpp"

namespace vextaris::fx {

// floor of any double, usable in constant expressions; beyond 2^52 every
// double is already whole.
constexpr double _floor(double y) {
  if (!(y == y) || y >= 4503599627370496.0 || y <= -4503599627370496.0) return y;
  const double d = static_cast<double>(static_cast<long long>(y));
  return d > y ? d - 1 : d;
}

// floor(x + 0.5): unlike core::js_round, the largest double
// below 0.5 gives 1 here, because x + 0.5 already rounds up to 1.0.
constexpr double js_round(double x) { return _floor(x + 0.5); }
// The simulation's clamp: a lo above hi wins.
using core::clamp;

}  // namespace vextaris::fx
