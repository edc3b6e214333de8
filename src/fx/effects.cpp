/*
 * Works out what an explosion shows at a given age, and the colour and text of a score float. Each
 * result depends on the arguments alone; score_color and float_text share one reading of odd
 * multipliers.
 */
#include "fx/effects.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "fx/colour.hpp"
#include "fx/rounding.hpp"

namespace vextaris::fx {

ExplosionFrame explosion_frame(double age, bool big) {
  const double ft = big ? 5 : 4;
  ExplosionFrame f;
  if (age < 0) return f;
  // A big explosion aged 22 is in frame floor(22 / 5) = 4: ring 7, shards 9, dithered.
  const double frame = std::floor(age / ft);
  if (!(frame < 6)) {  // NaN ends it as well
    f.frame = 6;
    f.done = true;
    return f;
  }
  const int i = static_cast<int>(frame);
  f.frame = i;
  f.visible = true;
  f.core = i <= 1;
  f.ring = RING_R[static_cast<std::size_t>(i)];
  f.shards = SHARD_R[static_cast<std::size_t>(i)];
  f.dither = i >= 3;
  return f;
}

namespace {
double _mult_or_1(double mult) { return (std::isnan(mult) || mult == 0) ? 1 : mult; }
}  // namespace

std::string_view score_color(double mult) {
  const double m = _mult_or_1(mult);
  // Upper bounds are inclusive, so exactly 2 is still jade_bright.
  if (m <= 1) return PALETTE.text;
  if (m <= 2) return PALETTE.jade_bright;
  if (m <= 3) return PALETTE.gold;
  return PALETTE.gold_deep;
}

std::string num_str(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";  // also -0
  char buf[64];
  // Without the fixed format, to_chars would pick the shorter "1e+05" for 100000.
  const bool whole = std::floor(v) == v && std::fabs(v) < 1e21;
  const auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

FloatText float_text(double pts, double mult) {
  FloatText t;
  t.main = "+" + num_str(js_round(pts));
  const double m = _mult_or_1(mult);
  // No sub text otherwise: 1.5 gives "x1.5", 1 leaves it empty.
  if (m > 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "x%.1f", m);
    t.sub = buf;
  }
  return t;
}

}  // namespace vextaris::fx
