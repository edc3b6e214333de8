// The game-over panel: closing line, score and run figures, unlocked ships,
// the initials form, sharing, and the way back into a run or to the menu.
// When the normal layout would not fit the surface it tightens its gaps and
// puts the share and menu buttons side by side.
#include <algorithm>
#include <string>

#include "core/game.hpp"
#include "core/story_data.hpp"
#include "fx/names.hpp"
#include "platform/utf8.hpp"
#include "render/sprites.hpp"
#include "screens/panels.hpp"

namespace vextaris::screens {

namespace {

// Shared by the full-width buttons, the unlock box and the wrapping of the hint. The side-by-side
// buttons have their own fixed numbers and must be changed along with it.
constexpr double OVER_W = 432;

// Walks y down the panel, each block adding its own height, and returns the distance covered, so
// the result is the same for any y0. Whatever changes the height must depend on app, the media or
// compact, and not on whether c draws; otherwise the measured card would not match its contents.
double _over_body(Ctx& c, const PanelView& app, double y0, bool compact) {
  const double gap = compact ? 8 : 16;
  const core::Game* game = app.game;
  // Without a game the score is 0, which also drops the run figures, the initials form and the
  // share button.
  const long long score = game ? game->score : 0;
  const bool show_form = !app.score_saved && score > 0;
  const bool fresh = !app.last_fresh.empty();
  auto focused = [&](const char* id) { return app.over_focus && *app.over_focus == id; };

  _title(c, y0, "FIN DE LA OPERACION", DANGER, RED_SH);
  double y = y0 + 24 + gap;
  if (!app.over_line.empty()) {
    c.text(app.over_line, VT, 24, TEXT, core::CENTRE_X, y, 26.4, Align::centre);
    y += 26.4 + (compact ? 2 : 6);
  }

  c.text("SCORE FINAL", VT, 22, GOLD, core::CENTRE_X, y, compact ? 24 : 30.8, Align::centre);
  c.text(std::to_string(score), PS2P, 24, TEXT, core::CENTRE_X, compact ? y + 24 + 4 : y + 30.8 + 8, 28.8,
         Align::centre, LINE, 2);
  // The two lines just drawn with the space between them: 30.8 + 8 + 28.8 = 67.6, or 24 + 4 + 28.8
  // = 56.8 when compact. Change these sums together with the numbers above.
  y += (compact ? 56.8 : 67.6) + gap;

  if (game) {
    c.text("SECTOR " + std::to_string(game->sector) + " - OLEADA " + std::to_string(game->wave) + " - COMBO MAX " +
               std::to_string(game->best_combo),
           VT, 22, MUTED, core::CENTRE_X, y, 26.4, Align::centre);
    y += 26.4;
    // The stored maximum may be below the sector of this run, so the greater one is shown: stored
    // 3 and reached 5 gives 5.
    const long long best = std::max<long long>(app.progress.max_sector, game->sector);
    c.text("MEJOR SECTOR " + std::to_string(best), VT, 22, MUTED, core::CENTRE_X, y, 26.4, Align::centre);
    y += 26.4;
  }
  y += gap;

  if (fresh) y += _unlock_box(c, app, core::CENTRE_X, y, OVER_W) + gap;

  if (show_form) {
    c.text("REGISTRA TUS INICIALES", VT, 24, JADE_B, core::CENTRE_X, y, 24, Align::centre);
    y += 24 + (compact ? 4 : 12);
    _draw_initials(c, app, core::CENTRE_X, y);
    // BTN_H stands for the height of the initials box, which _draw_initials writes as a plain 58;
    // the two must stay equal.
    y += BTN_H + (compact ? 8 : 12);
    if (app.pad) {
      // Only with a pad in hand: the keyboard's layout stays as it was.
      c.text(PAD_INITIALS_HINT, VT, 20, MUTED, core::CENTRE_X, y, 22, Align::centre);
      y += 22 + (compact ? 4 : 8);
    }
    c.btn({"save", Action::save_record}, "GUARDAR RECORD", core::CENTRE_X, y, OVER_W, "gold", false, focused("save"));
    y += BTN_H + gap;
  }
  if (app.score_saved) {
    c.text(app.record_local ? "RECORD LOCAL - NO ENVIADO" : "¡RECORD ENVIADO!", VT, 22, JADE_B, core::CENTRE_X, y, 26.4,
           Align::centre);
    y += 26.4 + gap;
  }

  // Pairing needs the share button, so a compact panel with no score still puts the menu button
  // under retry.
  const bool side_by_side = compact && score > 0;
  if (score > 0) {
    if (side_by_side) {
      // Centres 370 and 590 with width 212 cover 264 to 476 and 484 to 696: together OVER_W, with
      // 8 px between them.
      c.btn({"share", Action::share_card}, "COMPARTIR", 370, y, 212, "normal", false, focused("share"));
      c.btn({"over_menu", Action::go_menu}, "MENU", 590, y, 212, "normal", false, focused("over_menu"));
    } else {
      c.btn({"share", Action::share_card}, "COMPARTIR", core::CENTRE_X, y, OVER_W, "normal", false, focused("share"));
    }
    y += BTN_H + 4;
    const auto& [message, failed] = app.share_message;
    if (!message.empty()) c.text(message, VT, 20, failed ? DANGER : JADE_B, core::CENTRE_X, y, 20, Align::centre);
    y += 24;  // kept for the status line, shown or not
  }

  c.btn({"retry", Action::start_game}, "JUGAR DE NUEVO", core::CENTRE_X, y, OVER_W, "main", false, focused("retry"));
  y += BTN_H;
  // Runs only when the menu button was not placed beside share, so "over_menu" is registered
  // exactly once.
  if (!side_by_side) {
    y += gap;
    c.btn({"over_menu", Action::go_menu}, "MENU", core::CENTRE_X, y, OVER_W, "normal", false, focused("over_menu"));
    y += BTN_H;
  }

  // Wrapping needs the fonts to measure with. The probe shares the caller's media, so both passes
  // get the same number of lines.
  if (!app.over_hint.empty() && c.media.fonts) {
    y += compact ? 4 : 8;
    for (const std::string& line : wrap_text(*c.media.fonts, app.over_hint, VT, 20, OVER_W)) {
      c.text(line, VT, 20, DIM, core::CENTRE_X, y, 22, Align::centre);
      y += 22;
    }
  }
  return y - y0;
}

}  // namespace

// Registers the field as an "input" widget with no action of its own. The frame is a filled box
// with a BG box 4 px inside it, so the order of the two rects matters.
void _draw_initials(Ctx& ctx, const PanelView& app, double cx, double y) {
  ctx.add({"initials"}, cx - 80, y, 160, 58, "input");
  if (!ctx.drawing()) return;
  const bool focus = app.initials_focus;
  ctx.rect(focus ? GOLD : JADE, cx - 80, y, 160, 58);
  ctx.rect(BG, cx - 76, y + 4, 152, 50);
  // Decoded so that a letter of several bytes still takes one cell.
  const std::u32string letters = platform::utf8_decode(app.initials);
  // Three letters start 55.5 px left of cx.
  const double n = static_cast<double>(letters.size());
  // Cells of a 32 px letter and a 5 px gap, the last gap included.
  const double left = cx - 37 * n / 2;
  // Leaves out the last gap, so the band ends with the last letter: 106 px for three.
  if (focus && app.initials_sel && n > 0) ctx.rect(LINE, left, y + 10, 32 * n + 5 * (n - 1), 40);
  for (std::size_t i = 0; i < letters.size(); ++i)
    ctx.text(platform::utf8_encode(letters.substr(i, 1)), PS2P, 32, GOLD, left + 37.0 * static_cast<double>(i), y + 12,
             38.4);
  const bool blink_on = _floor_div(app.anim_tick, 30) % 2 == 0;
  if (focus && app.pad) {
    // A pad edits one letter in place: the bar marks it.
    const double at = std::clamp(static_cast<double>(app.initials_cursor), 0.0, std::min(n, 2.0));
    if (blink_on) ctx.rect(GOLD, left + 37 * at, y + 44, 32, 4);
  } else if (focus && !app.initials_sel && n < 3 && blink_on) {
    ctx.rect(GOLD, left + 37 * n, y + 44, 32, 4);
  }
}

// Returns the fixed height even when nothing was unlocked, so the caller has to test last_fresh
// before adding it.
double _unlock_box(Ctx& ctx, const PanelView& app, double cx, double y, double w) {
  constexpr double h = 63;
  if (!ctx.drawing() || app.last_fresh.empty()) return h;
  notched_box(ctx.surface, cx - w / 2, y, w, h, 4, GOLD, CARD_HI);
  const double x = cx - w / 2 + 16;
  if (ctx.media.sprites)
    if (SDL_Surface* img = ctx.media.sprites->scaled(fx::ship_sprite_key(app.last_fresh.front()), 2))
      ctx.image(img, x, y + 31.5 - img->h / 2.0);
  const double tx = x + 46;  // a fixed 34 px for the sprite, then 12
  ctx.text("NUEVA NAVE DESBLOQUEADA", PS2P, 8, GOLD, tx, y + 14, 12.8);
  std::string names;
  for (const std::string& id : app.last_fresh) {
    if (!names.empty()) names += " / ";
    names += _ship_name(id);
  }
  ctx.text(names, VT, 24, TEXT, tx, y + 26.8, 24);
  return h;
}

double panel_over(Ctx& ctx, const PanelView& app, double top) {
  Ctx probe = ctx.measuring();
  // Tries the roomy layout on a probe, with its padding of 28 above and below, and turns compact
  // if that would leave less than 12 px of the picture's height.
  const bool compact = _over_body(probe, app, 0, false) + 2 * CARD_PAD_Y > core::LOGICAL_H - 12;
  // compact is settled before this and captured, so _card_panel measures and draws the same
  // layout.
  const Body body = [&](Ctx& c, double y0) { return _over_body(c, app, y0, compact); };
  return _card_panel(ctx, app, top, body, CARD_W, compact ? 20 : CARD_PAD_Y);
}

}  // namespace vextaris::screens
