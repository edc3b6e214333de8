#pragma once
// The number rules every part of the simulation shares: rounding, lenient
// conversion of outside values, field access and the seeded generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::core {

using json = nlohmann::json;

// Halves go up, towards +infinity: 2.5 -> 3, -2.5 -> -2, and the largest
// double below 0.5 gives 0 (floor(x + 0.5) would give 1 there).
double js_round(double x);
// floor of a finite value; NaN and infinities come back unchanged.
double _floor(double x);
bool _is_finite(double x);
constexpr double clamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// Euclidean distance below r. The cheap box test first gives the same answer
// as hypot alone (hypot is never below the larger leg), at a fraction of the
// cost in the per-tick collision loops.
inline bool closer_than(double ax, double ay, double bx, double by, double r) {
  const double dx = ax - bx, dy = ay - by;
  if (!(std::fabs(dx) < r && std::fabs(dy) < r)) return false;
  return std::hypot(dx, dy) < r;
}

// Floor division and a remainder that is never negative.
constexpr long long floor_div(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr long long floor_mod(long long a, long long b) { return a - floor_div(a, b) * b; }

// An optional sign, digits with an optional point and fraction (or a point
// and digits), then an optional exponent; nothing else, not even blanks.
bool is_decimal(std::string_view text);
// Texts: decimal forms, 0x / 0o / 0b whole numbers, the Infinity spellings;
// blank is 0, anything else NaN.
double text_to_number(std::string_view text);
// Any outside value: null 0, booleans 0/1, numbers themselves, texts as
// above, lists and maps NaN.
double to_number(const json& v);
// A whole-valued double as a JSON integer while 64 bits hold it (so it is
// written without a fraction); beyond that the double itself.
json whole_json(double v);
// Truth of an outside value: null, false, 0, "" and empty lists or maps are
// false; everything else (NaN included) is true.
bool truthy(const json& v);
// to_number, but 0 for NaN.
double or0(const json& v);

// The first of the names that o has (a key counts even when null), or null
// pointer when none is there or o is not a map.
const json* field(const json& o, std::initializer_list<std::string_view> names);
// to_number of the first present field; NaN when none is present.
double _num_field(const json& o, std::initializer_list<std::string_view> names);
json get_or(const json& o, std::string_view key, const json& fallback);
// The field's lenient number when present, not null and finite; else fallback.
double _finite_field(const json& o, std::string_view key, double fallback);
// Either spelling of a statistics field; 0 when absent, NaN or zero.
double _stat_number(const json& stats, std::string_view snake, std::string_view camel);

// 1 for 0-4, 1.5 for 5-9, ... at most 4.
double combo_multiplier(double combo);

// A random source: a double in [0, 1) per call.
using Rng = std::function<double()>;
// Mulberry32, exact to the bit.
Rng create_rng(const json& seed);
// The platform's unseeded uniform generator.
Rng default_rng();

}  // namespace vextaris::core
