/*
 * Turns loose outside values into numbers and supplies the random sources. to_number is the
 * centre: the field readers find a member with field, convert it there and differ only in what
 * they do with a missing, null, NaN or infinite result. Texts go through text_to_number, which
 * checks the form before any parsing. The generators keep their state on the heap, shared by all
 * copies of the returned function.
 */
#include "core/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "platform/utf8.hpp"

namespace vextaris::core {

// Compares the fraction instead of adding 0.5 first, as that sum could itself round up.
double js_round(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

double _floor(double x) { return std::isfinite(x) ? std::floor(x) : x; }

bool _is_finite(double x) { return std::isfinite(x); }

namespace {

bool is_space(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whole number in base 2, 8 or 16, rounded to the nearest double the way a
// correct parser rounds (half to even), +infinity beyond the range.
double radix_to_double(std::string_view digits, int bits_per_digit) {
  if (digits.empty()) return std::nan("");
  std::string bits;
  for (char c : digits) {
    int v;
    if (is_digit(c))
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return std::nan("");
    // A digit too big for the base spoils the whole text, such as 8 in octal.
    if (v >= (1 << bits_per_digit)) return std::nan("");
    // Each digit becomes a fixed number of bits, highest first: hex a gives 1010.
    for (int b = bits_per_digit - 1; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
  }
  const auto first = bits.find('1');
  if (first == std::string::npos) return 0;
  // Without leading zeros, n is the true bit length that the range tests below rely on.
  bits.erase(0, first);
  const std::size_t n = bits.size();
  if (n > 1024) return std::numeric_limits<double>::infinity();
  if (n <= 53) return static_cast<double>(std::stoull(bits, nullptr, 2));
  // The top 53 bits are kept; the next bit says whether at least half is cut off, and the others
  // whether it is more. 2^53 + 1 is a tie with an even mantissa and gives 2^53; 2^53 + 3 is a tie
  // with an odd one and gives 2^53 + 4.
  std::uint64_t mant = std::stoull(bits.substr(0, 53), nullptr, 2);
  const bool half = bits[53] == '1';
  const bool rest = bits.find('1', 54) != std::string::npos;
  if (half && (rest || (mant & 1))) ++mant;
  // A carry up to 2^53 is still exact as a double, and a 1024-bit value that rounds past the range
  // becomes infinity here.
  return std::ldexp(static_cast<double>(mant), static_cast<int>(n - 53));
}

}  // namespace

bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
  if (int_digits == 0 && frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// Blanks are trimmed by code point, since several of them take more than one byte in UTF-8.
double text_to_number(std::string_view text) {
  const std::u32string cps = platform::utf8_decode(text);
  std::size_t b = 0, e = cps.size();
  while (b < e && is_space(cps[b])) ++b;
  while (e > b && is_space(cps[e - 1])) --e;
  const std::string s = platform::utf8_encode(std::u32string_view(cps).substr(b, e - b));
  if (s.empty()) return 0;
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  // No sign may precede a base prefix: "-0x10" skips this branch and ends as NaN.
  if (s.size() >= 2 && s[0] == '0') {
    const char k = s[1];
    const std::string_view digits = std::string_view(s).substr(2);
    if (k == 'x' || k == 'X') return radix_to_double(digits, 4);
    if (k == 'o' || k == 'O') return radix_to_double(digits, 3);
    if (k == 'b' || k == 'B') return radix_to_double(digits, 1);
  }
  // strtod alone would also take forms such as "nan" or "inf" and ignore trailing characters.
  if (!is_decimal(s)) return std::nan("");
  return std::strtod(s.c_str(), nullptr);
}

double to_number(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return 0;
    case json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case json::value_t::number_integer: return static_cast<double>(v.get<std::int64_t>());
    case json::value_t::number_unsigned: return static_cast<double>(v.get<std::uint64_t>());
    case json::value_t::number_float: return v.get<double>();
    case json::value_t::string: return text_to_number(v.get_ref<const std::string&>());
    default: return std::nan("");
  }
}

bool truthy(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return false;
    case json::value_t::boolean: return value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return value != 0;
    case json::value_t::number_float: return value.get<double>() != 0;  // NaN counts as true
    case json::value_t::string: return !value.get_ref<const std::string&>().empty();
    default: return !value.empty();  // lists, maps, binary
  }
}

json whole_json(double v) {
  // The upper bound is exclusive because 2^63 itself does not fit. NaN fails both tests and stays
  // a double. The cast cuts off a fraction, so v must already be whole.
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<std::int64_t>(v);
  return v;
}

double or0(const json& v) {
  const double n = to_number(v);
  return std::isnan(n) ? 0 : n;
}

// The order of names decides when several are present. The pointer leads into o and is good only
// while o lives unchanged.
const json* field(const json& o, std::initializer_list<std::string_view> names) {
  if (!o.is_object()) return nullptr;
  for (std::string_view n : names) {
    auto it = o.find(n);
    if (it != o.end()) return &*it;
  }
  return nullptr;
}

double _num_field(const json& o, std::initializer_list<std::string_view> names) {
  const json* f = field(o, names);
  return f ? to_number(*f) : std::nan("");
}

// A key that holds null gives null, not the fallback, unlike _finite_field.
json get_or(const json& o, std::string_view key, const json& fallback) {
  if (!o.is_object()) return fallback;
  auto it = o.find(key);
  return it == o.end() ? fallback : *it;
}

double _finite_field(const json& o, std::string_view key, double fallback) {
  const json* f = field(o, {key});
  if (!f || f->is_null()) return fallback;
  const double v = to_number(*f);
  return std::isfinite(v) ? v : fallback;
}

// The snake spelling wins when both are there. An infinity passes through.
double _stat_number(const json& stats, std::string_view snake, std::string_view camel) {
  const json* f = field(stats, {snake, camel});
  if (!f) return 0;
  const double n = to_number(*f);
  return std::isnan(n) ? 0 : n;
}

// Combo 12 gives 2, and the cap is reached at 30. Negative and NaN combos count as 0.
double combo_multiplier(double combo) { return std::min(4.0, 1 + std::floor(std::max(0.0, combo) / 5) * 0.5); }

Rng create_rng(const json& seed) {
  double s = to_number(seed);
  if (!std::isfinite(s)) s = 0;
  // The seed is wrapped into 32 bits: -1 becomes 4294967295. NaN and infinities have already
  // become 0.
  s = std::fmod(std::trunc(s), 4294967296.0);
  if (s < 0) s += 4294967296.0;
  // Copying the returned function does not fork the sequence: every copy advances this one state.
  auto state = std::make_shared<std::uint32_t>(static_cast<std::uint32_t>(s));
  return [state]() {
    *state += 1831565813u;
    // The steps rely on unsigned 32-bit wrap-around; a wider type would change the sequence.
    // Dividing by 2^32 keeps the result below 1.
    std::uint32_t t = *state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
  };
}

Rng default_rng() {
  auto gen = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [gen]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

}  // namespace vextaris::core
