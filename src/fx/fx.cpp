/*
 * Turns plain numbers and ids into the values drawing needs: themes, names, sprite keys, banner
 * texts and timing, sizes and effect frames. Wave lookups pass through _wave_number and
 * sector_of_wave, so theme and banner agree on the sector even for odd input. A banner is planned
 * first, then measured by banner_length, while banner_chars and banner_timeline follow it tick by
 * tick. Only ring_blocks keeps state between calls, a cache behind a mutex.
 */
#include "fx/fx.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "core/story_data.hpp"
#include "core/waves.hpp"

namespace vextaris::fx {

// Pins the compile-time mix of jade and cyan: green 154 to 229 gives 191.5, rounded to 192 (c0),
// and blue 68 to 255 gives 161.5, rounded to 162 (a2).
static_assert(THEMES[1].accent == "#00c0a2");

namespace {

// Whole wave number, at least 1; what is not a number counts as 1. Capped so
// the sector arithmetic stays in range.
long long _wave_number(double wave) {
  // NaN fails the comparison and joins minus infinity at wave 1.
  if (!std::isfinite(wave)) return wave > 0 ? 1'000'000'000'000'000 : 1;
  // The cap comes before the cast because converting a double beyond the range of long long is
  // undefined.
  const double n = std::floor(std::min(wave, 1e18));
  return n < 1 ? 1 : static_cast<long long>(n);
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters pass through untouched.
std::string _upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string _oleada(int k) { return "OLEADA " + std::to_string(k) + "/3"; }

}  // namespace

// The view points at constant table text, so it stays valid after the call.
std::string_view upgrade_icon(std::string_view upgrade) {
  for (const auto& u : UPGRADE_ICON)
    if (u.upgrade == upgrade) return u.sprite;
  return {};
}

int theme_index_for_wave(double wave) {
  // NaN and 0 or less count as wave 1; the index is (sector - 1) mod 4.
  return static_cast<int>((sector_of_wave(wave) - 1) % 4);
}

// Sector 5 gives (5 - 1) % 4 = 0, the first theme again. The reference is to a constant table and
// does not expire.
const Theme& theme_for_wave(double wave) { return THEMES[static_cast<std::size_t>(theme_index_for_wave(wave))]; }

long long sector_of_wave(double wave) { return core::sector_for(_wave_number(wave)); }

// An empty id gives an empty name; an id not in the table is shown in upper case.
std::string boss_name_by_id(std::string_view id) {
  if (id.empty()) return {};
  for (const auto& e : core::SECTORS)
    if (e.boss == id) return std::string(e.boss_name);
  return _upper(id);
}

std::string boss_sprite_key(std::string_view id) {
  for (std::string_view known : KNOWN_BOSSES)
    if (known == id) return "boss_" + std::string(id);
  // Unknown ids share the generic boss sprite.
  return "boss";
}

std::string ship_sprite_key(std::string_view ship, bool overdrive) {
  // Any other ship id falls back to "player", and the overdrive suffix is added to that as well.
  std::string key = ship == "colibri" ? "ship_colibri" : ship == "jaguar_ship" ? "ship_jaguar" : "player";
  if (overdrive) key += "_overdrive";
  return key;
}

BannerPlan banner_plan(double wave) {
  const long long w = _wave_number(wave);
  const long long sector = sector_of_wave(static_cast<double>(w));
  // Waves 7, 8 and 9 belong to sector 3 and give k = 1, 2 and 3: sector card, plain wave, boss.
  const int k = static_cast<int>(w - 3 * (sector - 1));
  const core::SectorEntry& e = core::sector_entry(static_cast<double>(sector));
  const std::string title = "SECTOR " + std::to_string(sector);

  BannerPlan p;
  p.kind = "wave";
  p.sector = sector;
  p.k = k;
  p.title = title;
  p.name = e.name;
  p.sub = _oleada(k);
  if (k == 1) {
    p.kind = "sector";
    p.sub = e.subtitle;
    // Later passes through the looped content open here, at sectors 6, 10, 14 and so on. Reading
    // intro[0] and intro[1] relies on an intro having at least two lines.
    if (sector >= 6 && (sector - 2) % 4 == 0) {
      p.lines.assign(core::LOOP_LINES.begin(), core::LOOP_LINES.end());
      p.lines.emplace_back(e.intro[0]);
      p.lines.emplace_back(e.intro[1]);
    } else {
      p.lines.assign(e.intro.begin(), e.intro.end());
    }
  } else if (k == 2) {
    // The sector name moves into the sub line, so it is cleared here to avoid showing twice.
    p.name.clear();
    p.sub = std::string(e.name) + " - " + _oleada(k);
  } else {
    p.kind = "boss";
    p.eyebrow = "JEFE - " + title;
    p.title = e.boss_name;
    p.sub.clear();
    p.lines.emplace_back(e.boss_taunt);
  }
  return p;
}

std::vector<std::string> _typed_lines(const std::vector<std::string_view>& lines, double chars) {
  // The remaining character budget, spent line by line: 4 characters over "abc" and "de" show
  // "abc" and "d".
  double left = std::isnan(chars) ? 0 : std::max(0.0, std::floor(chars));
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) {
    const double len = static_cast<double>(platform::utf8_length(line));
    const double take = std::min(left, len);
    out.push_back(platform::utf8_prefix(line, static_cast<std::size_t>(take)));
    left -= take;
  }
  return out;
}

int banner_length(const BannerPlan* plan, bool slide) {
  if (!plan || plan->kind == "wave" || plan->lines.empty()) return BANNER_TICKS;
  const double typing = std::ceil(static_cast<double>(count_chars(plan->lines)) / TYPE_RATE);
  const int edge = slide ? BANNER_IN : 0;
  const double total = edge + typing + BANNER_END_HOLD + (slide ? BANNER_OUT : 0);
  // The cap takes hold from 214 characters with the slide: 12 + 357 + 40 + 12 = 421 becomes 420.
  return static_cast<int>(std::min<double>(BANNER_MAX, total));
}

long long banner_chars(double t, bool slide) {
  const double start = slide ? BANNER_IN : 0;
  // Typing waits for the slide-in: at tick 14 it has run 2 ticks, and floor(1.2) = 1 character
  // shows.
  const double n = std::floor((t - start) * TYPE_RATE);
  if (!(n > 0)) return 0;
  return static_cast<long long>(std::min(n, 1e18));
}

BannerPos banner_timeline(double t, double duration, bool slide) {
  const double d = (std::isnan(duration) || duration == 0) ? BANNER_TICKS : duration;
  // The end tick itself is already hidden, and so is every tick of a negative duration.
  if (std::isnan(t) || t < 0 || t >= d) return {false, 0};
  if (!slide) return {true, 0};
  // Hard steps of 3 ticks, four each way: no smooth motion.
  if (t < 12) return {true, -(1 - std::floor(t / 3) / 4)};
  // The slide-in is tested first, so it wins where a duration under 24 makes the two overlap.
  if (t >= d - 12) return {true, (std::floor((t - (d - 12)) / 3) + 1) / 4};
  return {true, 0};
}

FxPolicy fx_policy(bool reduce_fx) {
  if (!reduce_fx) return {};
  // Values are positional and must follow the field order of FxPolicy; swapped bools would still
  // compile. The outline stands in for the flash, and parallax is halved.
  return {false, false, true, 0, false, 0.5, false};
}

SpriteSize sprite_draw_size(double native_w, double native_h, double target_w, double px_scale,
                            double art_px) {
  const double a = (art_px == 0 || std::isnan(art_px)) ? 1 : art_px;
  const double aw = native_w / a, ah = native_h / a;
  // Whole device pixels per art pixel. Native width 64 at art_px 4 is 16 art pixels; a target of
  // 45 at scale 2 gives 90 / 16 = 5.6, so k = 6 and the width is 48.
  const double k = std::max(1.0, js_round(target_w * px_scale / aw));
  // A zero native width can make k infinite; that falls back to 1, and the upper limit keeps the
  // cast in range.
  const int ki = std::isfinite(k) ? static_cast<int>(std::min(k, 1e6)) : 1;
  return {ki, aw * ki / px_scale, ah * ki / px_scale};
}

// At scale 2, 10.3 becomes 20.6 device pixels, rounds to 21 and returns as 10.5.
double snap(double v, double px_scale) { return js_round(v * px_scale) / px_scale; }

double hud_font_px(double base, double px_scale, double css_scale, double min_css) {
  const double dpr = px_scale / css_scale;
  // The larger of the scaled base and the CSS minimum, in device pixels. Base 10, scales 2 and 1,
  // minimum 14: max(20, 28) = 28, which rounds up to 32 and returns 16.
  double dev = std::max(base * px_scale, min_css * dpr);
  // The wide font is drawn on an 8-pixel grid; the epsilon keeps exact multiples.
  dev = std::ceil(dev / 8 - 0.000000001) * 8;
  return dev / px_scale;
}

double vt_font_px(double base, double px_scale, double css_scale) {
  const double dpr = px_scale / css_scale;
  // Whole device pixels, with a floor of 14 CSS pixels.
  return js_round(std::max(base * px_scale, 14 * dpr)) / px_scale;
}

ExplosionFrame explosion_frame(double age, bool big) {
  const double ft = big ? 5 : 4;
  ExplosionFrame f;
  // A negative age keeps the defaults: frame -1, not visible, not done.
  if (age < 0) return f;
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
// Shared by score_color and float_text so that colour and text treat a missing multiplier alike.
double _mult_or_1(double mult) { return (std::isnan(mult) || mult == 0) ? 1 : mult; }
}  // namespace

std::string_view score_color(double mult) {
  const double m = _mult_or_1(mult);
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
  // Whole numbers below 1e21 have at most 21 digits, so the fixed form fits the buffer.
  const bool whole = std::floor(v) == v && std::fabs(v) < 1e21;
  const auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

FloatText float_text(double pts, double mult) {
  FloatText t;
  t.main = "+" + num_str(js_round(pts));
  const double m = _mult_or_1(mult);
  if (m > 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "x%.1f", m);
    t.sub = buf;
  }
  return t;
}

// Negative radii are turned into 0 before the lookup, so they share its single block. The lock is
// held while a new ring is built, so two threads cannot fill the same entry.
const std::vector<Block>& ring_blocks(int r) {
  static std::mutex lock;
  static std::map<int, std::vector<Block>> cache;
  if (r < 0) r = 0;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(r);
  if (it != cache.end()) return it->second;
  std::vector<Block> blocks;
  if (r == 0) {
    blocks.push_back({0, 0});
  } else {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) {
        const double ai = std::abs(i), aj = std::abs(j);
        // The diagonal term cuts the corners. For r = 2, block (2, 2) has d = 4 / 1.42 = 2.8 and
        // rounds to 3, so it is left out, while (2, 1) has d = 2.1 and stays.
        const double d = std::max({ai, aj, (ai + aj) / 1.42});
        if (js_round(d) == r) blocks.push_back({i, j});
      }
  }
  // References to std::map entries survive later insertions and nothing is erased, so the result
  // stays valid after the lock is released.
  return cache.emplace(r, std::move(blocks)).first->second;
}

}  // namespace vextaris::fx
