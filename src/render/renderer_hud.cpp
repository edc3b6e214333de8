/*
 * Draws the score panel, the combo meter, the upgrade icons and the wave card. draw_hud reads the
 * game state afresh on each call and finishes with the upgrade row. For the card, banner_layout
 * turns the banner's clock and plan into sizes and row positions, and draw_banner paints from that
 * result, so a new kind of row has to be added in both. Drawing does not move the clock:
 * Renderer::update advances the banners, and the short methods at the end pass requests on to
 * them.
 */
#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/story_data.hpp"
#include "fx/effects.hpp"
#include "fx/names.hpp"
#include "platform/utf8.hpp"

namespace vextaris::render {

namespace {

constexpr double HUD_BASELINE = 50;  // 42 + font(14) / 2
constexpr double GAP = 10;           // between a label and its value
constexpr double UPGRADE_Y = 94;
constexpr double TIMER_Y = 76;
constexpr double COMBO_X = 60;

// The tick counter's phase of `period` ticks: true in the even ones.
bool even_phase(double t, double period) { return static_cast<long long>(std::floor(t / period)) % 2 == 0; }

// The score's digits, at least six.
std::string padded_score(long long score) {
  std::string s = fx::num_str(static_cast<double>(score));
  // Zeros go in front, so 950 shows as 000950, while a score of six digits or more is left whole.
  if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
  return s;
}

}  // namespace

void Renderer::draw_hud(const core::Game& g) {
  const auto& P = fx::PALETTE;
  const double mult = fx::combo_multiplier(g.combo);
  // With no combo the share is 0, which hides the bar whatever the timer holds. The bar stays
  // within its track as long as combo_timer does not exceed COMBO_WINDOW.
  const double frac = g.combo > 0 ? static_cast<double>(g.combo_timer) / fx::COMBO_WINDOW : 0;
  const std::string_view combo_color = mult > 1 ? fx::score_color(mult) : P.muted;

  frame(46, 12, 914, 72, 14, theme().accent, P.bg);

  // The drawing calls return the width they used, which places the next piece. Labels and values
  // have different sizes, so they share an alphabetic baseline to stand on one line.
  const double score_w = label("SCORE", 75, HUD_BASELINE, 28, P.muted, Align::left, Baseline::alphabetic);
  text(padded_score(g.score), 75 + score_w + GAP, HUD_BASELINE, 14, P.gold, Align::left, GOLD_SHADOW,
       Baseline::alphabetic);

  // The code's width is reserved for the widest two-digit code, so the name
  // stays put as the code changes; from sector 100 on the room grows with
  // the code (the font's digits are all as wide), never under the name.
  const long long sector = g.sector != 0 ? g.sector : fx::sector_of_wave(static_cast<double>(g.wave));
  // Sectors are three waves long and the third shows as B: in sector 3, wave 8 gives 8 - 6 = 2 and
  // the code 3-2, wave 9 gives 3-B.
  const long long k = g.wave - 3 * (sector - 1);
  const std::string code = std::to_string(sector) + "-" + (k >= 3 ? std::string("B") : std::to_string(k));
  const std::string_view name = core::sector_entry(static_cast<double>(sector)).name;
  const double group_w = measure_label(name, 28) + GAP + std::max(measure("00-B", 14), measure(code, 14));
  const double group_x = _view.W / 2 - group_w / 2;
  label(name, group_x, HUD_BASELINE, 28, P.muted, Align::left, Baseline::alphabetic);
  text(code, group_x + group_w, HUD_BASELINE, 14, P.jade_bright, Align::right, {}, Baseline::alphabetic);

  // Right to left from the frame's inner edge.
  double x = 885;
  // x is the right edge of the next piece: each call draws leftwards from it, then its width and a
  // gap are taken off. A longer number therefore pushes everything to its left along.
  x -= text(std::to_string(g.player.emp_count), x, HUD_BASELINE, 14, P.cyan, Align::right, {}, Baseline::alphabetic) +
       GAP;
  x -= label("EMP", x, HUD_BASELINE, 28, P.muted, Align::right, Baseline::alphabetic) + 28;
  x -= text(std::to_string(g.player.lives), x, HUD_BASELINE, 14, P.text, Align::right, {}, Baseline::alphabetic) + GAP;
  label("VIDAS", x, HUD_BASELINE, 28, P.muted, Align::right, Baseline::alphabetic);

  if (g.combo >= 2) {
    // The floating scores' multiplier text, "x1" at the bottom of the scale.
    const std::string sub = fx::float_text(0, mult).sub;
    const double w = text(sub.empty() ? "x1" : sub, COMBO_X, 86, 12, combo_color);
    label("COMBO " + std::to_string(g.combo), COMBO_X + w + GAP, 84, 26, P.muted);
  }
  // Not tied to the text above, so a combo of 1 already shows its timer. The full width leaves 60
  // free on both sides, matching COMBO_X.
  if (frac > 0) rect(COMBO_X, TIMER_Y, (_view.W - 120) * frac, u(), combo_color);

  draw_upgrade_row(g);
}

void Renderer::draw_upgrade_row(const core::Game& g) {
  struct Taken {
    std::string_view sprite;
    int level;
  };
  std::vector<Taken> taken;
  // Icons follow the order of the UPGRADE_ICON table, not the order in which the upgrades were
  // taken.
  for (const auto& icon : fx::UPGRADE_ICON)
    if (const int level = g.player.upgrade(icon.upgrade); level > 0) taken.push_back({icon.sprite, level});
  const double right = _view.W - side_w() - 24;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    // The last icon stays at the right edge and the row grows to the left: three icons stand at
    // right - 76, right - 38 and right.
    const double cx = right - static_cast<double>(taken.size() - 1 - i) * 38;
    rect(cx - 15, UPGRADE_Y - 15, 30, 30, fx::PALETTE.bg);
    sprite(taken[i].sprite, cx, UPGRADE_Y, 24);
    if (taken[i].level > 1) label("x" + std::to_string(taken[i].level), cx + 10, UPGRADE_Y, 20, fx::PALETTE.text);
  }
}

// Works out the whole card without drawing. Row heights must be known before the card can be
// centred, so rows are first collected with a top of 0 and get their real tops in the last loop.
Renderer::BannerLayout Renderer::banner_layout() {
  const Banners& b = _banners;
  const fx::BannerPlan& p = b.plan();
  const bool slide = _policy.banner_slide;
  const double q = u();
  BannerLayout L;
  const fx::BannerPos pos = fx::banner_timeline(b.t(), b.duration(), slide);
  L.visible = pos.visible;
  L.width = _view.W - 2 * side_w() - 4 * q;
  L.inner_w = L.width - 12 * q;
  // An offset of 1 or -1 puts the card exactly beyond a screen edge, and 0 centres it.
  L.cx = _view.W / 2 + pos.offset * (_view.W / 2 + L.width / 2);

  L.shown = fx::typed_lines(p.lines, static_cast<double>(fx::banner_chars(b.t(), slide)));
  // Characters are counted over all lines together; a card without lines counts as done at once.
  L.done = fx::count_chars(L.shown) >= fx::count_chars(p.lines);

  std::vector<std::string> fitted = p.lines;
  fitted.push_back(p.sub);
  // Measured on the full text, not the typed part, so the size does not change while the lines
  // appear.
  L.line_size = fit_label(fitted, 28, L.inner_w);
  // The eyebrow and the sub share this size; it is fitted to the eyebrow only when there is no
  // sub.
  L.sub_size = fit_label({p.sub.empty() ? p.eyebrow : p.sub}, 30, L.inner_w);

  using K = BannerRowKind;
  // The order of the add calls is the order of the rows from top to bottom.
  auto add = [&](K kind, double h, int line = -1) { L.rows.push_back({kind, 0, h, line}); };
  if (!p.eyebrow.empty()) add(K::eyebrow, L.sub_size);
  add(K::title, font(22));
  if (!p.name.empty()) add(K::name, font(16));
  if (!p.sub.empty()) add(K::sub, L.sub_size);
  if (!p.lines.empty()) {
    add(K::gap, 3 * q);
    for (std::size_t i = 0; i < p.lines.size(); ++i) add(K::line, L.line_size, static_cast<int>(i));
  }

  // Rows are 3 blocks apart; the gap row is its own spacing.
  auto after = [q](const BannerRow& r) { return r.kind == K::gap ? 0 : 3 * q; };
  L.height = 14 * q;
  for (const auto& r : L.rows) L.height += r.height + after(r);
  if (!p.lines.empty()) L.height += 0.8 * L.sub_size + 3 * q;  // room for the hint

  // Boss cards sit lower; a card never climbs into the HUD.
  const double centre = _view.H * (p.kind == "boss" ? 0.56 : 0.5);
  // The lower limit comes into play for tall cards, which then extend downwards from the field's
  // top instead of staying centred.
  L.top = sn(fx::clamp(centre - L.height / 2, _view.field_top + 8, _view.H));
  double y = L.top + 7 * q;
  for (auto& r : L.rows) {
    r.top = y;
    y += r.height + after(r);
  }
  return L;
}

void Renderer::draw_banner() {
  const BannerLayout L = banner_layout();
  if (!L.visible) return;
  const auto& P = fx::PALETTE;
  const fx::BannerPlan& p = _banners.plan();
  const double t = _banners.t();
  const double q = u();
  const std::string_view accent = theme().accent;
  const double left = L.cx - L.width / 2;
  const double bottom = L.top + L.height;

  rect(left, L.top, L.width, L.height, P.bg);
  rect(left, L.top, L.width, 2 * q, accent);
  rect(left, bottom - 2 * q, L.width, 2 * q, accent);
  if (!p.lines.empty()) {
    rect(left, L.top, 2 * q, L.height, accent);
    rect(left + L.width - 2 * q, L.top, 2 * q, L.height, accent);
  }

  const std::string name_color = fx::mix_hex(accent, P.text, 0.4);
  for (const auto& r : L.rows) {
    switch (r.kind) {
      case BannerRowKind::eyebrow: label(p.eyebrow, L.cx, r.top, L.sub_size, P.danger, Align::centre); break;
      case BannerRowKind::title: text(p.title, L.cx, r.top, 22, P.gold, Align::centre, GOLD_SHADOW); break;
      case BannerRowKind::name: text(p.name, L.cx, r.top, 16, name_color, Align::centre); break;
      case BannerRowKind::sub: label(p.sub, L.cx, r.top, L.sub_size, P.muted, Align::centre); break;
      case BannerRowKind::gap: break;
      case BannerRowKind::line: {
        // Laid out where the whole line will stand, so the typing grows to the right.
        const std::size_t i = static_cast<std::size_t>(r.line);
        const std::string& shown = L.shown[i];
        const double x = sn(L.cx - measure_label(p.lines[i], L.line_size) / 2);
        const double w = label(shown, x, r.top, L.line_size, P.text);
        // Just the line being typed gets a cursor: lines not begun are empty and finished ones
        // match in length. Lengths are in characters, since accented letters take several bytes in
        // UTF-8.
        const bool partly = !shown.empty() && platform::utf8_length(shown) < platform::utf8_length(p.lines[i]);
        // Shown for four ticks and hidden for four. The block starts 0.2 of the line height down
        // and is 0.6 high, which centres it in the row.
        if (partly && even_phase(t, 4)) rect(x + w + q, r.top + 0.2 * L.line_size, 3 * q, 0.6 * L.line_size, P.gold);
        break;
      }
    }
  }

  // The hint waits until all lines are typed, then blinks, 16 ticks on and 16 off.
  if (!p.lines.empty() && L.done && even_phase(t, 16))
    label(std::string(_pad_hints ? fx::PAD_HINT : fx::KEY_HINT), left + L.width - 6 * q,
          bottom - (4 * q + 0.8 * L.sub_size), 24, P.dim, Align::right);
}

// Steps down by 2 until the widest line fits, for instance 28, 26, 24. It stops at 16 or just
// below even if the text is still too wide, so the result is not a guarantee that it fits.
double Renderer::fit_label(const std::vector<std::string>& lines, double base, double max_w) {
  double size = base;
  for (int i = 0; i < 12; ++i) {
    double widest = 0;
    for (const auto& line : lines) widest = std::max(widest, measure_label(line, size));
    if (widest <= max_w || size <= 16) break;
    size -= 2;
  }
  return size;
}

bool Renderer::card_holding() const { return _banners.holding(); }

bool Renderer::skip_card() { return _banners.skip(_policy.banner_slide); }

void Renderer::end_card() { _banners.end(); }

void Renderer::_start_banner(long long wave) { _banners.start(wave, _policy.banner_slide); }

}  // namespace vextaris::render
