#pragma once
// What the banner at the start of a wave says and how it moves and types
// itself out, in ticks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.hpp"

namespace vextaris::fx {

// A plain wave banner's length.
inline constexpr int BANNER_TICKS = 100;
// Ticks of sliding in before the typing starts, and of sliding out at the end.
inline constexpr int BANNER_IN = 12;
inline constexpr int BANNER_OUT = 12;
// Ticks the fully typed text stays.
inline constexpr int BANNER_END_HOLD = 40;
// Characters typed per tick.
inline constexpr double TYPE_RATE = 0.6;
// No banner lasts longer.
inline constexpr int BANNER_MAX = 420;
// The hint under a typed card or story page once it is written out: for the
// keyboard, and when the last device used was a pad.
inline constexpr std::string_view KEY_HINT = "PULSA UNA TECLA";
inline constexpr std::string_view PAD_HINT = "PULSA A";

struct BannerPlan {
  std::string kind;  // "sector", "wave" or "boss"
  long long sector = 1;
  int k = 1;            // wave within the sector, 1 to 3
  std::string eyebrow;  // the small line above a boss's title
  std::string title;
  std::string name;  // the sector's name
  std::string sub;
  std::vector<std::string> lines;  // typed out one after another
};
// NaN and waves below 1 count as wave 1.
BannerPlan banner_plan(double wave);

// Any list of texts: counts and cuts are in characters, not bytes.
template <class Lines>
long long count_chars(const Lines& lines) {
  long long n = 0;
  for (const auto& line : lines) n += static_cast<long long>(platform::utf8_length(std::string_view(line)));
  return n;
}

// What chars characters typed show of the lines, in order; chars is floored,
// NaN and less than 0 show nothing.
std::vector<std::string> _typed_lines(const std::vector<std::string_view>& lines, double chars);
template <class Lines>
std::vector<std::string> typed_lines(const Lines& lines, double chars) {
  std::vector<std::string_view> views;
  for (const auto& line : lines) views.emplace_back(line);
  return _typed_lines(views, chars);
}

// Ticks the banner lasts: the slide, the typing and the hold, at most
// BANNER_MAX. A null plan is a plain wave banner.
int banner_length(const BannerPlan* plan, bool slide = true);
inline int banner_length(const BannerPlan& plan, bool slide = true) { return banner_length(&plan, slide); }
// Characters typed t ticks into the banner.
long long banner_chars(double t, bool slide = true);

struct BannerPos {
  bool visible = false;
  double offset = 0;  // -1 off to the left, 0 centred, 1 off to the right
};
// Where the banner is t ticks in. A duration of 0 means the plain banner length.
BannerPos banner_timeline(double t, double duration = 0, bool slide = true);

}  // namespace vextaris::fx
