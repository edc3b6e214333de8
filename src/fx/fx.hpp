#pragma once
// The game's look as data and arithmetic: palette, themes, banner texts and
// timing, effect policy, sizing rules, effect frames. Draws nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "core/rules.hpp"
#include "platform/utf8.hpp"

namespace vextaris::fx {

// Colours travel as lower-case "#rrggbb" text.
struct Palette {
  std::string_view bg = "#040807";
  std::string_view bg_card = "#091810";
  std::string_view bg_card_hover = "#0d2217";
  std::string_view jade = "#009a44";
  std::string_view jade_bright = "#22e57a";
  std::string_view gold = "#ffd600";
  std::string_view gold_deep = "#ffab00";
  std::string_view cyan = "#00e5ff";
  std::string_view danger = "#ff1744";
  std::string_view pink = "#ff2a6d";
  std::string_view text = "#f0fdf4";
  std::string_view muted = "#9bbfa8";
  std::string_view dim = "#6d9a7c";
};
inline constexpr Palette PALETTE{};

inline constexpr int ART_PX = 4;
inline constexpr int BANNER_TICKS = 100;
inline constexpr int BANNER_IN = 12;
inline constexpr int BANNER_OUT = 12;
inline constexpr int BANNER_END_HOLD = 40;
inline constexpr double TYPE_RATE = 0.6;
inline constexpr int BANNER_MAX = 420;
inline constexpr int MAX_EXPLOSIONS = 28;
inline constexpr int MAX_FLOATS = 8;
inline constexpr int MAX_RINGS = 4;
inline constexpr int COMBO_WINDOW = core::COMBO_WINDOW;
inline constexpr std::array<int, 6> RING_R{0, 2, 4, 6, 7, 8};
inline constexpr std::array<int, 6> SHARD_R{0, 0, 5, 7, 9, 10};

// Bosses that have a sprite of their own.
inline constexpr const auto& KNOWN_BOSSES = core::BOSS_IDS;

struct UpgradeIcon {
  std::string_view upgrade;
  std::string_view sprite;
};
// Listed on screen in this order.
inline constexpr std::array<UpgradeIcon, 7> UPGRADE_ICON{{
    {core::UPGRADE_IDS[0], "up_spread"},
    {core::UPGRADE_IDS[1], "up_pierce"},
    {core::UPGRADE_IDS[2], "up_rapid"},
    {core::UPGRADE_IDS[3], "up_magnet"},
    {core::UPGRADE_IDS[4], "up_plating"},
    {core::UPGRADE_IDS[5], "up_emp"},
    {core::UPGRADE_IDS[6], "up_overdrive"},
}};
// The icon sprite of an upgrade id; empty for an unknown id.
std::string_view upgrade_icon(std::string_view upgrade);

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// floor of any double, usable in constant expressions; beyond 2^52 every
// double is already whole.
constexpr double _floor(double y) {
  if (!(y == y) || y >= 4503599627370496.0 || y <= -4503599627370496.0) return y;
  const double d = static_cast<double>(static_cast<long long>(y));
  return d > y ? d - 1 : d;
}

// floor(x + 0.5): unlike the simulation's _js_round, the largest double
// below 0.5 gives 1 here, because x + 0.5 already rounds up to 1.0.
constexpr double js_round(double x) { return _floor(x + 0.5); }
using core::clamp;

constexpr int _hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unreadable digit pairs count as 0.
constexpr Rgb hex_to_rgb(std::string_view hex_color) {
  std::array<char, 6> d{};
  std::size_t n = 0;
  for (char c : hex_color)
    if (c != '#' && n < d.size()) d[n++] = c;
  int v[3]{};
  for (int i = 0; i < 3; ++i) {
    const int hi = _hex_digit(d[static_cast<std::size_t>(2 * i)]);
    const int lo = _hex_digit(d[static_cast<std::size_t>(2 * i + 1)]);
    v[i] = (hi < 0 || lo < 0) ? 0 : hi * 16 + lo;
  }
  return {v[0], v[1], v[2]};
}

// "#rrggbb" held by value, so colours can be mixed at compile time.
struct HexText {
  std::array<char, 7> c{};
  constexpr std::string_view view() const { return {c.data(), c.size()}; }
};

constexpr HexText rgb_to_hex(Rgb rgb) {
  constexpr char digits[] = "0123456789abcdef";
  const int v[3]{rgb.r, rgb.g, rgb.b};
  HexText out;
  out.c[0] = '#';
  for (int i = 0; i < 3; ++i) {
    const int b = std::clamp(v[i], 0, 255);
    out.c[static_cast<std::size_t>(1 + 2 * i)] = digits[b / 16];
    out.c[static_cast<std::size_t>(2 + 2 * i)] = digits[b % 16];
  }
  return out;
}

// A t that is not a number counts as 0.
constexpr HexText _mix_hex(std::string_view a, std::string_view b, double t) {
  const double f = (t == t) ? clamp(t, 0, 1) : 0;
  const Rgb x = hex_to_rgb(a), y = hex_to_rgb(b);
  auto ch = [f](int p, int q) { return static_cast<int>(js_round(p + (q - p) * f)); };
  return rgb_to_hex({ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b)});
}
inline std::string mix_hex(std::string_view a, std::string_view b, double t) {
  return std::string(_mix_hex(a, b, t).view());
}

struct Theme {
  int index = 0;
  std::string_view name;
  std::string_view accent;
};
inline constexpr HexText _TEAL_ACCENT = _mix_hex(PALETTE.jade, PALETTE.cyan, 0.5);
// Theme index order; the names select the sector tile palettes too.
inline constexpr std::array<Theme, 4> THEMES{{
    {0, core::THEMES[0], PALETTE.jade},
    {1, core::THEMES[1], _TEAL_ACCENT.view()},
    {2, core::THEMES[2], PALETTE.pink},
    {3, core::THEMES[3], PALETTE.gold_deep},
}};

// Waves are numbers; NaN stands for a value that is not one.
int theme_index_for_wave(double wave);
const Theme& theme_for_wave(double wave);
long long sector_of_wave(double wave);

// Same rule as the simulation's, written once there.
using core::combo_multiplier;

std::string boss_name_by_id(std::string_view id);
std::string boss_sprite_key(std::string_view id);
std::string ship_sprite_key(std::string_view ship, bool overdrive = false);

struct BannerPlan {
  std::string kind;  // "sector", "wave" or "boss"
  long long sector = 1;
  int k = 1;
  std::string eyebrow;
  std::string title;
  std::string name;
  std::string sub;
  std::vector<std::string> lines;
};
BannerPlan banner_plan(double wave);

// Any list of texts: counts and cuts are in characters, not bytes.
template <class Lines>
long long count_chars(const Lines& lines) {
  long long n = 0;
  for (const auto& line : lines) n += static_cast<long long>(platform::utf8_length(std::string_view(line)));
  return n;
}

std::vector<std::string> _typed_lines(const std::vector<std::string_view>& lines, double chars);
template <class Lines>
std::vector<std::string> typed_lines(const Lines& lines, double chars) {
  std::vector<std::string_view> views;
  for (const auto& line : lines) views.emplace_back(line);
  return _typed_lines(views, chars);
}

// A null plan is a plain wave banner.
int banner_length(const BannerPlan* plan, bool slide = true);
inline int banner_length(const BannerPlan& plan, bool slide = true) { return banner_length(&plan, slide); }
long long banner_chars(double t, bool slide = true);

struct BannerPos {
  bool visible = false;
  double offset = 0;  // -1 off to the left, 0 centred, 1 off to the right
};
// A duration of 0 means the plain banner length.
BannerPos banner_timeline(double t, double duration = 0, bool slide = true);

struct FxPolicy {
  bool shake = true;
  bool emp_flash = true;
  bool emp_outline = false;
  int hit_stop = 3;
  bool vignette = true;
  double parallax = 1;
  bool banner_slide = true;
};
FxPolicy fx_policy(bool reduce_fx);

struct SpriteSize {
  int k = 1;
  double w = 0;
  double h = 0;
};
// An art_px of 0 counts as 1.
SpriteSize sprite_draw_size(double native_w, double native_h, double target_w, double px_scale,
                            double art_px = 1);
double snap(double v, double px_scale);
double hud_font_px(double base, double px_scale, double css_scale, double min_css = 14);
double vt_font_px(double base, double px_scale, double css_scale);

struct ExplosionFrame {
  int frame = -1;  // -1 waiting, 0..5 shown, 6 over
  bool done = false;
  bool visible = false;
  bool core = false;
  int ring = 0;
  int shards = 0;
  bool dither = false;
};
ExplosionFrame explosion_frame(double age, bool big = false);

// Multipliers that are NaN or 0 count as 1.
std::string_view score_color(double mult);
std::string num_str(double v);

struct FloatText {
  std::string main;
  std::string sub;
};
FloatText float_text(double pts, double mult = 1);

// Keeps the newest: drops from the front until there is room, then appends.
template <class T>
std::vector<T>& push_capped(std::vector<T>& list, T item, std::size_t cap) {
  if (list.size() >= cap) {
    const std::size_t drop = std::min(list.size(), list.size() - cap + 1);
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  list.push_back(std::move(item));
  return list;
}

struct Block {
  int i = 0;
  int j = 0;
  friend bool operator==(const Block&, const Block&) = default;
};
// Row-major blocks of the stepped ring of radius r, cached per radius.
const std::vector<Block>& ring_blocks(int r);

}  // namespace vextaris::fx
