#pragma once
// The result card a player shares after a run: a 1080 x 1350 portrait in the
// game's jade and gold, drawn with hard pixels onto an off-screen surface, and
// the short text that goes with it. The same run, initials and date always
// give the same pixels.
#include <SDL.h>

#include <array>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fx/colour.hpp"
#include "platform/clock.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/fonts.hpp"
#include "render/sprites.hpp"

namespace vextaris::sharecard {

using json = nlohmann::json;

inline constexpr int CARD_W = 1080;
inline constexpr int CARD_H = 1350;

// The project's web address, short (host and path) for the card and in full
// for the clipboard; both are build settings.
extern const std::string_view SITE_LABEL;
extern const std::string_view SITE_URL;

// The card's colours mix per channel with 0.5 added and the result truncated,
// not with mix_hex's js_round: the two differ on the card's exact shades.
fx::Rgb card_mix(fx::Rgb a, fx::Rgb b, double t);

struct CardColours {
  fx::Rgb bg, card, jade, jade_bright, gold, gold_shadow, danger, text, muted, dim, ink, plate, band;
  fx::Rgb vignette[4];  // the outermost and darkest first
  fx::Rgb dim_gold, dim_jade_bright, dim_dim;
};
extern const CardColours COLOURS;

struct DiffStyle {
  std::string_view name;
  std::string_view label;
  fx::Rgb colour;
};
// CASUAL, NORMAL and HARDCORE with their label and colour.
extern const std::array<DiffStyle, 3> DIFF_STYLE;
// The style of normalize_difficulty(difficulty).
const DiffStyle& diff_style(const json& difficulty);

// The text without blanks (space, tab, line ends) at either end.
std::string_view trim_blanks(std::string_view s);

// v as a whole number: a number or a text holding a decimal number, truncated
// toward zero; anything else, NaN and infinities give lo; limited to lo..hi.
long long _to_int(const json& v, long long lo, long long hi);
// Truncated, at least 0, with a comma between groups of three digits.
std::string format_score(const json& n);
// Upper case, A-Z and 0-9 only, at most mx characters; "ZOL" when empty.
std::string sanitize_name(const std::optional<std::string>& name, std::size_t mx = 12);
// "CASUAL", "NORMAL" or "HARDCORE"; anything unknown is "NORMAL".
std::string normalize_difficulty(const json& d);

// The largest multiple of step up to mx that lets chars characters fit
// max_width; below mn, the plain fit.
int fit_font_size(int chars, double max_width, double mx = 64, double mn = 8, double step = 4);
// Press Start 2P stays crisp at multiples of 8.
int _px(int size);

struct Star {
  int x = 0;
  int y = 0;
  int size = 4;
  std::string_view key;  // "gold", "jade_bright" or "dim"
};
std::vector<Star> starfield(long long seed, int count, int w, int h);

// "Hice ... puntos en VEXTARIS KORVANE ..." ending with the site's address,
// in full when full_url.
std::string build_share_text(const json& run, bool full_url = false);

// The local date and time now.
using platform::local_now;

// Draws cards with the game's sprites and fonts; keeps the circular logo.
class ShareCard {
 public:
  ShareCard(render::Sprites& sprites, render::Fonts& fonts) : sprites_(sprites), fonts_(fonts) {}
  ShareCard(const ShareCard&) = delete;
  ShareCard& operator=(const ShareCard&) = delete;

  // run: the run summary with the sector reached in `wave` and `best_combo`.
  // difficulty replaces the run's; date defaults to today. Null only when SDL
  // cannot make the surface.
  platform::SurfacePtr render_card(const json& run, const std::optional<std::string>& initials = std::nullopt,
                                   const std::optional<std::string>& difficulty = std::nullopt,
                                   const std::optional<std::tm>& date = std::nullopt);

  // The pixel logo cut to its inscribed circle, keyed; made once per size and
  // left transparent when the file is missing.
  SDL_Surface* _logo(int size);

 private:
  render::Sprites& sprites_;
  render::Fonts& fonts_;
  std::map<int, platform::SurfacePtr> logos_;
};

}  // namespace vextaris::sharecard
