/*
 * Turns a wave number into the banner's texts, then works out in ticks how long it lasts, how much
 * is typed and where it stands. The plan comes first, since banner_length reads its kind and
 * lines. No state is kept between calls, so the timing functions must be given the same slide
 * value to stay in step.
 */
#include "fx/banner.hpp"

#include <algorithm>
#include <cmath>

#include "core/story_data.hpp"
#include "fx/themes.hpp"

namespace vextaris::fx {

namespace {

std::string _oleada(int k) { return "OLEADA " + std::to_string(k) + "/3"; }

}  // namespace

BannerPlan banner_plan(double wave) {
  const long long w = _wave_number(wave);
  const long long sector = sector_of_wave(static_cast<double>(w));
  // Wave 7 lies in sector 3, so k = 7 - 3 * 2 = 1, the sector card.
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
    // True for sectors 6, 10, 14 and so on; the loop text then replaces all but the first two
    // intro lines.
    if (sector >= 6 && (sector - 2) % 4 == 0) {
      p.lines.assign(core::LOOP_LINES.begin(), core::LOOP_LINES.end());
      p.lines.emplace_back(e.intro[0]);
      p.lines.emplace_back(e.intro[1]);
    } else {
      p.lines.assign(e.intro.begin(), e.intro.end());
    }
  } else if (k == 2) {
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
  double left = std::isnan(chars) ? 0 : std::max(0.0, std::floor(chars));
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) {
    const double len = static_cast<double>(platform::utf8_length(line));
    const double take = std::min(left, len);
    // Lines not reached yet become empty strings, so the result keeps one entry per input line.
    out.push_back(platform::utf8_prefix(line, static_cast<std::size_t>(take)));
    left -= take;
  }
  return out;
}

int banner_length(const BannerPlan* plan, bool slide) {
  if (!plan || plan->kind == "wave" || plan->lines.empty()) return BANNER_TICKS;
  // 31 characters need ceil(51.67) = 52 ticks; with the slide that makes 12 + 52 + 40 + 12 = 116.
  const double typing = std::ceil(static_cast<double>(count_chars(plan->lines)) / TYPE_RATE);
  const int edge = slide ? BANNER_IN : 0;
  const double total = edge + typing + BANNER_END_HOLD + (slide ? BANNER_OUT : 0);
  return static_cast<int>(std::min<double>(BANNER_MAX, total));
}

long long banner_chars(double t, bool slide) {
  const double start = slide ? BANNER_IN : 0;
  const double n = std::floor((t - start) * TYPE_RATE);
  // Written as a negated test so that NaN, like the slide-in ticks, gives 0.
  if (!(n > 0)) return 0;
  return static_cast<long long>(std::min(n, 1e18));
}

BannerPos banner_timeline(double t, double duration, bool slide) {
  const double d = (std::isnan(duration) || duration == 0) ? BANNER_TICKS : duration;
  if (std::isnan(t) || t < 0 || t >= d) return {false, 0};
  if (!slide) return {true, 0};
  // Hard steps of 3 ticks, four each way: no smooth motion.
  if (t < 12) return {true, -(1 - std::floor(t / 3) / 4)};
  // With d = 100 this gives 0.25 at tick 88 and 1 from tick 97.
  if (t >= d - 12) return {true, (std::floor((t - (d - 12)) / 3) + 1) / 4};
  return {true, 0};
}

}  // namespace vextaris::fx
