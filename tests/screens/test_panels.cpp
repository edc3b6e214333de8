/*
 * Lays out and draws the menu panels and compares them with literal numbers: measured heights,
 * registered widgets with their rectangles and actions, and painted pixels. A test takes a
 * ready-made view, changes the fields in question, then calls draw for pixels and widgets or
 * screens.layout for widgets alone. The two lists must agree, because the hit test works on the
 * layout. Pixel checks mostly start from a widget's rectangle, and text is checked by counting its
 * colour inside a box. Each draw wipes the shared canvas, so pixels needed for a later comparison
 * are copied out first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "fixture.hpp"
#include "views.hpp"

namespace vextaris::screens {
namespace {

using Ids = std::vector<std::string>;

// Owns the games behind the views and lists the layouts that the first two tests walk through.
// Since gtest builds a new fixture for each test, a test may change these games without touching
// the others.
class Panels : public PanelTest {
 protected:
  // Whether the canvas and ref hold colour c at the same pixels of the box.
  bool same(const Canvas& ref, Rgb c, int x0, int y0, int x1, int y1) const {
    // Counts disagreements in both directions, colour missing and colour extra. Requiring seen > 0
    // keeps a box without the colour in ref from passing as equal.
    int differ = 0, seen = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        differ += (canvas.at(x, y) == hex(c)) != (ref.at(x, y) == hex(c));
        seen += ref.at(x, y) == hex(c);
      }
    return differ == 0 && seen > 0;
  }

  // Members rather than locals, because the views get raw pointers to these games and the games
  // have to outlive them.
  std::unique_ptr<core::Game> up1 = upgrade_game({core::UpgradeId::spread});
  std::unique_ptr<core::Game> up3 =
      upgrade_game({core::UpgradeId::spread, core::UpgradeId::pierce, core::UpgradeId::emp_plus});
  std::unique_ptr<core::Game> over = over_game();
  std::unique_ptr<core::Game> over0 = over_game(0);

  // With the score saved, the initials box and its save button are gone, and the panel has room
  // for the normal layout.
  PanelView saved() {
    PanelView v = over_view(over.get());
    v.score_saved = true;
    return v;
  }
  PanelView over_zero() {
    PanelView v = over_view(over0.get());
    return v;
  }

  // A negative height or top leaves that check out. The widget ids are compared in each case, in
  // the order of registration, which also decides who wins a hit where two overlap.
  struct Case {
    const char* name;
    PanelView view;
    Panel panel;
    double height;
    int top;  // where the first widget or the card's top border is drawn
    Ids widgets;
  };
  // The tops follow from the heights: a panel is centred on y 356 and then rounded. 554 gives 356
  // - 277 = 79, 455 gives 128.5, drawn at 129, and 593.2 gives 59.4, drawn at 59. The title's
  // 601.2 would give 55.4 and is held at 56.
  std::vector<Case> cases() {
    PanelView kbd_title = title_view(true);
    kbd_title.kbd = true;
    return {
        {"title windowed",
         title_view(),
         panel_start,
         601.2,
         56,
         {"play", "controls", "scores", "settings", "diff_prev", "diff_next", "ship", "music", "fullscreen", "sfx"}},
        {"title fullscreen",
         kbd_title,
         panel_start,
         601.2,
         56,
         {"play", "controls", "scores", "settings", "diff_prev", "diff_next", "ship", "music", "sfx"}},
        {"controls", in("CONTROLES"), panel_controls, 554, 79, {"back"}},
        {"scores of 8", scores_view(8), panel_scores, 502, 105, {"back"}},
        {"scores empty", scores_view(0), panel_scores, 300, 206, {"back"}},
        {"settings",
         in("SETTINGS"),
         panel_settings,
         492,
         110,
         {"set_music", "set_music_vol_down", "set_music_vol_up", "set_sfx_vol_down", "set_sfx_vol_up", "set_fx",
          "set_reset", "back"}},
        {"pause", in("PAUSED"), panel_pause, 228, 242, {"resume", "quit"}},
        {"story", story_view(40), panel_story, 328, 192, {}},
        {"upgrade of 3", upgrade_view(up3.get()), panel_upgrade, 455, 129, {"up_lines", "up_0", "up_1", "up_2"}},
        {"upgrade of 1", upgrade_view(up1.get()), panel_upgrade, 455, 129, {"up_lines", "up_0"}},
        {"ships", ships_view(0), panel_ships, 378, 167, {"ship_quetzal", "ship_colibri", "ship_jaguar_ship", "back"}},
        {"ships with a best sector",
         ships_view(3),
         panel_ships,
         420.4,
         146,
         {"ship_quetzal", "ship_colibri", "ship_jaguar_ship", "back"}},
        // Normal would be 674.8 + 56: too tall, so compact, menu beside share.
        {"game over compact",
         over_view(over.get()),
         panel_over,
         578,
         67,
         {"initials", "save", "share", "over_menu", "retry"}},
        {"game over saved", saved(), panel_over, 593.2, 59, {"share", "retry", "over_menu"}},
        {"game over without score", over_zero(), panel_over, -1, -1, {"retry", "over_menu"}},
    };
  }
};

TEST_F(Panels, EachPanelMeasuresPlacesAndRegistersAsLaidOut) {
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    if (c.height >= 0) {
      EXPECT_NEAR(height(c.panel, c.view), c.height, 1e-9);
    }
    // This hover id belongs to no widget, so no border turns gold and the search for the jade top
    // border below finds it.
    const std::vector<Widget> drawn = draw(c.view, std::string("nothing"), std::nullopt);
    EXPECT_EQ(ids(drawn), c.widgets);
    // The hit-test pass runs the same code: the same widgets, nothing drawn.
    EXPECT_EQ(screens.layout(c.view), drawn);
    if (c.top < 0) continue;
    if (c.panel == panel_start) {
      EXPECT_EQ(find(drawn, "play").rect, (WidgetRect{304, 247, 352, 58}));  // 56 + 114 + 77.2
    } else if (c.panel == panel_upgrade) {
      EXPECT_EQ(find(drawn, "up_lines").rect, (WidgetRect{90, c.top, 780, 213}));
    } else {
      // The card's jade top border starts the panel.
      EXPECT_EQ(canvas.column(480, hex(JADE)).first, c.top);
    }
  }
}

// Every widget carries what it does from the moment it is registered; the
// ids only name it.
TEST_F(Panels, WidgetsAreRegisteredWithTheirActions) {
  // arg says which one or which way: -1 and 1 for a step down or up, the card or ship index for a
  // choice, and 0 where the action needs nothing more.
  struct Bound {
    Action action;
    int arg;
  };
  // One table serves all panels, so an id used by several of them, such as "back" or "retry", must
  // do the same thing in each.
  const std::map<std::string, Bound> want{
      {"play", {Action::start_game, 0}},
      {"controls", {Action::open_controls, 0}},
      {"scores", {Action::open_scores, 0}},
      {"settings", {Action::open_settings, 0}},
      {"diff_prev", {Action::step_difficulty, -1}},
      {"diff_next", {Action::step_difficulty, 1}},
      {"ship", {Action::open_ships, 0}},
      {"music", {Action::toggle_music, 0}},
      {"fullscreen", {Action::toggle_fullscreen, 0}},
      {"sfx", {Action::toggle_sfx, 0}},
      {"back", {Action::go_menu, 0}},
      {"set_music", {Action::toggle_music, 0}},
      {"set_music_vol_down", {Action::step_music_level, -1}},
      {"set_music_vol_up", {Action::step_music_level, 1}},
      {"set_sfx_vol_down", {Action::step_effects_level, -1}},
      {"set_sfx_vol_up", {Action::step_effects_level, 1}},
      {"set_fx", {Action::toggle_fx, 0}},
      {"set_reset", {Action::reset_settings, 0}},
      {"resume", {Action::resume, 0}},
      {"quit", {Action::go_menu, 0}},
      {"up_lines", {Action::finish_typing, 0}},
      {"up_0", {Action::pick_upgrade, 0}},
      {"up_1", {Action::pick_upgrade, 1}},
      {"up_2", {Action::pick_upgrade, 2}},
      {"ship_quetzal", {Action::choose_ship, 0}},
      {"ship_colibri", {Action::choose_ship, 1}},
      {"ship_jaguar_ship", {Action::choose_ship, 2}},
      {"initials", {Action::none, 0}},
      {"save", {Action::save_record, 0}},
      {"share", {Action::share_card, 0}},
      {"over_menu", {Action::go_menu, 0}},
      {"retry", {Action::start_game, 0}},
  };
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    for (const Widget& w : screens.layout(c.view)) {
      SCOPED_TRACE(w.id);
      const auto it = want.find(w.id);
      // ASSERT rather than EXPECT: a widget missing from the table would otherwise have the end
      // iterator dereferenced on the next line.
      ASSERT_NE(it, want.end());
      EXPECT_EQ(w.action, it->second.action);
      EXPECT_EQ(w.arg, it->second.arg);
    }
  }
  // The title's buttons are the list the keys walk.
  const std::vector<Widget> title = screens.layout(in("START"));
  // Compares by index, so the title has to register its buttons first and in list order; the chips
  // come after them.
  for (std::size_t i = 0; i < TITLE_BUTTONS.size(); ++i) EXPECT_EQ(title[i].id, TITLE_BUTTONS[i].id);
}

TEST_F(Panels, EveryStateDrawsWithEmptyFieldsAndNoGame) {
  for (const char* state : {"START", "CONTROLES", "SCORES", "SETTINGS", "PAUSED", "STORY", "UPGRADE", "SHIPS",
                            "GAME_OVER", "PLAYING", "NO_SUCH_STATE"}) {
    SCOPED_TRACE(state);
    const PanelView v = in(state);
    // Hover and press change only the look. layout takes neither, and its widgets must still equal
    // the drawn ones, here with "retry" held down in the states that have it.
    const std::vector<Widget> drawn = draw(v, "retry", "retry");
    EXPECT_EQ(screens.layout(v), drawn);
    const bool blank = std::string(state) == "PLAYING" || std::string(state) == "NO_SUCH_STATE" ||
                       std::string(state) == "UPGRADE";  // no game, no choice to draw
    // An untouched canvas is exactly 960 x 680 background pixels. The other states must paint
    // something even from an empty view.
    EXPECT_EQ(canvas.count(hex(BG)) == 960 * 680, blank);
  }
  // Even without a game the player is left with a way to play again and a way out.
  EXPECT_EQ(ids(screens.layout(in("GAME_OVER"))), (Ids{"retry", "over_menu"}));
}

TEST_F(Panels, HitTestsFollowTheLaidOutRectangles) {
  const PanelView v = in("PAUSED");
  // find returns a reference into the list, and the list is a temporary here, so the rectangle is
  // copied before the statement ends.
  const WidgetRect r = find(screens.layout(v), "resume").rect;
  struct Case {
    double x, y;
    const char* want;
  };
  // The left and top edges belong to the button, the right and bottom ones do not: x + w - 0.01
  // still hits, x + w misses.
  for (const Case& c : {Case{double(r.x), double(r.y), "resume"}, Case{r.x + r.w - 0.01, r.y + r.h - 0.01, "resume"},
                        Case{double(r.x + r.w), r.y + 1.0, ""}, Case{r.x + 1.0, double(r.y + r.h), ""}}) {
    const auto got = screens.hit(v, std::pair{c.x, c.y});
    EXPECT_EQ(got ? got->id : "", c.want) << c.x << "," << c.y;
  }
  // No pointer position, no widget.
  EXPECT_FALSE(screens.hit(v, std::nullopt));
  EXPECT_FALSE(Screens().hit(v, std::pair{480.0, 340.0}));  // without fonts nothing is laid out
}

TEST_F(Panels, TheTitleSelectsByKeyboardOnlyAndCentresItsChipRow) {
  for (bool kbd : {false, true}) {
    PanelView v = title_view();
    v.kbd = kbd;
    // Index 2 is the third button, "scores". With kbd off the index is still set but must leave no
    // mark.
    v.menu_idx = 2;
    const auto ws = draw(v);
    const WidgetRect scores = find(ws, "scores").rect;
    // A selected button is filled with the hover card colour.
    EXPECT_EQ(canvas.at(scores.x + 10, scores.y + 10) == hex(CARD_HI), kbd);
    // Nothing above the selected button may be lit, which catches a selection drawn one place off.
    EXPECT_EQ(canvas.count(hex(CARD_HI), 0, 0, 960, scores.y), 0);
  }
  for (bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen);
    const auto ws = screens.layout(title_view(fullscreen));
    const WidgetRect first = find(ws, "ship").rect;
    // In full screen the fullscreen chip is left out, so "music" closes the row and the rest has
    // to be centred anew.
    const WidgetRect last = find(ws, fullscreen ? "music" : "fullscreen").rect;
    // Rectangles hold whole pixels, so the centre may be off by one.
    EXPECT_NEAR((first.x + last.x + last.w) / 2.0, 480, 1);
    EXPECT_EQ(find(ws, "music").rect.x, first.x + first.w + 8);
  }
  for (bool muted : {false, true}) {
    PanelView v = title_view();
    v.audio_muted = muted;
    const WidgetRect sfx = find(screens.layout(v), "sfx").rect;
    // The chip hangs from its right edge, 16 px in from 960, so a change of its width moves only
    // the left side.
    EXPECT_EQ(sfx.x + sfx.w, 944);
    EXPECT_EQ(sfx.y, 12);
  }
}

TEST_F(Panels, TheTitlesTextsStandClearOfTheGameBehind) {
  // The attract game stands in as one colour behind the panel: none of it
  // shows between the letters of the title, the mode, the credit line or the
  // high score.
  const Uint32 behind = 0xff00ff;
  PanelView v = title_view();
  const std::vector<Widget> ws = screens.layout(v);
  // Clears and draws by hand because the fixture's draw would fill the background with BG, and the
  // marker colour has to lie behind the panel.
  canvas.clear(behind);
  screens.draw(canvas.s.get(), v);
  const WidgetRect prev = find(ws, "diff_prev").rect, next = find(ws, "diff_next").rect;
  const WidgetRect ship = find(ws, "ship").rect;
  struct Box {
    const char* what;
    int x0, y0, x1, y1;
  } boxes[] = {
      {"mode", prev.x + prev.w, prev.y, next.x, prev.y + prev.h},
      {"credit", 370, ship.y + ship.h + PANEL_GAP, 590, ship.y + ship.h + PANEL_GAP + 24},
      {"high score", 16, 12, 110, 54},
  };
  for (const Box& b : boxes) EXPECT_EQ(canvas.count(behind, b.x0, b.y0, b.x1, b.y1), 0) << b.what;
  // Without this, a panel that painted over the whole screen would pass the checks above.
  EXPECT_GT(canvas.count(behind, 0, 0, 960, 680), 960 * 680 / 2);  // the game still shows around them
}

TEST_F(Panels, WithoutSoundTheSwitchesShowAsOff) {
  // Sound and music switched on, but nothing can sound: drawn exactly as
  // muted with the music off.
  for (const char* state : {"START", "SETTINGS"}) {
    SCOPED_TRACE(state);
    PanelView silent = state == std::string("START") ? title_view() : in(state);
    silent.audio_available = false;
    // Built from the silent view, so the two differ only in the sound fields and any differing
    // pixel comes from those.
    PanelView off = silent;
    off.audio_available = true;
    off.audio_muted = true;
    off.settings.music = false;
    PanelView on = off;
    on.audio_muted = false;
    on.settings.music = true;
    const auto ws = draw(silent);
    // A copy, since the next draw reuses the canvas.
    const std::vector<Uint32> shown = canvas.pixels();
    // This comparison also does the drawing whose pixels the next line reads.
    EXPECT_EQ(draw(off), ws);
    EXPECT_TRUE(canvas.pixels() == shown);
    draw(on);
    // Shows that the on look differs at all; otherwise the equality above would prove nothing.
    EXPECT_FALSE(canvas.pixels() == shown);
  }
}

TEST_F(Panels, TheLogoBobsFourPixelsForHalfOfEverySeventyTwoTicks) {
  // Stops here when the sprite is missing, as the rows measured below would then belong to
  // something else.
  ASSERT_TRUE(screens._logo()) << "the logo sprite of the build";
  EXPECT_EQ(screens._logo(), screens._logo());  // prepared once
  // Finds the first row that is not background in a 104 px wide strip around the centre, x 428 to
  // 531. Only the top 200 rows are searched, and -1 means they are empty there.
  auto logo_top = [&](long long tick) {
    PanelView v = title_view();
    v.anim_tick = tick;
    draw(v);
    for (int y = 0; y < 200; ++y)
      for (int x = 428; x < 532; ++x)
        if (canvas.at(x, y) != hex(BG)) return y;
    return -1;
  };
  const int rest = logo_top(0);
  EXPECT_GE(rest, 56);
  // The ticks are the edges of both halves: 0 to 35 at rest, 36 to 71 raised by 4 px, and 72
  // starts over.
  EXPECT_EQ(logo_top(35), rest);
  EXPECT_EQ(logo_top(36), rest - 4);
  EXPECT_EQ(logo_top(71), rest - 4);
  EXPECT_EQ(logo_top(72), rest);
}

TEST_F(Panels, TheScoreTableBandsEvenRowsAndCutsTheMode) {
  PanelView one = scores_view(1);
  auto ws = draw(one);
  const int back_y = find(ws, "back").rect.y;
  // The frame (LINE) of one row is 44 high and ends 16 px above the button.
  const auto frame = canvas.column(264 + 1, hex(LINE));
  // One 36 px row between two 4 px borders makes 44.
  EXPECT_EQ(frame.second - frame.first + 1, 44);
  EXPECT_EQ(frame.second + 1 + 16, back_y);
  // The box leaves out the frame's borders, so the dark pixels counted are the band of row 0.
  EXPECT_GT(canvas.count(hex(DARK), 268, frame.first + 4, 692, frame.first + 40), 0);

  PanelView cut = scores_view(1), whole = scores_view(1);
  cut.board_rows[0].difficulty = "HARDCORE";
  whole.board_rows[0].difficulty = "HARD";
  draw(cut);
  // The first row is written in gold, so this mask holds its mode text. The longer name must leave
  // the same pixels as "HARD".
  const auto cut_pixels = canvas.mask(hex(GOLD));
  draw(whole);
  EXPECT_EQ(canvas.mask(hex(GOLD)), cut_pixels);

  // A proved row gets its tick between the name and the score, in the row's
  // ink, and the table a line saying what the tick means; a plain table
  // neither.
  PanelView plain = scores_view(3), proved = scores_view(3);
  // Row 1 is written in cyan and row 0 in gold, so the tick's colour tells which row it belongs
  // to.
  proved.board_rows[1].verified = true;
  struct Seen {
    int ticks_cyan, ticks_gold, muted_below, gap;
  };
  // Looks at x 392 to 420, between name and score, for the tick, and between the frame and the
  // back button for the muted note. The whole gap is kept too, to see how much room the note
  // takes.
  const auto look = [&](const PanelView& v) {
    const int back = find(draw(v), "back").rect.y;
    const auto rows = canvas.column(264 + 1, hex(LINE));
    return Seen{canvas.count(hex(CYAN), 392, rows.first, 420, rows.second),
                canvas.count(hex(GOLD), 392, rows.first, 420, rows.second),
                canvas.count(hex(MUTED), 264, rows.second + 1, 696, back), back - rows.second};
  };
  const Seen p = look(plain), q = look(proved);
  EXPECT_EQ(p.ticks_cyan, 0);
  EXPECT_EQ(p.muted_below, 0);
  EXPECT_GT(q.ticks_cyan, 0);
  EXPECT_EQ(q.ticks_gold, 0);  // the first row is not proved
  EXPECT_GT(q.muted_below, 0);
  // The note adds 28 px between table and button, and a table with no proved row must not reserve
  // them.
  EXPECT_EQ(q.gap, p.gap + 28);

  for (auto [status, want] : {std::pair{"loading", "CARGANDO..."},
                              {"offline", "SIN CONEXION"},
                              {"error", "SIN CONEXION"},
                              {"idle", "SIN RECORDS REGISTRADOS AUN"},
                              {"", "SIN RECORDS REGISTRADOS AUN"}}) {
    // With no rows a line of text takes the table's place. Offline and error share one, and an
    // empty status reads the same as idle.
    PanelView v = scores_view(0);
    v.leaderboard_status = status;
    EXPECT_EQ(board_empty_text(v), want);
  }
}

// The widest score the game shows ends before the mode column, and a
// forged one beyond it draws as the same nine digits.
TEST_F(Panels, TheWidestScoreStaysInItsColumn) {
  PanelView widest = scores_view(1), forged = scores_view(1);
  widest.board_rows[0] = {"ANA", 999999999, "", ""};
  forged.board_rows[0] = {"ANA", 9.3e18, "", ""};
  draw(widest);
  const auto want = canvas.mask(hex(GOLD));
  const auto frame = canvas.column(264 + 1, hex(LINE));
  int right = -1;
  // Takes the rightmost gold pixel over the 36 px of the row, leaving out the frame's borders
  // above and below.
  for (int y = frame.first + 4; y < frame.first + 40; ++y) right = std::max(right, canvas.span(y, hex(GOLD)).second);
  EXPECT_GT(right, 264 + 300);  // all nine digits are there
  EXPECT_LT(right, 264 + 328);  // where the mode column's heading starts
  draw(forged);
  EXPECT_EQ(canvas.mask(hex(GOLD)), want);
}

TEST_F(Panels, SettingsShowTheOffLookForMusicOffAndReducedEffectsOn) {
  struct Case {
    bool music, reduce_fx;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    PanelView v = in("SETTINGS");
    v.settings.music = c.music;
    v.settings.reduce_fx = c.reduce_fx;
    const auto ws = draw(v);
    // Reads the top border 20 px in from the left, well past the notched corner, where no border
    // is drawn.
    auto border = [&](const char* id) {
      const WidgetRect r = find(ws, id).rect;
      return canvas.at(r.x + 20, r.y);
    };
    EXPECT_EQ(border("set_music"), c.music ? hex(JADE) : hex(DANGER));
    // This switch runs the other way round: reduce_fx on means fewer effects, so it gets the red
    // off look.
    EXPECT_EQ(border("set_fx"), c.reduce_fx ? hex(DANGER) : hex(JADE));
  }
}

// Each level row: "<", ten steps lit up to the level (jade to the default,
// gold past it), ">"; the row the keys step sits on a dark band.
TEST_F(Panels, SettingsLevelRowsShowTheirStepsAndTheKeyboardRow) {
  struct Case {
    int music, effects;
    bool kbd;
    int row;
  };
  // Covers the default level 7, both ends of the scale, and levels on either side of the default,
  // with the keys on each row in turn.
  for (const Case& c : {Case{7, 7, false, 0}, Case{10, 0, true, 0}, Case{3, 8, true, 1}}) {
    SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.effects));
    PanelView v = in("SETTINGS");
    v.settings.music_level = c.music;
    v.settings.effects_level = c.effects;
    v.kbd = c.kbd;
    v.settings_idx = c.row;
    const auto ws = draw(v);
    for (const auto& [id, level, row] : {std::tuple{"set_music_vol", c.music, 0}, {"set_sfx_vol", c.effects, 1}}) {
      const WidgetRect down = find(ws, std::string(id) + "_down").rect, up = find(ws, std::string(id) + "_up").rect;
      EXPECT_EQ(down.y, up.y);
      EXPECT_EQ(up.x + up.w, 480 + 216);  // the row spans the card's inner width
      const int mid = down.y + down.h / 2;
      for (int i = 0; i < 10; ++i) {
        // At level 8, steps 1 to 7 are jade, step 8 is gold and steps 9 and 10 stay unlit. At
        // level 0 none is lit.
        const Uint32 want = i >= level ? hex(LINE) : i < 7 ? hex(JADE_B) : hex(GOLD);
        // Steps begin 12 px after the "<" button and repeat every 18 px. Read 7 px in, the first
        // lies at 19 px and the tenth at 181.
        EXPECT_EQ(canvas.at(down.x + down.w + 12 + 18 * i + 7, mid), want) << id << " step " << i + 1;
      }
      const Uint32 band = canvas.at(480 - 216 + 4, down.y + 2);
      // In the first case the index points at row 0 but the keys are not in use, so neither row
      // may show the band.
      EXPECT_EQ(band == hex(DARK), c.kbd && c.row == row) << id;
    }
  }
}

TEST_F(Panels, TheStoryHintShowsOnceThePageIsTypedAndBlinks) {
  const int total = static_cast<int>(fx::count_chars(core::INTRO));
  // Adds up to 472. The 192 is the panel's top from the story case, 356 - 328 / 2.
  const int hint_top = 192 + 28 + 24 + 16 + 196 + 16;
  struct Case {
    double chars;
    long long tick;
    bool hint;
  };
  // The hint is on for ticks 0 to 29 and off for 30 to 59. One character short of the total it
  // stays hidden even in the lit half.
  for (const Case& c : {Case{total - 1.0, 0, false}, Case{double(total), 0, true}, Case{double(total), 29, true},
                        Case{double(total), 30, false}, Case{double(total), 60, true}}) {
    SCOPED_TRACE(std::to_string(c.chars) + " @" + std::to_string(c.tick));
    PanelView v = story_view(c.chars);
    v.anim_tick = c.tick;
    draw(v);
    EXPECT_EQ(canvas.count(hex(DIM), 0, hint_top, 960, hint_top + 20) > 0, c.hint);
  }
}

TEST_F(Panels, UpgradeCardsShowTheLevelThePickWouldReach) {
  PanelView v = upgrade_view(up3.get());
  const auto ws = draw(v);
  const WidgetRect card1 = find(ws, "up_1").rect;
  // The cards start at 129 + 213 + 14 + 38 = 394, below the 213 px high text box.
  EXPECT_EQ(card1, (WidgetRect{353, 129 + 213 + 14 + 38, 253, 190}));
  EXPECT_EQ(canvas.count(hex(JADE_B), card1.x, card1.y, card1.x + card1.w, card1.y + card1.h), 0);
  // The view reads the game through its pointer, so the same view shows the new level on the next
  // draw.
  up3->player.upgrades[1] = 1;  // pierce, already taken once
  draw(v);
  EXPECT_GT(canvas.count(hex(JADE_B), card1.x, card1.y, card1.x + card1.w, card1.y + card1.h), 0);

  // Keyboard selection, then the pointer pressing the third card.
  v.kbd = true;
  v.up_idx = 0;
  draw(v, "up_2", "up_2");
  // The rectangles from the first draw still hold, since selection, hover and press leave the
  // layout alone.
  const WidgetRect card0 = find(ws, "up_0").rect, card2 = find(ws, "up_2").rect;
  EXPECT_EQ(canvas.at(card0.x + 20, card0.y + 10), hex(CARD_HI));
  // The pressed card has sunk 4 px, so its gold border is at y + 4 and the background shows at y.
  EXPECT_EQ(canvas.at(card2.x + 20, card2.y + 4), hex(GOLD));
  EXPECT_EQ(canvas.at(card2.x + 20, card2.y), hex(BG));
}

TEST_F(Panels, LockedShipsTakeNoHoverAndTheShipInUseIsGold) {
  PanelView v = ships_view(3);
  v.kbd = true;
  v.ship_sel = 0;
  // First the pointer holds down the locked ship, which must not react, then the free one, which
  // must.
  for (const char* hover : {"ship_jaguar_ship", "ship_quetzal"}) {
    SCOPED_TRACE(hover);
    const auto ws = draw(v, hover, hover);
    const WidgetRect jaguar = find(ws, "ship_jaguar_ship").rect;
    const WidgetRect colibri = find(ws, "ship_colibri").rect;
    const WidgetRect quetzal = find(ws, "ship_quetzal").rect;
    EXPECT_EQ(canvas.at(jaguar.x + 20, jaguar.y), hex(LINE));    // locked: no gold, no press
    EXPECT_EQ(canvas.at(colibri.x + 20, colibri.y), hex(GOLD));  // in use, selection elsewhere
    const bool pressing_quetzal = std::string(hover) == "ship_quetzal";
    // Gold either way: by keyboard selection while the pointer is elsewhere, and 4 px lower once
    // it is pressed.
    EXPECT_EQ(canvas.at(quetzal.x + 20, quetzal.y + (pressing_quetzal ? 4 : 0)), hex(GOLD));
    // The padlock and "BLOQUEADA" only on the locked card.
    EXPECT_GT(canvas.count(hex(DANGER), jaguar.x, jaguar.y, jaguar.x + jaguar.w, jaguar.y + jaguar.h), 0);
    EXPECT_EQ(canvas.count(hex(DANGER), colibri.x, colibri.y, colibri.x + colibri.w, colibri.y + colibri.h), 0);
    // "EN USO" in jade only on the ship in use, below its sprite and name.
    auto texts = [&](const WidgetRect& r) { return canvas.count(hex(JADE_B), r.x, r.y + 94, r.x + r.w, r.y + r.h); };
    EXPECT_GT(texts(colibri), 0);
    EXPECT_EQ(texts(quetzal), 0);
    // A locked card is still there for the hit test.
    EXPECT_EQ(screens.hit(v, std::pair{jaguar.x + 1.0, jaguar.y + 1.0})->id, "ship_jaguar_ship");
  }
}

TEST_F(Panels, GameOverSwitchesLayoutWhenTheNormalOneWouldNotFit) {
  // Saved, the normal layout's body is 537.2 and its card 56 more.
  EXPECT_NEAR(height(panel_over, saved()) - 56, 537.2, 1e-9);
  // Before saving, the initials form would make the normal card 674.8 + 56 = 730.8 high, more than
  // the 680 px screen, so the compact layout is used.
  const auto compact = screens.layout(over_view(over.get()));
  const WidgetRect share = find(compact, "share").rect, menu = find(compact, "over_menu").rect;
  EXPECT_EQ(share, (WidgetRect{264, share.y, 212, 58}));
  // Two buttons of 212 with 8 between them fill the same 432 px as the single wide one: 264 + 212
  // + 8 = 484.
  EXPECT_EQ(menu, (WidgetRect{484, share.y, 212, 58}));
  // Between the rows lie a 4 px gap and the 24 px kept for the share status line.
  EXPECT_EQ(find(compact, "retry").rect.y, share.y + 58 + 4 + 24);
  const auto normal = screens.layout(saved());
  EXPECT_EQ(find(normal, "share").rect.w, 432);
  EXPECT_EQ(find(normal, "over_menu").rect.y, find(normal, "retry").rect.y + 58 + 16);
}

TEST_F(Panels, TheShareStatusLineKeepsItsPlaceAndItsColour) {
  PanelView quiet = saved(), told = saved(), failed = saved();
  told.share_message = {"TARJETA GUARDADA", false};
  failed.share_message = {"NO SE PUDO GUARDAR", true};
  const int retry = find(screens.layout(quiet), "retry").rect.y;
  // The line's room is kept even when there is no message, so the buttons do not jump when one
  // arrives.
  for (const PanelView* v : {&told, &failed}) EXPECT_EQ(find(screens.layout(*v), "retry").rect.y, retry);
  const int status_top = retry - 24;
  draw(told);
  EXPECT_GT(canvas.count(hex(JADE_B), 0, status_top, 960, status_top + 20), 0);
  draw(failed);
  EXPECT_GT(canvas.count(hex(DANGER), 0, status_top, 960, status_top + 20), 0);
  draw(quiet);
  // With no message the strip holds none of the text colour, so the counts above come from the
  // messages.
  EXPECT_EQ(canvas.count(hex(JADE_B), 0, status_top, 960, status_top + 20), 0);
}

TEST_F(Panels, TheInitialsBoxShowsTheCaretOrTheSelectionOverTheLetters) {
  struct Case {
    std::string initials;
    bool focus, sel;
    long long tick;
    bool caret;
  };
  // The caret needs focus, no selection, a free place among the three letters and the lit half of
  // the blink, which ends before tick 30. Each case without a caret breaks one of these.
  for (const Case& c :
       {Case{"AB", true, false, 0, true}, Case{"AB", true, false, 30, false}, Case{"ABC", true, false, 0, false},
        Case{"AB", false, false, 0, false}, Case{"", true, false, 0, true}, Case{"AB", true, true, 0, false}}) {
    SCOPED_TRACE(c.initials + (c.sel ? " selected" : "") + " @" + std::to_string(c.tick));
    PanelView v = over_view(over.get());
    v.initials = c.initials;
    v.initials_focus = c.focus;
    v.initials_sel = c.sel;
    v.anim_tick = c.tick;
    const auto ws = draw(v);
    const WidgetRect box = find(ws, "initials").rect;
    EXPECT_EQ(box.w, 160);
    EXPECT_EQ(box.h, 58);
    EXPECT_EQ(find(ws, "initials").kind, "input");
    EXPECT_EQ(canvas.at(box.x, box.y), c.focus ? hex(GOLD) : hex(JADE));  // square corners
    const double n = static_cast<double>(c.initials.size());
    // A letter takes 32 px plus a 5 px gap, so 37 in all, and the row is centred on 480. For "AB"
    // it starts at 443 and the caret's place at 517, read in its middle at 533.
    const int caret_x = _i(480 - 37 * n / 2 + 37 * n);
    EXPECT_EQ(canvas.at(caret_x + 16, box.y + 45) == hex(GOLD), c.caret);
    if (c.sel) {
      // Exactly the letters: 2 x 32 + 5, no trailing gap.
      const auto band = canvas.span(box.y + 11, hex(LINE), box.x, box.x + box.w);
      EXPECT_EQ(band.second - band.first + 1, 69);
    }
  }
}

TEST_F(Panels, AnUnlockedShipIsAnnouncedWithAllNames) {
  // Drawn at top 0, the strip takes the place where retry stood without it.
  auto at_top = [&](const PanelView& v) {
    // Calls the panel directly at top 0. Through Screens the extra strip would change the height,
    // and with it the top, and the two positions could not be compared.
    canvas.clear(hex(BG));
    Ctx ctx(canvas.s.get(), v, media);
    panel_over(ctx, v, 0);
    return find(ctx.widgets, "retry").rect.y;
  };
  PanelView v = over_zero();
  const int strip = at_top(v);
  v.last_fresh = {"colibri", "jaguar_ship"};
  // The strip is 63 px high with a 16 px gap below, so retry moves down by 79.
  EXPECT_EQ(at_top(v), strip + 63 + 16);
  EXPECT_EQ(canvas.at(480, strip), hex(GOLD));
  EXPECT_EQ(canvas.at(480, strip + 5), hex(CARD_HI));
  // The first ship's sprite 16 px in, then both names after a fixed 46 px.
  EXPECT_NE(canvas.first_column(strip + 8, strip + 55, hex(CARD_HI)), -1);
  // The expected texts go onto a plain canvas at their computed places. The backgrounds differ, so
  // only pixels of the exact ink colour are compared.
  Canvas ref;
  ref.clear(hex(BG));
  Ctx ctx(ref.s.get(), v, media);
  ctx.text("COLIBRÍ / JAGUAR", VT, 24, TEXT, 480 - 216 + 16 + 46, strip + 26.8, 24);
  ctx.text("NUEVA NAVE DESBLOQUEADA", PS2P, 8, GOLD, 480 - 216 + 16 + 46, strip + 14, 12.8);
  // 326 is 480 - 216 + 16 + 46, where the text starts. The rows leave out the strip's 4 px
  // borders.
  EXPECT_TRUE(same(ref, TEXT, 326, strip + 4, 692, strip + 59));
  EXPECT_TRUE(same(ref, GOLD, 326, strip + 4, 692, strip + 59));
  // The strip's own top is fractional: the sprite may sit a pixel either way.
  SDL_Surface* img = sprites().scaled("ship_colibri", 2);
  ASSERT_TRUE(img);
  bool found = false;
  for (int dy : {-1, 0, 1}) {
    Canvas sprite_ref;
    // Uses the strip's fill colour, so the sprite's transparent pixels match as well.
    sprite_ref.clear(hex(CARD_HI));
    // Built anew in each round because SDL writes the clipped rectangle back into it. The sprite
    // is centred at 31.5, half of the strip's 63.
    SDL_Rect at{280, _i(strip + 31.5 - img->h / 2.0) + dy, 0, 0};
    SDL_BlitSurface(img, nullptr, sprite_ref.s.get(), &at);
    bool match = true;
    for (int y = strip + 4; y < strip + 59 && match; ++y)
      for (int x = 272; x < 320 && match; ++x) match = canvas.at(x, y) == sprite_ref.at(x, y);
    found = found || match;
  }
  EXPECT_TRUE(found);
}

TEST_F(Panels, TheControlsListThePadBesideTheKeysWithoutTouching) {
  const PanelView v = in("CONTROLES");
  Ctx probe(nullptr, v, media);
  // The text columns lie 24 px inside the card on both sides.
  const double left = 480 - CONTROLS_W / 2.0 + 24, right = 480 + CONTROLS_W / 2.0 - 24;
  for (std::size_t i = 0; i < CONTROL_ROWS.size(); ++i) {
    SCOPED_TRACE(std::string(CONTROL_ROWS[i].keys));
    // CONTROL_ROWS and PAD_CONTROLS run in parallel: entry i of one is the pad's counterpart of
    // row i in the other, so both need the same order.
    const double keys_end = left + probe.measure(CONTROL_ROWS[i].keys, VT, 24);
    const double pad_end = left + PAD_COLUMN + probe.measure(PAD_CONTROLS[i], VT, 24);
    const double action_start = right - probe.measure(CONTROL_ROWS[i].action, VT, 24);
    EXPECT_LT(keys_end + 8, left + PAD_COLUMN);
    // Some rows may have no pad counterpart; an empty text leaves nothing that could touch the
    // action.
    if (!PAD_CONTROLS[i].empty()) {
      EXPECT_LT(pad_end + 8, action_start);
    }
  }
  EXPECT_NEAR(height(panel_controls, v), 554, 1e-9);  // the card keeps its size
  draw(v);
  EXPECT_GT(canvas.count(hex(CYAN), _i(left + PAD_COLUMN), 0, _i(right), 680), 0);
}

TEST_F(Panels, WithAPadTheInitialsFormSaysWhatItsButtonsDo) {
  PanelView v = over_view(over.get());
  Ctx probe(nullptr, v, media);
  // 432 is the card's inner width. A wider hint would need a second line, and the fixed 26 px
  // below would be wrong.
  EXPECT_LT(probe.measure(PAD_INITIALS_HINT, VT, 20), 432);  // one line
  const double keyboard = height(panel_over, v);
  v.pad = true;
  // The hint adds a 22 px line and a 4 px gap.
  EXPECT_NEAR(height(panel_over, v), keyboard + 22 + 4, 1e-9);  // compact here
  PanelView saved_view = saved();
  const double after = height(panel_over, saved_view);
  saved_view.pad = true;
  EXPECT_NEAR(height(panel_over, saved_view), after, 1e-9);  // no form, no line

  // The bar marks the letter the pad edits, the empty place after two letters included.
  v.initials_focus = true;
  // Tick 0 is in the lit half of the blink, so the bar is visible.
  v.anim_tick = 0;
  for (const auto& [text, cursor] :
       {std::pair{"ABC", 0}, std::pair{"ABC", 2}, std::pair{"AB", 2}, std::pair{"AB", 1}}) {
    SCOPED_TRACE(std::string(text) + " @" + std::to_string(cursor));
    v.initials = text;
    v.initials_cursor = cursor;
    const WidgetRect box = find(draw(v), "initials").rect;
    const double n = static_cast<double>(std::string(text).size());
    for (int cell = 0; cell < 3; ++cell) {
      // For "ABC" the cells start at 425, 462 and 499, for "AB" at 443, 480 and 517. Cursor 2 with
      // two letters is therefore the empty place after them.
      const int x = _i(480 - 37 * n / 2 + 37 * cell);
      // Reads all three cells, so a bar left under a second letter fails too.
      EXPECT_EQ(canvas.at(x + 16, box.y + 45) == hex(GOLD), cell == cursor) << "cell " << cell;
    }
  }
}
}  // namespace
}  // namespace vextaris::screens
