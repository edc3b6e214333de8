#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <memory>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "recording_audio.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;
using json = nlohmann::json;

namespace {

class AppTest : public AppFixture {
 protected:
  std::unique_ptr<App> make(bool muted = false) { return new_app(muted); }
  void write(const char* name, const json& j) { std::ofstream(dir.path() / name) << j.dump(); }
  storage::Player player() { return storage::load_player(dir.path()); }
};

}  // namespace

TEST_F(AppTest, StartsOnTheTitleWithTheSavedChoices) {
  write("player.json", {{"initials", "ABC"}, {"difficulty", "HARDCORE"}, {"ship", "jaguar_ship"}, {"max_sector", 3}});
  write("settings.json", {{"reduce_fx", true}, {"music", false}});
  auto app = make();
  EXPECT_EQ(app->state(), State::START);
  EXPECT_EQ(app->panel_view().diff_idx, 2);
  EXPECT_EQ(app->panel_view().initials, "ABC");
  EXPECT_FALSE(app->audio().music_enabled);
  EXPECT_FALSE(app->renderer().policy().shake);
  // The jaguar ship is not unlocked by sector 3: the default flies, and the
  // file keeps what it says until the player chooses.
  EXPECT_EQ(app->selected_ship(), "quetzal");
  EXPECT_EQ(player().ship, "jaguar_ship");
  EXPECT_EQ(app->unlocked_at_start(), (std::vector<std::string>{"quetzal", "colibri"}));
  EXPECT_EQ(sound->music, std::vector<audio::MusicCue>{audio::MusicCue::menu});
}

TEST_F(AppTest, MenuChoicesWrapAndAreSaved) {
  auto app = make();
  app->set_menu_idx(-1);
  EXPECT_EQ(app->panel_view().menu_idx, 3);
  app->set_menu_idx(4);
  EXPECT_EQ(app->panel_view().menu_idx, 0);
  app->set_difficulty(3);
  EXPECT_EQ(app->panel_view().diff_idx, 0);
  EXPECT_EQ(player().difficulty, "CASUAL");
  app->activate("diff_prev");
  EXPECT_EQ(player().difficulty, "HARDCORE");
  app->move_ship_sel(-1);
  EXPECT_EQ(app->panel_view().ship_sel, 2);
}

TEST_F(AppTest, MuteSwitchPlaysItsSelectOnlyWhenItTurnsSoundOn) {
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted);
    auto app = make(muted);
    app->activate("sfx");
    EXPECT_EQ(app->audio_muted(), !muted);
    EXPECT_EQ(sound->heard("select"), muted);  // unmuted first, then the select is heard
  }
}

TEST_F(AppTest, SettingsSwitchesAndResetAreAppliedAndSaved) {
  auto app = make();
  app->set_state(State::SETTINGS);
  app->activate("set_fx");
  EXPECT_TRUE(storage::load_settings(dir.path()).reduce_fx);
  EXPECT_FALSE(app->renderer().policy().shake);
  app->activate("set_music");
  EXPECT_FALSE(app->audio().music_enabled);
  EXPECT_EQ((*sound)["init"], 1);
  app->activate("set_reset");
  const storage::Settings s = storage::load_settings(dir.path());
  EXPECT_TRUE(s.music);
  EXPECT_FALSE(s.reduce_fx);
  EXPECT_TRUE(app->audio().music_enabled);
  EXPECT_TRUE(app->renderer().policy().shake);
}

// The two level rows: each press one step, within 0 to 10, saved, handed
// to the audio and heard; the reset brings both back to the default.
TEST_F(AppTest, SoundLevelsStepAreSavedAndReachTheAudio) {
  write("settings.json", {{"music_level", 9}});
  auto app = make();
  EXPECT_EQ(app->audio().music_level, 9);
  EXPECT_EQ(app->audio().effects_level, 7);
  app->set_state(State::SETTINGS);
  for (int i = 0; i < 3; ++i) app->activate("set_music_vol_up");
  for (int i = 0; i < 9; ++i) app->activate("set_sfx_vol_down");
  EXPECT_EQ(app->panel_view().settings_idx, 1);  // the keys go on from the row last clicked
  const storage::Settings s = storage::load_settings(dir.path());
  EXPECT_EQ(s.music_level, 10);
  EXPECT_EQ(s.effects_level, 0);
  EXPECT_EQ(app->audio().music_level, 10);
  EXPECT_EQ(app->audio().effects_level, 0);
  EXPECT_EQ((*sound)["select"], 12);
  app->activate("set_music_vol_down");
  EXPECT_EQ(app->panel_view().settings_idx, 0);
  EXPECT_EQ(storage::load_settings(dir.path()).music_level, 9);
  app->activate("set_reset");
  EXPECT_EQ(app->audio().music_level, 7);
  EXPECT_EQ(app->audio().effects_level, 7);
  EXPECT_EQ(storage::load_settings(dir.path()).effects_level, 7);
}

TEST_F(AppTest, WidgetsMoveBetweenTheMenus) {
  struct Case {
    const char* id;
    State from, to;
  };
  for (const Case& c : {Case{"controls", State::START, State::CONTROLES}, Case{"scores", State::START, State::SCORES},
                        Case{"settings", State::START, State::SETTINGS}, Case{"ship", State::START, State::SHIPS},
                        Case{"back", State::SETTINGS, State::START}, Case{"ship_colibri", State::SHIPS, State::START},
                        Case{"ship_jaguar_ship", State::SHIPS, State::SHIPS},  // locked: stays, with the hit sound
                        Case{"nothing_here", State::SCORES, State::SCORES},
                        // Another panel's widget: not on screen, so not taken.
                        Case{"resume", State::SCORES, State::SCORES}, Case{"back", State::START, State::START}}) {
    SCOPED_TRACE(c.id);
    auto app = make();
    app->set_progress({3, 0});  // colibri is open
    app->set_state(c.from);
    app->render();  // the frame is drawn: nothing new
    app->activate(c.id);
    EXPECT_EQ(app->state(), c.to);
    EXPECT_TRUE(app->dirty());
  }
  auto app = make();
  app->set_state(State::SHIPS);
  app->activate("ship_jaguar_ship");
  EXPECT_TRUE(sound->heard("hit"));
}

TEST_F(AppTest, ARunStartsFromTheSavedChoicesAndPauses) {
  write("player.json", {{"intro_seen", true}, {"difficulty", "CASUAL"}});
  auto app = make();
  app->activate("play");
  ASSERT_EQ(app->state(), State::PLAYING);
  ASSERT_TRUE(app->game());
  EXPECT_EQ(app->game()->difficulty, core::Difficulty::casual);
  EXPECT_EQ(app->game()->bounds.W, 960);
  EXPECT_EQ(sound->music.back(), audio::MusicCue::playing);
  app->pause_if_playing();
  EXPECT_EQ(app->state(), State::PAUSED);
  const long long t = app->game()->tick;
  for (int i = 0; i < 10; ++i) app->update_game();
  EXPECT_EQ(app->game()->tick, t);  // a paused game stands still
  app->activate("resume");
  EXPECT_EQ(app->state(), State::PLAYING);
  app->activate("quit");  // from the pause panel: back to the title
}

TEST_F(AppTest, CardsAndHitStopHoldTheGame) {
  write("player.json", {{"intro_seen", true}});
  auto app = make();
  app->begin_run();
  app->update_game();  // the first tick starts the sector card
  ASSERT_TRUE(app->renderer().card_holding());
  const long long t = app->game()->tick;
  for (int i = 0; i < 30; ++i) app->update_game();
  EXPECT_EQ(app->game()->tick, t);               // the card holds the game
  EXPECT_EQ(app->renderer().banners().t(), 30);  // while the card plays on
  app->set_autopilot(true);                      // the autopilot never waits for a card
  app->update_game();
  EXPECT_EQ(app->game()->tick, t + 1);
  // A boss kill's freeze: only anim_tick moves.
  app->renderer().effects().freeze(2);
  const long long rt = app->renderer().tick(), at = app->anim_tick();
  app->update_game();
  app->update_game();
  EXPECT_EQ(app->game()->tick, t + 1);
  EXPECT_EQ(app->renderer().tick(), rt);
  EXPECT_EQ(app->anim_tick(), at + 2);
  app->update_game();
  EXPECT_EQ(app->game()->tick, t + 2);
}

TEST_F(AppTest, ANewSectorIsSavedDuringPlay) {
  write("player.json", {{"intro_seen", true}});
  auto app = make();
  app->set_debug_start(DebugStart{4, std::nullopt});  // sector 2 from the first wave
  app->set_autopilot(true);
  app->begin_run();
  EXPECT_EQ(player().max_sector, 0);
  app->update_game();
  EXPECT_EQ(app->game()->sector, 2);
  EXPECT_EQ(player().max_sector, 2);
  EXPECT_EQ(app->progress().max_sector, 2);
  // Progress only grows: an earlier run never lowers it.
  app->set_debug_start(DebugStart{1, std::nullopt});
  app->begin_run();
  app->update_game();
  app->bump_progress(app->game());
  EXPECT_EQ(player().max_sector, 2);
}

TEST_F(AppTest, TheScoreTablePrefersTheGlobalRowsAndSaysWhenOffline) {
  auto app = make();
  EXPECT_EQ(app->high_score(), 0);
  EXPECT_TRUE(app->board_rows().empty());
  // The note explains local rows shown for want of the service's: it needs
  // a failed service and rows to explain.
  const std::string note = "SIN CONEXION - RECORDS LOCALES";
  struct Case {
    const char* status;
    bool noted;  // with local rows and no global ones
  } cases[] = {{"idle", false}, {"loading", false}, {"ok", false}, {"offline", true}, {"error", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    board.status = c.status;
    EXPECT_EQ(app->board_note(), "");  // no rows at all: nothing to explain
    EXPECT_EQ(app->panel_view().board_note, "");
  }
  storage::add_score("ABC", {{"score", 900}, {"difficulty", "NORMAL"}, {"wave", 3}, {"duration_s", 100}}, dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    board.status = c.status;
    EXPECT_EQ(app->board_note(), c.noted ? note : "");
    EXPECT_EQ(app->panel_view().board_note, c.noted ? note : "");  // what the scores panel draws
  }
  board.status = "offline";
  ASSERT_EQ(app->board_rows().size(), 1u);
  EXPECT_EQ(app->board_rows()[0].name, "ABC");
  EXPECT_EQ(app->high_score(), 900);
  board.entries = json::array({{{"name", "ZZZ"}, {"score", 5000}, {"difficulty", "HARDCORE"}},
                               {{"name", "YYY"}, {"score", 4000}, {"difficulty", "NORMAL"}, {"verified", true}}});
  board.status = "ok";
  EXPECT_EQ(app->board_note(), "");
  EXPECT_EQ(app->board_rows()[0].name, "ZZZ");
  EXPECT_FALSE(app->board_rows()[0].verified);
  EXPECT_TRUE(app->board_rows()[1].verified);
  EXPECT_TRUE(app->panel_view().board_rows[1].verified);
  board.status = "error";  // a failed refresh keeps the last good rows, and they need no note
  EXPECT_EQ(app->board_note(), "");
  EXPECT_EQ(app->board_rows()[0].name, "ZZZ");
  EXPECT_EQ(app->high_score(), 5000);
  // Every call reads afresh.
  storage::add_score("QQQ", {{"score", 9000}, {"difficulty", "NORMAL"}, {"wave", 3}, {"duration_s", 100}}, dir.path());
  EXPECT_EQ(app->high_score(), 9000);
}

TEST_F(AppTest, GameEventsReachTheAudioThenTheRenderer) {
  write("player.json", {{"intro_seen", true}});
  auto app = make();
  app->begin_run();
  app->on_game_event({core::EventType::enemy_kill, core::EnemyKill{core::EnemyType::swarmer, 50, 100, 100, 1}});
  EXPECT_EQ(sound->events.back(), "enemyKill");
  EXPECT_EQ(app->renderer().effects().explosions().size(), 1u);
}

TEST_F(AppTest, TheSeededSourceReplaysTheSameGame) {
  write("player.json", {{"intro_seen", true}});
  auto play = [&] {
    auto app = make();
    app->set_autopilot(true);
    app->begin_run();
    for (int i = 0; i < 600; ++i) app->update_game();
    return std::make_pair(app->game()->score, app->game()->player.x);
  };
  seed_random_source(11);
  const auto a = play();
  seed_random_source(11);
  const auto b = play();
  seed_random_source(std::nullopt);
  EXPECT_EQ(a, b);
  EXPECT_GT(a.first, 0);
}

// Under the plain menus the sky and its stars drift behind the veil: rows 4k
// and 4k + 1 are all backdrop, some star shows through the open cells, and
// neither the frieze nor the title's attract game is there.
TEST_F(AppTest, PlainMenusLieOverTheQuietSky) {
  auto app = make();
  const auto at = [](SDL_Surface* s, int x, int y) {
    Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
  };
  constexpr Uint32 BACKDROP = 0x040807;
  for (State s : {State::CONTROLES, State::SCORES, State::SETTINGS, State::SHIPS, State::STORY}) {
    SCOPED_TRACE(static_cast<int>(s));
    app->set_state(s);
    for (int i = 0; i < 30; ++i) app->update_game();
    SDL_Surface* f = app->render();
    ASSERT_NE(f, nullptr);
    int shown = 0, frieze = 0;
    // The left margin, clear of every panel.
    for (int y = 0; y < f->h; ++y)
      for (int x = 0; x < 80; ++x) {
        const Uint32 p = at(f, x, y);
        if (y % 4 < 2 || x % 4 >= 2) {
          ASSERT_EQ(p, BACKDROP) << x << "," << y;
        } else {
          shown += p != BACKDROP;
        }
      }
    // The frieze's second art row (device rows 2 and 3) is one colour across: none of it shows.
    for (int x = 0; x < f->w; x += 4) frieze += at(f, x, 2) == at(f, 0, 2) && at(f, 0, 2) != BACKDROP;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(frieze, 0);
  }
}
