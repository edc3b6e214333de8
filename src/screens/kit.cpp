/*
 * Draws the menu panels' boxes, labels and images at fractional coordinates rounded by one shared
 * rule, and records the rectangle of each clickable widget. The widget methods register through
 * add before they test for a surface, so a measuring pass and a drawing pass collect the same
 * list. Hover and press change only the picture, not the registered rectangle. _card_panel relies
 * on this split: it runs a body once on a probe for its height, paints the card, then runs the
 * body again in the caller's context.
 */
#include "screens/kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/run_summary.hpp"
#include "fx/banner.hpp"
#include "platform/utf8.hpp"
#include "render/fonts.hpp"
#include "render/sprites.hpp"

namespace vextaris::screens {

// The reference points into the constexpr table, so it stays valid for the whole run. The fallback
// depends on "normal" being the first entry of BTN_STYLES.
const BtnStyle& btn_style(std::string_view name) {
  for (const BtnStyle& s : BTN_STYLES)
    if (s.name == name) return s;
  return BTN_STYLES[0];
}

namespace {

void _fill(SDL_Surface* s, Rgb c, int x, int y, int w, int h) { render::fill_rect(s, ROUND, x, y, w, h, c); }

}  // namespace

// Position and size are rounded separately, so the right edge is the rounded x plus the rounded w:
// x 10.5 and w 10.5 give 11 + 11 = 22, not 21.
void notched_box(SDL_Surface* surface, double xf, double yf, double wf, double hf, int b, Rgb border, Rgb fill, int n,
                 std::optional<Rgb> inset) {
  if (!surface) return;
  const int x = _i(xf), y = _i(yf), w = _i(wf), h = _i(hf);
  // A square notch is one corner step of n; the fill inside the border keeps
  // what is left of it.
  render::fill_stepped(surface, x, y, w, h, 2, n, border);
  // Painted over the border colour, so that only a ring of b px remains. With n 4, a border of 2
  // leaves a notch of 2 and a border of 4 leaves none; max keeps a border thicker than the notch
  // from going negative.
  render::fill_stepped(surface, x + b, y + b, w - 2 * b, h - 2 * b, 2, std::max(0, n - b), fill);
  if (inset) {
    // Starting max(b, n) in from each side keeps the strip off both the side borders and the cut
    // corners. For h 58 and b 4 it covers rows 50 to 53, right above the border.
    const int m = std::max(b, n);
    _fill(surface, *inset, x + m, y + h - b - 4, w - 2 * m, 4);
  }
}

// app and media are kept as references and must outlive the context; the two ids are owned by it.
Ctx::Ctx(SDL_Surface* surface_in, const PanelView& app_in, const Media& media_in, std::optional<std::string> hover_in,
         std::optional<std::string> pressed_in)
    : surface(surface_in), app(app_in), media(media_in), hover(std::move(hover_in)), pressed(std::move(pressed_in)) {}

double Ctx::measure(std::string_view s, std::string_view family, double size) const {
  if (s.empty() || !media.fonts) return 0;
  return media.fonts->measure(s, family, size);
}

double Ctx::text(std::string_view s, std::string_view family, double size, Rgb colour, double x, double y,
                 double line_h, Align align, std::optional<Rgb> shadow, double off) {
  // Measured before the drawing test, so layouts that build on the returned width agree in both
  // passes.
  const double w = measure(s, family, size);
  if (!drawing() || s.empty() || !media.fonts) return w;
  render::TextSpec t;
  t.family = family;
  t.size = size;
  t.colour = colour;
  t.x = x;
  t.y = y;
  t.align = align;
  // Placed by the measured advance, not the image's own width.
  t.width = w;
  t.line_h = line_h;
  if (shadow) t.shadow = render::TextShadow{*shadow, off, off};
  render::draw_text(surface, *media.fonts, ROUND, s, t);
  return w;
}

void Ctx::rect(Rgb colour, double x, double y, double w, double h) {
  if (drawing()) _fill(surface, colour, _i(x), _i(y), _i(w), _i(h));
}

void Ctx::image(SDL_Surface* img, double x, double y) {
  if (drawing()) render::draw_image(surface, ROUND, img, x, y);
}

// Rounds the four values just as notched_box does, so the clickable area matches the box at rest.
// Widgets stay in the order of the calls.
void Ctx::add(const Bind& b, double x, double y, double w, double h, std::string kind) {
  widgets.push_back({b.id, {_i(x), _i(y), _i(w), _i(h)}, std::move(kind), b.action, b.arg});
}

// The states are applied in the order off, hovered, selected, pressed, and a later one overwrites
// an earlier one: a button both off and selected shows gold, not DANGER.
void Ctx::btn(const Bind& b, std::string_view label, double cx, double y, double w, std::string_view style, bool off,
              bool selected) {
  const double x = cx - w / 2;
  add(b, x, y, w, BTN_H);
  if (!drawing()) return;
  // _pressed also needs the pointer on the same id, so a held button looks released once the
  // pointer slides off it.
  const bool hovered = _hovered(b.id), down = _pressed(b.id);
  const BtnStyle& st = btn_style(style);
  Rgb border = st.border, fill = st.fill, ink = st.label;
  std::optional<Rgb> inset = st.inset;
  std::string text(label);
  if (off) border = ink = DANGER;
  if (hovered) {
    border = GOLD;
    // The gold style keeps its BG ink, which has to stand out on a GOLD fill.
    if (st.name != "gold") ink = TEXT;
  }
  if (selected) {
    border = ink = GOLD;
    fill = CARD_HI;
    // The marker is part of the centred string, so the label itself moves right by half the
    // marker's width.
    text = "> " + text;
  }
  if (down) {
    border = GOLD;
    inset.reset();
  }
  // The press sinks the picture; the widget stays where it was registered.
  const double dy = down ? 4 : 0;
  notched_box(surface, x, y + dy, w, BTN_H, 4, border, fill, NOTCH, inset);
  // The local string hides the method of the same name, hence this->. The line box leaves 18 px
  // above and 16 below within BTN_H.
  this->text(text, PS2P, 16, ink, cx, y + dy + 18, 24, Align::centre);
}

// The label gets 14 px on each side, so a 40 px label makes a 68 px chip. The width is returned in
// both passes, for placing whatever follows.
double Ctx::chip(const Bind& b, std::string_view label, double x, double y, bool off) {
  const double w = measure(label, PS2P, 8) + 28;
  add(b, x, y, w, CHIP_H);
  if (!drawing()) return w;
  const double dy = _pressed(b.id) ? 2 : 0;
  notched_box(surface, x, y + dy, w, CHIP_H, 2, off ? DANGER : CHIP_BORDER, DARK);
  text(label, PS2P, 8, off ? DANGER : JADE_B, x + w / 2, y + dy + 17, 12, Align::centre);
  return w;
}

double Ctx::chip_ship(const Bind& b, std::string_view label, double x, double y, std::string_view sprite_name) {
  // The sprite is looked up even when only measuring, because the chip's width depends on it. An
  // unknown ship falls back to "player"; if that is missing too, the picture counts as 0 px wide
  // and the paddings stay.
  SDL_Surface* img = nullptr;
  if (media.sprites) {
    img = media.sprites->scaled(sprite_name, 2);
    if (!img) img = media.sprites->scaled("player", 2);
  }
  const double iw = img ? img->w : 0;
  // Padding, picture, gap, label, padding: a 32 px picture and a 40 px label give 14 + 32 + 8 + 40
  // + 14 = 108.
  const double w = 14 + iw + 8 + measure(label, PS2P, 8) + 14;
  add(b, x, y, w, CHIP_H);
  if (!drawing()) return w;
  const double dy = _pressed(b.id) ? 2 : 0;
  notched_box(surface, x, y + dy, w, CHIP_H, 2, CHIP_BORDER, DARK);
  if (img) image(img, x + 14, y + dy + (CHIP_H - img->h) / 2.0);
  text(label, PS2P, 8, JADE_B, x + 14 + iw + 8, y + dy + 17, 12);
  return w;
}

// The width is fixed at 48 whatever the label measures, so it suits only very short labels.
void Ctx::chip_sq(const Bind& b, std::string_view label, double x, double y) {
  add(b, x, y, 48, CHIP_H);
  if (!drawing()) return;
  const double dy = _pressed(b.id) ? 2 : 0;
  notched_box(surface, x, y + dy, 48, CHIP_H, 2, CHIP_BORDER, DARK);
  text(label, PS2P, 16, GOLD, x + 24, y + dy + 10, 24, Align::centre);
}

void Ctx::mini(const Bind& b, std::string_view label, double x, double y, double w, double h, bool selected) {
  add(b, x, y, w, h);
  if (!drawing()) return;
  const bool lit = selected || _hovered(b.id);
  const double dy = _pressed(b.id) ? 2 : 0;
  notched_box(surface, x, y + dy, w, h, 2, lit ? GOLD : CHIP_BORDER, lit ? CARD_HI : DARK);
  // The whole height serves as the line box, which centres the label vertically for whatever h the
  // caller picks.
  text(label, VT, 22, lit ? GOLD : JADE_B, x + w / 2, y + dy, h, Align::centre);
}

void Ctx::card(double x, double y, double w, double h) {
  if (!drawing()) return;
  notched_box(surface, x, y, w, h, 4, JADE, CARD);
  // Starts 8 px in while the border takes 4, so a 4 px band of CARD stays visible between them.
  rect(BG, x + 8, y + 8, w - 16, h - 16);
}

// Returns how far the card has sunk, 0 or 4, so the caller can shift the contents by the same
// amount. A locked card is still registered.
int Ctx::sel_card(const Bind& b, double x, double y, double w, double h, bool selected, bool current, bool locked,
                  std::string kind) {
  add(b, x, y, w, h, std::move(kind));
  if (!drawing()) return 0;
  // A locked card never lights up under the pointer.
  const bool hovered = _hovered(b.id) && !locked, down = hovered && _pressed(b.id);
  Rgb border = JADE, fill = CARD;
  if (locked) border = LINE;
  if (hovered) border = GOLD;
  // Tested last, so a current or selected card is gold even when locked.
  if (current || selected) {
    border = GOLD;
    fill = CARD_HI;
  }
  const int dy = down ? 4 : 0;
  notched_box(surface, x, y + dy, w, h, 4, border, fill, NOTCH, dy == 0 ? std::optional<Rgb>(LINE) : std::nullopt);
  return dy;
}

// body must return its height, not its bottom edge, since the probe runs it at 0 and the real pass
// at top + pad_y. The probe's widgets are dropped with it, so each is registered once in ctx. A
// body of 400 with padding 28 makes a card of 456.
double _card_panel(Ctx& ctx, const PanelView&, double top, const Body& body, double w, double pad_y) {
  Ctx probe = ctx.measuring();
  const double h = body(probe, 0) + 2 * pad_y;
  ctx.card(core::CENTRE_X - w / 2, top, w, h);
  body(ctx, top + pad_y);
  return h;
}

double _title(Ctx& ctx, double y, std::string_view text, Rgb colour, Rgb shadow) {
  ctx.text(text, PS2P, 16, colour, core::CENTRE_X, y, 24, Align::centre, shadow, 2);
  return 24;
}

std::vector<std::string> wrap_text(render::Fonts& fonts, std::string_view text, std::string_view family, double size,
                                   double max_w) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    // For the last word find returns npos, which is cut to the text's size; end + 1 then passes
    // the size and ends the loop.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
    // The whole trial line is measured, and one exactly max_w wide still fits. Doubled spaces
    // inside a line survive as empty words, while leading ones vanish because line is still empty.
    if (!line.empty() && fonts.measure(trial, family, size) > max_w) {
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(trial);
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Division truncates toward zero, so an inexact quotient of mixed signs is lowered by one: -5 / 24
// gives 0, then -1. b must not be 0.
long long _floor_div(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

double _typed_block(Ctx& ctx, const std::vector<std::string>& lines, double chars, double size, Rgb colour, double cx,
                    double y, double line_h, double gap, long long anim_tick, double cursor_w, double cursor_h) {
  const double n = static_cast<double>(lines.size());
  // The height of the finished text, whatever chars is, so nothing below moves during typing.
  // Three lines of 24 with gaps of 6 take 72 + 12 = 84; no lines take 0.
  const double height = n * line_h + std::max(0.0, n - 1) * gap;
  if (!ctx.drawing()) return height;
  const std::vector<std::string> shown = fx::typed_lines(lines, chars);
  // Stays at lines.size() once every line is complete, which matches no index and so hides the
  // cursor.
  std::size_t cursor = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (platform::utf8_length(shown[i]) < platform::utf8_length(lines[i])) {
      cursor = i;
      break;
    }
  // On for ticks 0 to 23, off for 24 to 47; tick -1 floors to -1, which is odd and so off.
  const bool blink_on = _floor_div(anim_tick, 24) % 2 == 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (shown[i].empty()) continue;
    // Each line grows from where its finished self will stand.
    const double left = cx - ctx.measure(lines[i], VT, size) / 2;
    const double top = y + static_cast<double>(i) * (line_h + gap);
    const double drawn = ctx.text(shown[i], VT, size, colour, left, top, line_h);
    if (i == cursor && blink_on) ctx.rect(GOLD, left + drawn + 2, top + (line_h - cursor_h) / 2, cursor_w, cursor_h);
  }
  return height;
}

double _draw_lock(Ctx& ctx, double x, double y) {
  if (ctx.drawing()) {
    struct Px {
      int x, y, w, h;
    };
    // Shackle top, its two legs, the body; in art pixels of 2 x 2.
    for (const Px& p : {Px{2, 0, 3, 1}, Px{1, 1, 1, 2}, Px{5, 1, 1, 2}, Px{0, 3, 7, 5}})
      ctx.rect(DANGER, x + 2 * p.x, y + 2 * p.y, 2 * p.w, 2 * p.h);
    // The keyhole, one art pixel wide and two high, painted over the body and therefore drawn
    // last.
    ctx.rect(BG, x + 6, y + 10, 2, 4);
  }
  return 14;
}

std::string _six_digits(double v) {
  // Within the game's range the widest is nine digits, which the columns hold.
  const auto n = static_cast<long long>(core::clamp_score(v));
  // Pads but does not cut: 42 becomes "000042" and 1234567 keeps its seven digits. Any 64-bit
  // value fits the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06lld", n);
  return buf;
}

}  // namespace vextaris::screens
