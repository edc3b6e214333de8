// The viewer of a recording: over the field, a badge saying it is one, its
// speed, pause and way out; at its end, the final score.
#include <string>

#include "fx/banner.hpp"
#include "screens/panels.hpp"

namespace vextaris::screens {

namespace {

// The strip under the ship's lowest reach, inside the pillars: the field
// above it stays uncovered.
constexpr double STRIP_H = 24;
constexpr double STRIP_Y = core::LOGICAL_H - STRIP_H - 4;
constexpr double STRIP_LEFT = core::PILLAR + 8;
constexpr double STRIP_RIGHT = core::LOGICAL_W - core::PILLAR - 8;
constexpr double MINI_W = 72;
constexpr double MINI_GAP = 6;

constexpr std::string_view BADGE = "REPETICION";
constexpr std::string_view KEY_HINTS = "P PAUSA - FLECHAS VELOCIDAD - ESC SALIR";
constexpr std::string_view PAD_HINTS = "A PAUSA - CRUCETA VELOCIDAD - B SALIR";

// A text on a dark plate with a thin border, so that it reads over any sector.
double _tag(Ctx& c, std::string_view s, std::string_view family, double size, Rgb ink, Rgb border, double x, double y,
            double h) {
  const double w = c.measure(s, family, size) + 16;
  if (c.drawing()) notched_box(c.surface, x, y, w, h, 2, border, DARK);
  c.text(s, family, size, ink, x + 8, y, h);
  return w;
}

void _strip(Ctx& c, const PanelView& app) {
  _tag(c, BADGE, PS2P, 10, GOLD, GOLD, STRIP_LEFT, STRIP_Y, STRIP_H);
  const std::string_view hints = app.pad ? PAD_HINTS : KEY_HINTS;
  const double hint_w = c.measure(hints, VT, 20) + 16;
  _tag(c, hints, VT, 20, MUTED, LINE, core::CENTRE_X - hint_w / 2, STRIP_Y, STRIP_H);
  double x = STRIP_RIGHT - MINI_W;
  c.mini({"replay_exit", Action::replay_exit}, "SALIR", x, STRIP_Y, MINI_W, STRIP_H);
  x -= MINI_W + MINI_GAP;
  c.mini({"replay_pause", Action::replay_pause}, app.replay_paused ? "SEGUIR" : "PAUSA", x, STRIP_Y, MINI_W, STRIP_H,
         app.replay_paused);
  x -= MINI_W + MINI_GAP;
  c.mini({"replay_speed", Action::replay_speed}, std::to_string(app.replay_speed) + "X", x, STRIP_Y, MINI_W, STRIP_H,
         app.replay_speed > 1);
  if (app.replay_paused) {
    const double w = c.measure("PAUSA", PS2P, 16) + 32;
    _tag(c, "PAUSA", PS2P, 16, GOLD, GOLD, core::CENTRE_X - w / 2, core::CENTRE_Y - 20, 40);
  }
}

}  // namespace

double panel_replay(Ctx& ctx, const PanelView& app, double top) {
  if (!app.replay_done) {
    _strip(ctx, app);
    return 0;
  }
  const Body body = [&app](Ctx& c, double y0) {
    _title(c, y0, "FIN DE LA REPETICION");
    double y = y0 + 24 + 16;
    const double label_w = c.measure("SCORE ", VT, 28);
    const double digits_w = c.measure(_six_digits(static_cast<double>(app.replay_score)), PS2P, 16);
    const double x = core::CENTRE_X - (label_w + digits_w) / 2;
    c.text("SCORE", VT, 28, MUTED, x, y, 28);
    c.text(_six_digits(static_cast<double>(app.replay_score)), PS2P, 16, GOLD, x + label_w, y, 28, Align::left,
           GOLD_SH);
    y += 28 + 12;
    c.text(app.pad ? fx::PAD_HINT : fx::KEY_HINT, VT, 22, JADE_B, core::CENTRE_X, y, 24, Align::centre);
    y += 24 + 16;
    c.btn({"replay_back", Action::replay_exit}, "VOLVER", core::CENTRE_X, y, 432, "main");
    return y + BTN_H - y0;
  };
  return _card_panel(ctx, app, top, body);
}

}  // namespace vextaris::screens
