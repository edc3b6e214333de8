/*
 * Builds ready-made PanelView values, one builder per screen state, with fixed texts and numbers,
 * so a panel gets the same input each time. upgrade_view and over_view store the raw Game pointer
 * they are given, so the caller must keep the unique_ptr from upgrade_game or over_game alive
 * while the view is in use.
 */
#pragma once
// Application views of each panel as the game shows them.
#include <memory>
#include <string>
#include <vector>

#include "core/game.hpp"
#include "core/story_data.hpp"
#include "screens/panel_view.hpp"

namespace vextaris::screens {

inline PanelView title_view(bool fullscreen = false) {
  PanelView v;
  v.state = "START";
  v.fullscreen = fullscreen;
  v.selected_ship = "quetzal";
  v.unlocked_ships = {"quetzal"};
  v.high_score = 12450;
  return v;
}

// Names repeat after 8 rows and modes after 3. Scores drop 9000 a row from 98000: the eleventh row
// holds 8000, and a twelfth would be negative.
inline PanelView scores_view(int rows) {
  PanelView v;
  v.state = "SCORES";
  const char* names[] = {"ANA", "LUZ", "KIN", "OME", "TZI", "XOC", "IXT", "NEZ"};
  const char* modes[] = {"HARDCORE", "NORMAL", "CASUAL"};
  for (int i = 0; i < rows; ++i) v.board_rows.push_back({names[i % 8], 98000.0 - 9000 * i, modes[i % 3], ""});
  return v;
}

// chars is stored as given, with no check against the length of the INTRO lines.
inline PanelView story_view(double chars) {
  PanelView v;
  v.state = "STORY";
  v.story_title = "VEXTARIS KORVANE";
  v.story_lines.assign(core::INTRO.begin(), core::INTRO.end());
  v.story_chars = chars;
  v.story_hint = "PULSA UNA TECLA";
  return v;
}

// A game waiting on the upgrade screen with these options.
inline std::unique_ptr<core::Game> upgrade_game(std::vector<core::UpgradeId> options) {
  auto g = std::make_unique<core::Game>();
  g->upgrade_options = std::move(options);
  return g;
}

// The texts are fixed and do not follow g; up_chars stops at 20, short of the first line's 26
// characters.
inline PanelView upgrade_view(const core::Game* g) {
  PanelView v;
  v.state = "UPGRADE";
  v.game = g;
  v.up_title = "SECTOR 1 COMPLETO";
  v.up_lines = {"TLALOC REINICIA SUS NUBES.", "LA LLUVIA VUELVE A CAER LIMPIA.", "SIGUE EL RUMBO: MICTLAN."};
  v.up_chars = 20;
  return v;
}

// max_sector reaches only the progress; the unlocked ships stay these two whatever it is.
inline PanelView ships_view(int max_sector) {
  PanelView v;
  v.state = "SHIPS";
  v.progress.max_sector = max_sector;
  v.unlocked_ships = {"quetzal", "colibri"};
  v.selected_ship = "colibri";
  return v;
}

// A finished run with a score.
inline std::unique_ptr<core::Game> over_game(long long score = 18450) {
  auto g = std::make_unique<core::Game>();
  g->score = score;
  g->sector = 2;
  g->wave = 5;
  g->best_combo = 12;
  g->over = true;
  return g;
}

// The first game over: closing line, a two-line hint and the initials form.
inline PanelView over_view(const core::Game* g) {
  PanelView v;
  v.state = "GAME_OVER";
  v.game = g;
  v.progress.max_sector = 1;
  v.over_line = "EL SOL AÚN NECESITA PILOTO.";
  v.over_hint = "CONSEJO: TRAS CADA JEFE ELIGES UNA MEJORA. EL ESCUDO AGUANTA UN GOLPE MÁS DE LO QUE CREES.";
  v.initials = "AB";
  v.initials_focus = true;
  return v;
}

}  // namespace vextaris::screens
