// The title menu, the controls and points table, the score table, the
// settings and the pause menu.
#include <algorithm>
#include <string>

#include "core/rules.hpp"
#include "core/sound_levels.hpp"
#include "core/story_data.hpp"
#include "fx/names.hpp"
#include "platform/utf8.hpp"
#include "render/sprites.hpp"
#include "screens/panels.hpp"

namespace vextaris::screens {

namespace {

// An index outside the table is clamped to the nearest end, so -1 gives the first name and a too
// large one the last. The size becomes an int before the subtraction because clamp needs all three
// arguments of one type.
std::string_view _difficulty_name(int idx) {
  return core::DIFFICULTIES[static_cast<std::size_t>(std::clamp(idx, 0, int(core::DIFFICULTIES.size()) - 1))];
}

constexpr std::string_view CREDIT = "VOVE DA ZERUVADOVUZ - KORVANE";

// The mark of a proved row: a tick both pixel fonts have, the root sign.
constexpr std::string_view VERIFIED_MARK = "\u221A";

// The title's texts stand on plates of the backdrop colour, so the attract
// game passing behind never runs through their letters.
constexpr double PLATE_PAD_X = 8;
constexpr double PLATE_PAD_Y = 2;

// Grows the box by the pads on all four sides: a 100 x 24 text gets a 116 x 28 plate. It covers
// what lies under it, so it has to be drawn before its text.
void _plate(Ctx& ctx, double x, double y, double w, double h) {
  if (ctx.drawing()) ctx.rect(BG, x - PLATE_PAD_X, y - PLATE_PAD_Y, w + 2 * PLATE_PAD_X, h + 2 * PLATE_PAD_Y);
}

// A plate behind a text centred on x = cx.
void _centred_plate(Ctx& ctx, std::string_view text, std::string_view family, double size, double y, double h) {
  const double w = ctx.measure(text, family, size);
  _plate(ctx, core::CENTRE_X - w / 2, y, w, h);
}

}  // namespace

std::string _ship_name(std::string_view id) {
  if (const core::ShipText* t = core::ship_text(id)) return std::string(t->name);
  return std::string(id);
}

// Walks y down one column and returns how far it went. The same code runs once to measure and once
// to draw, so each block adds its height outside any drawing() test; a height added only while
// drawing would put the column in the wrong place.
double panel_start(Ctx& ctx, const PanelView& app, double top) {
  double y = top;
  // The logo rises 4 px for 36 of every 72 ticks; its place is kept without it.
  const double bob = ((app.anim_tick % 72) + 72) % 72 >= 36 ? -4 : 0;
  // The logo is 104 px wide, hence the 52. The bob goes into the image's position only, never into
  // y, or the whole menu would jump with it.
  if (ctx.drawing() && ctx.media.logo) ctx.image(ctx.media.logo(), core::CENTRE_X - 52, y + bob);
  y += 104 + PANEL_GAP;

  // One plate backs both title lines, 2 x 33.6 = 67.2 px high. Its width comes from VEXTARIS, the
  // longer of the two words at the same size.
  _centred_plate(ctx, "VEXTARIS", PS2P, 24, y, 67.2);
  ctx.text("VEXTARIS", PS2P, 24, GOLD, core::CENTRE_X, y, 33.6, Align::centre, GOLD_SH, 4);
  ctx.text("KORVANE", PS2P, 24, TEXT, core::CENTRE_X, y + 33.6, 33.6, Align::centre, LINE, 4);
  y += 67.2 + PANEL_GAP;

  for (int i = 0; i < 4; ++i) {
    const TitleButton& b = TITLE_BUTTONS[static_cast<std::size_t>(i)];
    ctx.btn({std::string(b.id), b.action}, b.label, core::CENTRE_X, y, 352, b.style, false,
            app.kbd && app.menu_idx == i);
    // The last button adds no gap of its own, since PANEL_GAP follows the loop.
    y += i < 3 ? BTN_H + 12 : BTN_H;
  }
  y += PANEL_GAP;

  // "<"  MODO: NORMAL  ">", its left edge at 316.
  const std::string mode = "MODO: " + std::string(_difficulty_name(app.diff_idx));
  // The whole row between the two arrows.
  if (ctx.drawing()) ctx.rect(BG, 316 + CHIP_H, y, 596 - (316 + CHIP_H), CHIP_H);
  // Both arrows share one action; the number in the widget, -1 or 1, tells the direction.
  ctx.chip_sq({"diff_prev", Action::step_difficulty, -1}, "<", 316, y);
  ctx.text(mode, PS2P, 16, GOLD, core::CENTRE_X, y + 10, 24, Align::centre);
  ctx.chip_sq({"diff_next", Action::step_difficulty, 1}, ">", 596, y);
  y += CHIP_H + PANEL_GAP;

  // The chip row is centred as a whole: measure it first.
  const std::string ship_label = _ship_name(app.selected_ship);
  const std::string ship_sprite = fx::ship_sprite_key(app.selected_ship);
  const bool music_on = app.settings.music && app.audio_available;
  const char* music = music_on ? "MUSICA ON" : "MUSICA OFF";
  const bool windowed = !app.fullscreen;
  // The chips return their widths, so the probe can add up the row before the real x is known.
  // Labels and the windowed test must stay the same in both passes, or the row is no longer
  // centred.
  Ctx probe = ctx.measuring();
  double total = probe.chip_ship({"ship", Action::open_ships}, ship_label, 0, 0, ship_sprite) +
                 probe.chip({"music", Action::toggle_music}, music, 0, 0);
  if (windowed) total += probe.chip({"fullscreen", Action::toggle_fullscreen}, "PANTALLA COMPLETA", 0, 0);
  // One 8 px gap fewer than there are chips: 16 px for three in a window, 8 px for two in
  // fullscreen.
  total += 8.0 * (windowed ? 2 : 1);
  double x = core::CENTRE_X - total / 2;
  x += ctx.chip_ship({"ship", Action::open_ships}, ship_label, x, y, ship_sprite) + 8;
  x += ctx.chip({"music", Action::toggle_music}, music, x, y, !music_on) + 8;
  if (windowed) ctx.chip({"fullscreen", Action::toggle_fullscreen}, "PANTALLA COMPLETA", x, y);
  y += CHIP_H + PANEL_GAP;

  _centred_plate(ctx, CREDIT, VT, 20, y, 24);
  ctx.text(CREDIT, VT, 20, DIM, core::CENTRE_X, y, 24, Align::centre);
  y += 24;

  // The corners, outside the column and its height.
  _plate(ctx, 16, 12, std::max(ctx.measure("HIGH SCORE", VT, 20), ctx.measure("000000", PS2P, 16) + 2), 42);
  // From here on the places are fixed and y is left alone, so the corner score and the sound chip
  // don't count in the returned height.
  ctx.text("HIGH SCORE", VT, 20, MUTED, 16, 12, 20);
  ctx.text(_six_digits(static_cast<double>(app.high_score)), PS2P, 16, GOLD, 16, 36, 16, Align::left, GOLD_SH, 2);
  const bool sfx_on = !app.audio_muted && app.audio_available;
  const char* sfx = sfx_on ? "SFX ON" : "SFX OFF";
  // The label's width plus 28 stands for the chip's width, which sets its right edge 16 px from
  // the screen's side. A longer label such as SFX OFF grows to the left.
  ctx.chip({"sfx", Action::toggle_sfx}, sfx, core::LOGICAL_W - 16 - (ctx.measure(sfx, PS2P, 8) + 28), 12, !sfx_on);
  return y - top;
}

double panel_controls(Ctx& ctx, const PanelView& app, double top) {
  const Body body = [](Ctx& c, double y0) {
    const double left = core::CENTRE_X - CONTROLS_W / 2.0 + 24, right = core::CENTRE_X + CONTROLS_W / 2.0 - 24;
    _title(c, y0, "CONTROLES");
    double y = y0 + 24 + 12;
    // PAD_CONTROLS is read with the index of CONTROL_ROWS, so the two tables must keep the same
    // length and order.
    for (std::size_t i = 0; i < CONTROL_ROWS.size(); ++i) {
      c.text(CONTROL_ROWS[i].keys, VT, 24, GOLD, left, y, 26.4);
      if (!PAD_CONTROLS[i].empty()) c.text(PAD_CONTROLS[i], VT, 24, CYAN, left + PAD_COLUMN, y, 26.4);
      c.text(CONTROL_ROWS[i].action, VT, 24, JADE_B, right, y, 26.4, Align::right);
      y += 26.4 + (i + 1 < CONTROL_ROWS.size() ? 4 : 0);
    }
    y += 12;
    c.text("TABLA DE PUNTOS", VT, 24, JADE_B, core::CENTRE_X, y, 24, Align::centre);
    y += 34;
    // Two equal columns with 24 px between them: the inner width is 600 - 48 = 552, so each takes
    // (552 - 24) / 2 = 264.
    const double cw = (right - left - 24) / 2;
    for (std::size_t i = 0; i < PTS_ROWS.size(); ++i) {
      const PtsRow& row = PTS_ROWS[i];
      // Filled downwards, five to a column: entry 7 falls in column 1, row 2, 84 px below the
      // first row. An eleventh entry would start a third column outside the card.
      const double cx = left + static_cast<double>(i / 5) * (cw + 24);
      const double ry = y + static_cast<double>(i % 5) * 42;
      if (c.drawing() && c.media.sprites) {
        if (const auto native = c.media.sprites->native_size(row.sprite)) {
          // A longest side of 80 gives a = 20 and 54 / 20 = 2.7, so k is 2; a side of 240 gives a
          // = 60 and k is held at 1. Sides under 4 give a = 0, which the test keeps out of the
          // division.
          const int a = std::max(native->w, native->h) / 4;
          // Truncated: small art grows up to 3x, large art stays at 1x.
          const int k = std::max(1, std::min(3, a > 0 ? static_cast<int>(54.0 / a) : 3));
          if (SDL_Surface* img = c.media.sprites->scaled(row.sprite, k))
            c.image(img, cx + 28 - img->w / 2.0, ry + 19 - img->h / 2.0);
        }
      }
      c.text(row.label, VT, 22, row.colour, cx + 64, ry, 38);
      c.text(row.points, PS2P, 12, row.colour, cx + cw, ry, 38, Align::right);
    }
    // Five rows of 42 less the 4 px gap under the last one, then 12 of space. The left column sets
    // the height, as the right one is shorter.
    y += 5 * 42 - 4 + 12;
    c.btn({"back", Action::go_menu}, "VOLVER", core::CENTRE_X, y, CONTROLS_W - 48, "main");
    return y + BTN_H - y0;
  };
  return _card_panel(ctx, app, top, body, CONTROLS_W, 24);
}

// A status other than the three tested, an empty one included, reads as a table with no records
// yet. The scores panel asks only when it has no rows, so rows at hand are shown even when
// offline.
std::string board_empty_text(const PanelView& app) {
  const std::string& status = app.leaderboard_status;
  if (status == "loading") return "CARGANDO...";
  if (status == "offline" || status == "error") return "SIN CONEXION";
  return "SIN RECORDS REGISTRADOS AUN";
}

double panel_scores(Ctx& ctx, const PanelView& app, double top) {
  const std::vector<BoardRow>& rows = app.board_rows;
  const std::string& note = app.board_note;
  // The body holds app, rows and note by reference, so it must not outlive this call.
  const Body body = [&](Ctx& c, double y0) {
    const double left = core::CENTRE_X - 240 + 24;
    _title(c, y0, "HIGH SCORES");
    double y = y0 + 24 + 16;
    if (!note.empty()) {
      c.text(note, VT, 20, MUTED, core::CENTRE_X, y, 24, Align::centre);
      y += 24 + 16;
    }
    c.text("#", VT, 20, DANGER, left + 12, y, 20);
    c.text("PILOTO", VT, 20, DANGER, left + 52, y, 20);
    c.text("SCORE", VT, 20, DANGER, left + 167.1, y, 20);
    c.text("MODO", VT, 20, DANGER, left + 328.1, y, 20);
    y += 20 + 16;
    if (rows.empty()) {
      // The frame is two filled boxes, the inner one inset by 4 px on each side; the table with
      // rows is built the same way.
      c.rect(LINE, left, y, 432, 94);
      c.rect(CARD, left + 4, y + 4, 424, 86);
      c.text(board_empty_text(app), VT, 22, JADE_B, core::CENTRE_X, y + 36, 22, Align::centre);
      y += 94;
    } else {
      // Three rows make a box of 36 * 3 + 8 = 116 px, the 8 being the border above and below.
      const double n = static_cast<double>(rows.size());
      c.rect(LINE, left, y, 432, 36 * n + 8);
      c.rect(CARD, left + 4, y + 4, 424, 36 * n);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const double ry = y + 4 + 36.0 * static_cast<double>(i);
        if (i % 2 == 0) c.rect(DARK, left + 4, ry, 424, 36);
        const Rgb ink = i == 0 ? GOLD : i == 1 ? CYAN : JADE_B;
        c.text(std::to_string(i + 1), PS2P, 16, ink, left + 12, ry + 6, 24);
        c.text(rows[i].name, VT, 24, ink, left + 58.4, ry + 6, 24);
        c.text(_six_digits(rows[i].score), PS2P, 16, ink, left + 171.6, ry + 6, 24);
        // The mode is cut to a prefix of 4, as only about 52 px remain before the VER button at
        // left + 382.
        c.text(platform::utf8_prefix(rows[i].difficulty, 4), VT, 24, ink, left + 329.9, ry + 6, 24);
        if (rows[i].verified) c.text(VERIFIED_MARK, VT, 24, ink, left + 128, ry + 6, 24);
        // The button carries the row's index, so it refers to the order of board_rows in this run.
        // With scores_focus empty the comparison is false for every row and none is highlighted.
        if (!rows[i].replay.empty())
          c.mini({"ver_" + std::to_string(i), Action::watch_replay, static_cast<int>(i)}, "VER", left + 382, ry + 4, 42,
                 28, app.scores_focus == static_cast<int>(i));
      }
      y += 36 * n + 8;
      // The legend and its 28 px appear only when at least one row bears the mark, so the card's
      // height depends on the rows' contents.
      if (std::any_of(rows.begin(), rows.end(), [](const BoardRow& r) { return r.verified; })) {
        y += 8;
        c.text(std::string(VERIFIED_MARK) + " PROBADO CON SU REPETICION", VT, 20, MUTED, core::CENTRE_X, y, 20,
               Align::centre);
        y += 20;
      }
    }
    if (!app.scores_error.empty()) {
      y += 12;
      c.text(app.scores_error, VT, 22, DANGER, core::CENTRE_X, y, 24, Align::centre);
      y += 24;
    }
    y += 16;
    c.btn({"back", Action::go_menu}, "VOLVER", core::CENTRE_X, y, 432, "main");
    return y + BTN_H - y0;
  };
  return _card_panel(ctx, app, top, body);
}

namespace {

// One loudness row across the card: its name, "<", ten steps, ">". The steps
// up to the default are the files' own loudness, those past it the boost,
// in gold. The row the keys step is marked with a dark band.
void _level_row(Ctx& c, double y, std::string_view label, std::string_view id, Action step, int level, bool selected) {
  // The bar is laid out from the right edge inwards: with ten steps it is 10 * 14 + 9 * 4 = 176 px
  // wide, and starts 176 + 12 + 48 = 236 px before right.
  constexpr int STEPS = core::SOUND_LEVEL_MAX, STEP_W = 14, STEP_GAP = 4;
  const double left = core::CENTRE_X - 216, right = core::CENTRE_X + 216;
  const double bar = right - 48 - 12 - (STEPS * STEP_W + (STEPS - 1) * STEP_GAP);
  if (selected) c.rect(DARK, left, y, right - left, CHIP_H);
  // Level 0 is muted even in the selected row, where the dark band alone shows the selection.
  c.text(label, VT, 24, level > 0 ? (selected ? GOLD : JADE_B) : MUTED, left + 12, y, CHIP_H);
  c.chip_sq({std::string(id) + "_down", step, -1}, "<", bar - 12 - 48, y);
  for (int i = 0; i < STEPS; ++i) {
    // Step i is lit while i < level: level 3 lights steps 0 to 2, level 0 none.
    const Rgb ink = i >= level ? LINE : i < core::SOUND_LEVEL_DEFAULT ? JADE_B : GOLD;
    c.rect(ink, bar + (STEP_W + STEP_GAP) * i, y + 12, STEP_W, 20);
  }
  c.chip_sq({std::string(id) + "_up", step, 1}, ">", right - 48, y);
}

}  // namespace

double panel_settings(Ctx& ctx, const PanelView& app, double top) {
  const Body body = [&](Ctx& c, double y0) {
    _title(c, y0, "AJUSTES");
    double y = y0 + 24 + 16;
    // Without audio the music button says NO though the setting may be on. The level rows below
    // still show their stored values.
    const bool music = app.settings.music && app.audio_available, reduced = app.settings.reduce_fx;
    // The off look marks what is unusual: music off, reduced effects on.
    c.btn({"set_music", Action::toggle_music}, std::string("MUSICA: ") + (music ? "SI" : "NO"), core::CENTRE_X, y, 432,
          "normal", !music);
    y += BTN_H + 16;
    // With kbd false neither row gets the band, whatever settings_idx holds.
    const bool keys = app.kbd;
    _level_row(c, y, "MUSICA", "set_music_vol", Action::step_music_level, app.settings.music_level,
               keys && app.settings_idx == 0);
    y += CHIP_H + 12;
    _level_row(c, y, "EFECTOS", "set_sfx_vol", Action::step_effects_level, app.settings.effects_level,
               keys && app.settings_idx == 1);
    y += CHIP_H + 16;
    c.btn({"set_fx", Action::toggle_fx}, std::string("EFECTOS REDUCIDOS: ") + (reduced ? "SI" : "NO"), core::CENTRE_X,
          y, 432, "normal", reduced);
    y += BTN_H + 16;
    c.btn({"set_reset", Action::reset_settings}, "RESTABLECER", core::CENTRE_X, y, 432, "danger");
    y += BTN_H + 16;
    c.btn({"back", Action::go_menu}, "VOLVER", core::CENTRE_X, y, 432, "main");
    return y + BTN_H - y0;
  };
  return _card_panel(ctx, app, top, body);
}

double panel_pause(Ctx& ctx, const PanelView& app, double top) {
  const Body body = [](Ctx& c, double y0) {
    _title(c, y0, "JUEGO EN PAUSA");
    double y = y0 + 24 + 16;
    c.btn({"resume", Action::resume}, "CONTINUAR", core::CENTRE_X, y, 432, "main");
    y += BTN_H + 16;
    // Leaving a paused game sends go_menu, the action behind VOLVER in the other menu panels too,
    // so a change to that action affects both uses.
    c.btn({"quit", Action::go_menu}, "SALIR AL MENU", core::CENTRE_X, y, 432, "danger");
    return y + BTN_H - y0;
  };
  return _card_panel(ctx, app, top, body);
}

}  // namespace vextaris::screens
