#pragma once
// One function per menu panel: (context, application, top) -> the height
// used below top. Each draws or only measures, as its context says, and
// registers its widgets.
#include <array>
#include <string>
#include <string_view>

#include "core/geometry.hpp"
#include "screens/kit.hpp"

namespace vextaris::screens {

using Panel = double (*)(Ctx&, const PanelView&, double top);

struct PanelEntry {
  std::string_view state;
  Panel panel;
};

// The title menu's buttons, top to bottom: the keys walk them in this order.
struct TitleButton {
  std::string_view id, label, style;
  Action action;
};
inline constexpr std::array<TitleButton, 4> TITLE_BUTTONS{{
    {"play", "INICIO", "main", Action::start_game},
    {"controls", "CONTROLES", "normal", Action::open_controls},
    {"scores", "SCORES", "normal", Action::open_scores},
    {"settings", "AJUSTES", "normal", Action::open_settings},
}};

// Title menu, controls, scores, settings, pause.
double panel_start(Ctx& ctx, const PanelView& app, double top);
double panel_controls(Ctx& ctx, const PanelView& app, double top);
double panel_scores(Ctx& ctx, const PanelView& app, double top);
double panel_settings(Ctx& ctx, const PanelView& app, double top);
double panel_pause(Ctx& ctx, const PanelView& app, double top);
// Story page, upgrade choice, ship choice.
double panel_story(Ctx& ctx, const PanelView& app, double top);
double panel_upgrade(Ctx& ctx, const PanelView& app, double top);
double panel_ships(Ctx& ctx, const PanelView& app, double top);
// Game over.
double panel_over(Ctx& ctx, const PanelView& app, double top);
// The viewer of a recording: its badge, speed and hints over the field, and
// its end.
double panel_replay(Ctx& ctx, const PanelView& app, double top);

// Application state name -> its panel, for tools and tests that name a
// state; PLAYING has none. The application's screens name their panel
// themselves.
inline constexpr std::array<PanelEntry, 10> PANELS{{
    {"START", panel_start},
    {"CONTROLES", panel_controls},
    {"SCORES", panel_scores},
    {"SETTINGS", panel_settings},
    {"PAUSED", panel_pause},
    {"STORY", panel_story},
    {"UPGRADE", panel_upgrade},
    {"SHIPS", panel_ships},
    {"GAME_OVER", panel_over},
    {"REPLAY", panel_replay},
}};

// The panel of a state name; null for none.
Panel panel_of(std::string_view state);

// The points table of the controls panel.
struct PtsRow {
  std::string_view sprite, label, points;
  Rgb colour;
};
inline constexpr std::array<PtsRow, 9> PTS_ROWS{{
    {"boss_quetzalcoatl", "JEFE", "1000", DANGER},
    {"commander", "COMANDANTE", "150", GOLD},
    {"striker", "CAZA", "80", CYAN},
    {"swarmer", "ENJAMBRE", "50", JADE_B},
    {"jaguar", "JAGUAR", "80", GOLD_DEEP},
    {"calavera", "CALAVERA", "50", BONE},
    {"espejo", "ESPEJO", "120", PINK},
    {"solar", "DRON SOLAR", "100", GOLD_DEEP},
    {"core", "ITEMS", "25", WHITE},
}};

struct ControlRow {
  std::string_view keys, action;
};
inline constexpr std::array<ControlRow, 5> CONTROL_ROWS{{
    {"WASD / FLECHAS", "MOVER NAVE"},
    {"ESPACIO / Z", "DISPARO"},
    {"CLIC SOSTENIDO", "MOVER + DISPARAR"},
    {"[X]", "PULSO EMP"},
    {"[P] / [ESC]", "PAUSAR"},
}};

// The same actions on a game controller, in a column of their own beside
// the keys ("" where a pad has none).
inline constexpr std::array<std::string_view, 5> PAD_CONTROLS{
    "STICK / CRUCETA", "A / GATILLO", "", "X", "START",
};
// Where that column starts, from the card's inner left edge.
inline constexpr double PAD_COLUMN = 178;

// The game-over form's line for a pad, under the initials box.
inline constexpr std::string_view PAD_INITIALS_HINT = "CRUCETA: LETRAS  A: GUARDAR  B: SALIR";

inline constexpr int CONTROLS_W = 600;

// The message of an empty score table, by the leaderboard's status.
std::string board_empty_text(const PanelView& app);

// The upgrade and ship pickers' row of three cards under a 780 px card.
inline constexpr int UP_W = 780;
inline constexpr int UP_GAP = 10;
inline constexpr int UP_CARD_H = 190;
inline constexpr int SHIP_CARD_H = 212;
constexpr int _up_card_w() { return (UP_W - 2 * UP_GAP) / 3; }
constexpr double _card_x(int i) { return core::CENTRE_X - UP_W / 2.0 + i * (_up_card_w() + UP_GAP); }

// The ship's display name; an id the ship table lacks is shown as it is.
std::string _ship_name(std::string_view id);

void _draw_initials(Ctx& ctx, const PanelView& app, double cx, double y);
double _unlock_box(Ctx& ctx, const PanelView& app, double cx, double y, double w);

}  // namespace vextaris::screens
