// The story page, the upgrade choice and the ship choice.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game.hpp"
#include "core/rules.hpp"
#include "core/story_data.hpp"
#include "fx/banner.hpp"
#include "fx/names.hpp"
#include "render/sprites.hpp"
#include "screens/panels.hpp"

namespace vextaris::screens {

namespace {

// The division in _up_card_w is between integers: (780 - 20) / 3 = 253, which leaves 217 px for
// the text, 18 on each side.
constexpr double WRAP_W = _up_card_w() - 36;  // the text column of a picker card

// Wrapped, centred on c from ty, 22 px a line; returns ty below the last.
double _paragraph(Ctx& ctx, std::string_view text, double c, double ty) {
  // Without fonts nothing can be wrapped, and ty comes back unchanged, so what follows takes the
  // paragraph's place.
  if (!ctx.media.fonts) return ty;
  for (const std::string& line : wrap_text(*ctx.media.fonts, text, VT, 22, WRAP_W)) {
    ctx.text(line, VT, 22, MUTED, c, ty, 22, Align::centre);
    ty += 22;
  }
  return ty;
}

// Null when there are no sprites or no name. _centred skips a null image, so the two can be nested
// without a check between them.
SDL_Surface* _sprite(Ctx& ctx, std::string_view name, double k, std::string_view mode = {}) {
  return ctx.media.sprites && !name.empty() ? ctx.media.sprites->scaled(name, k, mode) : nullptr;
}

// Centred on c with its top at y.
void _centred(Ctx& ctx, SDL_Surface* img, double c, double y) {
  if (img) ctx.image(img, c - img->w / 2.0, y);
}

}  // namespace

double panel_story(Ctx& ctx, const PanelView& app, double top) {
  const Body body = [&](Ctx& c, double y0) {
    _title(c, y0, app.story_title);
    double y = y0 + 24 + 16;
    // The block's returned height is dropped on purpose of layout: the fixed step below keeps the
    // hint and the card's edge still while the text is typed.
    _typed_block(c, app.story_lines, app.story_chars, 28, TEXT, core::CENTRE_X, y, 30.8, 6, app.anim_tick, 10, 20);
    y += 196 + 16;  // room for five lines, however many there are
    // The hint waits for the last character, then blinks: shown in ticks 0 to 29, hidden in 30 to
    // 59. Its 20 px are in the returned height either way.
    const bool complete = app.story_chars >= static_cast<double>(fx::count_chars(app.story_lines));
    if (complete && _floor_div(app.anim_tick, 30) % 2 == 0)
      c.text(app.story_hint, VT, 20, DIM, core::CENTRE_X, y, 20, Align::centre);
    return y + 20 - y0;
  };
  return _card_panel(ctx, app, top, body);
}

double panel_upgrade(Ctx& ctx, const PanelView& app, double top) {
  // The cards need the game's options and upgrade levels, so without a game the panel is empty and
  // takes no height.
  if (!app.game) return 0;
  const core::Game& game = *app.game;
  double y = top;
  const Body text_card = [&](Ctx& c, double y0) {
    _title(c, y0, app.up_title);
    const double block = _typed_block(c, app.up_lines, app.up_chars, 26, TEXT, core::CENTRE_X, y0 + 24 + 16, 28.6, 6,
                                      app.anim_tick, 10, 18);
    // A short text still gets 117 px, so a block of 90 returns 157 and one of 150 returns 190.
    // Only text taller than that pushes the cards down.
    return 24 + 16 + std::max(117.0, block);
  };
  const double h = _card_panel(ctx, app, y, text_card, UP_W);
  // Makes the whole text card one widget that ends the typing. It needs h, so it can only be added
  // once the card has been laid out.
  ctx.add({"up_lines", Action::finish_typing}, core::CENTRE_X - UP_W / 2.0, y, UP_W, h, "lines");
  y += h + 14;
  ctx.text("ELIGE UNA MEJORA", VT, 24, JADE_B, core::CENTRE_X, y, 24, Align::centre);
  y += 38;

  // _card_x has room for three cards, so further options are not offered.
  const std::size_t count = std::min<std::size_t>(game.upgrade_options.size(), 3);
  for (std::size_t n = 0; n < count; ++n) {
    const int i = static_cast<int>(n);
    const core::UpgradeId u = game.upgrade_options[n];
    const core::UpgradeText* info = core::upgrade_text(core::name(u));
    const std::string name = info ? std::string(info->name) : std::string(core::name(u));
    const int level = game.player.upgrade(u);
    const double x = _card_x(i);
    // Place the card before the drawing() test, since layout and hits need its widget as well. The
    // dy it returns shifts the card's contents with it and must be added to each y inside.
    const int dy = ctx.sel_card({"up_" + std::to_string(i), Action::pick_upgrade, i}, x, y, _up_card_w(), UP_CARD_H,
                                app.kbd && app.up_idx == i);
    if (!ctx.drawing()) continue;
    const double c = x + _up_card_w() / 2.0;
    _centred(ctx, _sprite(ctx, fx::upgrade_icon(u), 4), c, y + dy + 16);
    double ty = y + dy + 66;
    ctx.text(name, PS2P, 16, GOLD, c, ty, 20.8, Align::centre, GOLD_SH, 2);
    ty += 26.8;
    ty = _paragraph(ctx, info ? info->desc : "", c, ty);
    // The line shows the level the pick would lead to: an upgrade held at level 1 reads NIVEL 2.
    // One not held yet has no line.
    if (level > 0) {
      ty += 6;
      ctx.text("NIVEL " + std::to_string(level + 1), VT, 22, JADE_B, c, ty, 22, Align::centre);
    }
    ctx.text("[" + std::to_string(i + 1) + "]", PS2P, 8, DIM, x + _up_card_w() - 10, y + dy + 10, 8, Align::right);
  }
  return y + UP_CARD_H - top;
}

double panel_ships(Ctx& ctx, const PanelView& app, double top) {
  double y = top;
  const Body heading = [&](Ctx& c, double y0) {
    _title(c, y0, "ELIGE TU NAVE");
    double by = y0 + 24;
    // A best sector of 0 leaves the line out; otherwise the heading grows by 42.4 px and the cards
    // move down with it.
    if (app.progress.max_sector != 0) {
      by += 16;
      c.text("MEJOR SECTOR " + std::to_string(app.progress.max_sector), VT, 22, MUTED, core::CENTRE_X, by, 26.4,
             Align::centre);
      by += 26.4;
    }
    return by - y0;
  };
  y += _card_panel(ctx, app, y, heading, UP_W) + 14;

  // The row fits three ids. A fourth card would start 399 px right of the centre, past the row's
  // edge at 390.
  for (std::size_t n = 0; n < core::SHIP_IDS.size(); ++n) {
    const int i = static_cast<int>(n);
    const std::string_view s = core::SHIP_IDS[n];
    const bool unlocked =
        std::find(app.unlocked_ships.begin(), app.unlocked_ships.end(), s) != app.unlocked_ships.end();
    const bool current = s == app.selected_ship;
    const double x = _card_x(i);
    const int dy = ctx.sel_card({"ship_" + std::string(s), Action::choose_ship, i}, x, y, _up_card_w(), SHIP_CARD_H,
                                app.kbd && app.ship_sel == i, current, !unlocked);
    if (!ctx.drawing()) continue;
    const core::ShipText* info = core::ship_text(s);
    const double c = x + _up_card_w() / 2.0;
    // A locked ship keeps its picture, in the gray mode, and below it the unlock hint takes the
    // place of the description.
    _centred(ctx, _sprite(ctx, fx::ship_sprite_key(s), 4, unlocked ? "" : "gray"), c, y + dy + 16);
    double ty = y + dy + 94;
    const std::string name = _ship_name(s);
    if (unlocked)
      ctx.text(name, PS2P, 16, GOLD, c, ty, 20.8, Align::centre, GOLD_SH, 2);
    else
      ctx.text(name, PS2P, 16, DIM, c, ty, 20.8, Align::centre);
    ty += 26.8;
    if (unlocked) {
      ty = _paragraph(ctx, info ? info->desc : "", c, ty);
      if (current) {
        ty += 6;
        ctx.text("EN USO", VT, 22, JADE_B, c, ty, 22, Align::centre);
      }
    } else {
      // Lock and word are centred as one group, with 20 px kept for the lock: a word 80 px wide
      // puts the lock at c - 50 and the text at c - 30.
      const double w = ctx.measure("BLOQUEADA", VT, 22);
      const double lx = c - (20 + w) / 2;
      _draw_lock(ctx, lx, ty + 3);
      ctx.text("BLOQUEADA", VT, 22, DANGER, lx + 20, ty, 22);
      ty += 24;
      _paragraph(ctx, info ? info->unlock_hint : "", c, ty);
    }
  }
  y += SHIP_CARD_H + 14;
  ctx.btn({"back", Action::go_menu}, "VOLVER", core::CENTRE_X, y, 432, "main");
  y += BTN_H;
  return y - top;
}

}  // namespace vextaris::screens
