#pragma once
// The small kit every menu panel is built from: the notched box, a context
// that either measures or draws (text, buttons, chips, cards), the centred
// card panel, the panel title and the two text tools of the story screens.
//
// A panel is written once and run twice: a pass without a surface only
// measures and registers widgets, a pass with one draws as well. Both run the
// same code, so both register the same widgets.
#include <SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "fx/colour.hpp"
#include "render/fonts.hpp"
#include "render/pixel_kit.hpp"
#include "screens/panel_view.hpp"

namespace vextaris::render {
class Sprites;
}  // namespace vextaris::render

namespace vextaris::screens {

using fx::Rgb;
using render::Align;

// Panel coordinates round half away from zero, unlike the playfield's
// floor(x + 0.5).
inline constexpr render::Rounding ROUND = render::Rounding::half_away;
using render::PS2P;  // titles and numbers
using render::VT;    // labels
inline constexpr int NOTCH = 4;
inline constexpr int PANEL_TOP = 56;
inline constexpr int PANEL_BOTTOM = 24;  // the band ends at 656
inline constexpr int PANEL_GAP = 10;
inline constexpr int BTN_H = 58;
inline constexpr int CHIP_H = 44;
// A card panel spans half the picture.
inline constexpr int CARD_W = core::LOGICAL_W / 2;
inline constexpr int CARD_PAD_X = 24;
inline constexpr int CARD_PAD_Y = 28;
inline constexpr int CARD_GAP = 16;

constexpr Rgb _c(std::string_view hex) { return fx::hex_to_rgb(hex); }

inline constexpr Rgb BG = _c(fx::PALETTE.bg);
inline constexpr Rgb CARD = _c(fx::PALETTE.bg_card);
inline constexpr Rgb CARD_HI = _c(fx::PALETTE.bg_card_hover);
inline constexpr Rgb JADE = _c(fx::PALETTE.jade);
inline constexpr Rgb JADE_B = _c(fx::PALETTE.jade_bright);
inline constexpr Rgb GOLD = _c(fx::PALETTE.gold);
inline constexpr Rgb GOLD_DEEP = _c(fx::PALETTE.gold_deep);
inline constexpr Rgb CYAN = _c(fx::PALETTE.cyan);
inline constexpr Rgb DANGER = _c(fx::PALETTE.danger);
inline constexpr Rgb PINK = _c(fx::PALETTE.pink);
inline constexpr Rgb TEXT = _c(fx::PALETTE.text);
inline constexpr Rgb MUTED = _c(fx::PALETTE.muted);
inline constexpr Rgb DIM = _c(fx::PALETTE.dim);
inline constexpr Rgb LINE = _c("#0b3d22");
inline constexpr Rgb GOLD_SH = _c("#9c6b00");
inline constexpr Rgb DARK = _c("#0a2116");
inline constexpr Rgb CHIP_BORDER = _c("#1a6b47");
inline constexpr Rgb RED_SH = _c("#4a0010");
inline constexpr Rgb WHITE = _c("#ffffff");
inline constexpr Rgb BONE = _c("#e8dcc0");

struct BtnStyle {
  std::string_view name;
  Rgb border, fill, label, inset;
};
inline constexpr std::array<BtnStyle, 4> BTN_STYLES{{
    {"normal", JADE, CARD, JADE_B, LINE},
    {"main", JADE_B, LINE, TEXT, DARK},
    {"gold", GOLD, GOLD, BG, GOLD_SH},
    {"danger", DANGER, CARD, DANGER, LINE},
}};
// The style of that name; "normal" for any other.
const BtnStyle& btn_style(std::string_view name);

// Integer left, top, width and height on the logical surface.
struct WidgetRect {
  int x = 0, y = 0, w = 0, h = 0;
  // Left and top edges inside, right and bottom edges outside.
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  friend bool operator==(const WidgetRect&, const WidgetRect&) = default;
};

// What activating a widget does; the application runs it. The argument, where
// one is needed: the step (-1 or +1), the ship's place in SHIP_IDS or the
// upgrade card's position or the score row.
enum class Action {
  none,
  start_game,
  open_controls,
  open_scores,
  open_settings,
  open_ships,
  step_difficulty,
  toggle_sfx,
  toggle_music,
  toggle_fullscreen,
  toggle_fx,
  step_music_level,
  step_effects_level,
  reset_settings,
  go_menu,
  resume,
  choose_ship,
  finish_typing,
  pick_upgrade,
  save_record,
  share_card,
  // The viewer of recordings: a score row's recording (arg: its row), pause,
  // the speed stepped (arg: -1 or +1) and the way back to the scores.
  watch_replay,
  replay_pause,
  replay_speed,
  replay_exit,
};

// A widget's id with the action it is registered with.
struct Bind {
  std::string id;
  Action action = Action::none;
  int arg = 0;
};

// One clickable thing of a panel. kind: "btn", "card", "lines" or "input".
struct Widget {
  std::string id;
  WidgetRect rect;
  std::string kind = "btn";
  Action action = Action::none;
  int arg = 0;
  friend bool operator==(const Widget&, const Widget&) = default;
};

// Panel coordinates are fractions until drawn or registered; then they are
// rounded by ROUND (2.5 -> 3, -2.5 -> -3).
inline int _i(double v) { return render::to_px(v, ROUND); }

// A rectangle with an n x n square cut from each corner, a border of b px
// along the straight sides and, with an inset colour, a 4 px hard shadow just
// above the bottom border. The corners show what lies behind.
void notched_box(SDL_Surface* surface, double x, double y, double w, double h, int b, Rgb border, Rgb fill,
                 int n = NOTCH, std::optional<Rgb> inset = std::nullopt);

// What the panels draw with: the renderer's fonts and sprites, and the
// prepared title logo (null while missing).
struct Media {
  render::Fonts* fonts = nullptr;
  render::Sprites* sprites = nullptr;
  std::function<SDL_Surface*()> logo;
};

// One pass over a panel. Without a surface it only measures and registers.
class Ctx {
 public:
  Ctx(SDL_Surface* surface, const PanelView& app, const Media& media, std::optional<std::string> hover = std::nullopt,
      std::optional<std::string> pressed = std::nullopt);

  SDL_Surface* surface;
  const PanelView& app;
  const Media& media;
  std::optional<std::string> hover;
  std::optional<std::string> pressed;
  std::vector<Widget> widgets;

  bool drawing() const { return surface != nullptr; }
  // A fresh measuring pass over the same application.
  Ctx measuring() const { return Ctx(nullptr, app, media); }

  // x is the edge or the centre that align names. The glyphs are centred in
  // a line box of line_h from y. Returns the measured width, in both passes.
  double text(std::string_view s, std::string_view family, double size, Rgb colour, double x, double y, double line_h,
              Align align = Align::left, std::optional<Rgb> shadow = std::nullopt, double off = 2);
  double measure(std::string_view s, std::string_view family, double size) const;
  void rect(Rgb colour, double x, double y, double w, double h);
  // Blits a colour-keyed image with its top left at (x, y); nothing for null.
  void image(SDL_Surface* img, double x, double y);
  void add(const Bind& b, double x, double y, double w, double h, std::string kind = "btn");

  void btn(const Bind& b, std::string_view label, double cx, double y, double w, std::string_view style = "normal",
           bool off = false, bool selected = false);
  double chip(const Bind& b, std::string_view label, double x, double y, bool off = false);
  double chip_ship(const Bind& b, std::string_view label, double x, double y, std::string_view sprite_name);
  void chip_sq(const Bind& b, std::string_view label, double x, double y);
  // A small button in VT323 inside a table row or a strip: w x h at (x, y),
  // gold when selected or under the pointer.
  void mini(const Bind& b, std::string_view label, double x, double y, double w, double h, bool selected = false);
  void card(double x, double y, double w, double h);
  int sel_card(const Bind& b, double x, double y, double w, double h, bool selected = false, bool current = false,
               bool locked = false, std::string kind = "card");

 private:
  bool _hovered(const std::string& id) const { return hover && *hover == id; }
  bool _pressed(const std::string& id) const { return _hovered(id) && pressed && *pressed == id; }
};

using Body = std::function<double(Ctx&, double y)>;

// A card of width w centred on the picture around body; returns the card height.
double _card_panel(Ctx& ctx, const PanelView& app, double top, const Body& body, double w = CARD_W,
                   double pad_y = CARD_PAD_Y);
// A centred panel title; returns its 24 px.
double _title(Ctx& ctx, double y, std::string_view text, Rgb colour = GOLD, Rgb shadow = GOLD_SH);

// Greedy word wrap at single spaces; a word wider than max_w stands alone.
std::vector<std::string> wrap_text(render::Fonts& fonts, std::string_view text, std::string_view family, double size,
                                   double max_w);
// Lines revealed chars characters at a time, each where its finished line
// will stand, with a blinking gold cursor after the last revealed character.
double _typed_block(Ctx& ctx, const std::vector<std::string>& lines, double chars, double size, Rgb colour, double cx,
                    double y, double line_h, double gap, long long anim_tick, double cursor_w = 10,
                    double cursor_h = 18);
// A 7 x 8 art-pixel padlock in 2 px pixels; returns its width, 14.
double _draw_lock(Ctx& ctx, double x, double y);

// Floor division for the blink timers; ticks never run backwards, but a
// negative count still blinks evenly.
long long _floor_div(long long a, long long b);
// A score's decimal digits, zero-padded to at least 6 characters; outside
// 0 to SCORE_CAP it shows the nearer end (NaN shows 0).
std::string _six_digits(double v);

}  // namespace vextaris::screens
