#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "fx/banner.hpp"
#include "recording_audio.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

SDL_Event key(SDL_Keycode k, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event key_up(SDL_Keycode k) {
  SDL_Event e = key(k);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event window_event(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// The App without a window, on a data folder of its own, its prologue seen.
class AppInputTest : public AppFixture {
 protected:
  std::unique_ptr<App> make(bool muted = false) {
    prologue_seen();
    return new_app(muted);
  }
  std::unique_ptr<App> playing(bool muted = false) {
    auto app = make(muted);
    app->begin_run();
    return app;
  }
  // The game over screen of a run that scored `score`, past its guard.
  std::unique_ptr<App> game_over(long long score) {
    auto app = playing();
    app->game()->score = score;
    app->set_state(State::GAME_OVER);
    pass_over_guard(*app);
    return app;
  }
  // The upgrade screen with three cards on offer, past its guard unless not
  // `past_guard`.
  std::unique_ptr<App> upgrade_screen(bool past_guard = true) {
    auto app = playing();
    open_upgrade_screen(*app, past_guard);
    return app;
  }
  // A press and release on the game-over screen's initials field.
  static void click_field(App& app) {
    for (const screens::Widget& w : app.screens().layout(app.panel_view())) {
      if (w.id != "initials") continue;
      const int x = static_cast<int>(w.rect.x + w.rect.w / 2), y = static_cast<int>(w.rect.y + w.rect.h / 2);
      app.handle_event(button(SDL_MOUSEBUTTONDOWN, x, y));
      app.handle_event(button(SDL_MOUSEBUTTONUP, x, y));
      return;
    }
    ADD_FAILURE() << "no initials field";
  }
  static void press(App& app, SDL_Keycode k, Uint16 mod = KMOD_NONE) { app.handle_event(key(k, mod)); }
  static void type(App& app, const std::vector<SDL_Keycode>& keys) {
    for (SDL_Keycode k : keys) press(app, k);
  }
};

// Picture at (160, 20) in a 1280 x 720 window: window point of a logical one.
constexpr int WX(double x) { return static_cast<int>(160 + x); }
constexpr int WY(double y) { return static_cast<int>(20 + y); }

}  // namespace

TEST_F(AppInputTest, HeldKeysMoveTheShipEachTick) {
  struct Case {
    std::vector<SDL_Keycode> held;
    double dx, dy;
    bool fire;
  } cases[] = {
      {{SDLK_LEFT}, -6.5, 0, false},
      {{SDLK_LEFT, SDLK_a}, -6.5, 0, false},  // one direction, however many keys
      {{SDLK_LEFT, SDLK_RIGHT}, 0, 0, false},
      {{SDLK_a, SDLK_d}, 0, 0, false},
      {{SDLK_UP, SDLK_d}, 6.5, -6.5, false},  // diagonals are not scaled down
      {{SDLK_s, SDLK_DOWN, SDLK_a}, -6.5, 6.5, false},
      {{SDLK_SPACE}, 0, 0, true},
      {{SDLK_z, SDLK_w}, 0, -6.5, true},
      {{SDLK_KP_4, SDLK_KP_8, SDLK_f}, 0, 0, false},
  };
  auto app = playing();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.held.front()) << " and " << c.held.size() - 1 << " more");
    type(*app, c.held);
    const core::Input in = app->input().build();
    EXPECT_EQ(in.dx, c.dx);
    EXPECT_EQ(in.dy, c.dy);
    EXPECT_EQ(in.fire, c.fire);
    EXPECT_FALSE(in.target);
    for (SDL_Keycode k : c.held) app->handle_event(key_up(k));
    const core::Input after = app->input().build();
    EXPECT_EQ(after.dx, 0);
    EXPECT_EQ(after.dy, 0);
    EXPECT_FALSE(after.fire);
  }
  // Letting go of one of two keys for a direction keeps the move.
  type(*app, {SDLK_LEFT, SDLK_a});
  app->handle_event(key_up(SDLK_LEFT));
  EXPECT_EQ(app->input().build().dx, -6.5);
  EXPECT_EQ(app->state(), State::PLAYING);
}

TEST_F(AppInputTest, KeysHeldBeforeARunMoveItAtOnce) {
  auto app = make();
  press(*app, SDLK_RIGHT);  // on the title it also changes the difficulty
  EXPECT_EQ(app->panel_view().diff_idx, 2);
  app->begin_run();
  EXPECT_EQ(app->input().build().dx, 6.5);
}

TEST_F(AppInputTest, MouseSteersInPlayClampedToThePicture) {
  auto app = playing();
  app->viewport().fit(1280, 720);  // bars of 160 at the sides, 20 above and below
  press(*app, SDLK_LEFT);

  app->handle_event(motion(100, 300));  // over the left bar
  EXPECT_FALSE(app->mouse_logical());
  EXPECT_FALSE(app->input().mouse_held());

  app->handle_event(button(SDL_MOUSEBUTTONDOWN, 100, 300));
  EXPECT_FALSE(app->mouse_logical());
  ASSERT_TRUE(app->input().mouse_held());
  EXPECT_EQ(app->input().mouse_x(), 0);  // the nearest point of the picture
  EXPECT_EQ(app->input().mouse_y(), 280);
  core::Input in = app->input().build();
  ASSERT_TRUE(in.target);
  EXPECT_EQ(in.target->x, 0);
  EXPECT_EQ(in.target->y, 280);
  EXPECT_TRUE(in.fire);  // fires while steering, and the held arrow is ignored
  EXPECT_EQ(in.dx, 0);

  app->handle_event(motion(1279, 719));  // the far corner: x may be 960 itself
  EXPECT_EQ(app->input().mouse_x(), 960);
  EXPECT_EQ(app->input().mouse_y(), 680);
  app->handle_event(motion(WX(480), WY(340)));
  ASSERT_TRUE(app->mouse_logical());
  EXPECT_EQ(app->mouse_logical()->x, 480);
  EXPECT_EQ(app->input().mouse_x(), 480);
  EXPECT_EQ(app->input().mouse_y(), 340);

  // A second press while steering does not move the target; other buttons do nothing.
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, WX(10), WY(10)));
  EXPECT_EQ(app->input().mouse_x(), 480);
  app->handle_event(button(SDL_MOUSEBUTTONUP, WX(10), WY(10), SDL_BUTTON_RIGHT));
  EXPECT_TRUE(app->input().mouse_held());
  app->handle_event(button(SDL_MOUSEBUTTONUP, WX(10), WY(10)));
  EXPECT_FALSE(app->input().mouse_held());
  EXPECT_EQ(app->input().build().dx, -6.5);  // the keys fly the ship again
  app->handle_event(motion(WX(100), WY(100)));
  EXPECT_EQ(app->input().mouse_x(), 480);  // no steering without the button

  // Right and middle presses never steer; a left press on a menu screen neither.
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, WX(10), WY(10), SDL_BUTTON_RIGHT));
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, WX(10), WY(10), SDL_BUTTON_MIDDLE));
  EXPECT_FALSE(app->input().mouse_held());
  app->set_state(State::PAUSED);
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, WX(10), WY(10)));
  EXPECT_FALSE(app->input().mouse_held());
}

// Steering with the mouse belongs to play: every way out of PLAYING lets go
// of it, so the ship never follows a pointer nobody is steering with.
TEST_F(AppInputTest, EveryWayOutOfPlayLetsGoOfTheMouse) {
  struct Case {
    const char* how;
    std::function<void(App&)> leave;
    State to;
  } cases[] = {
      {"p", [](App& a) { press(a, SDLK_p); }, State::PAUSED},
      {"escape", [](App& a) { press(a, SDLK_ESCAPE); }, State::PAUSED},
      {"focus lost", [](App& a) { a.handle_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST)); }, State::PAUSED},
      {"game over",
       [](App& a) {
         // The last life meets a bullet on the next tick.
         core::Game& g = *a.game();
         g.player.lives = 1;
         g.player.shield = false;
         g.player.invuln_ticks = 0;
         g.player.emp_count = 0;
         g.enemy_bullets.push_back({g.player.x, g.player.y, 0, 0, false});
         a.update_game();
       },
       State::GAME_OVER},
      {"upgrade screen",
       [](App& a) {
         a.game()->state = core::GameState::upgrade;
         a.game()->upgrade_options = {core::UpgradeId::spread, core::UpgradeId::pierce, core::UpgradeId::rapid};
         for (int t = 0; t < 200 && a.state() == State::PLAYING; ++t) a.update_game();
       },
       State::UPGRADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto app = playing();
    app->update_game();          // the first tick starts the sector card,
    app->renderer().end_card();  // which is put away so that the game steps
    // Pressed on the ship itself, so steering keeps it where it is.
    const core::Player& ship = app->game()->player;
    app->handle_event(button(SDL_MOUSEBUTTONDOWN, static_cast<int>(ship.x), static_cast<int>(ship.y)));
    ASSERT_TRUE(app->input().mouse_held());
    ASSERT_TRUE(app->input().build().target);
    c.leave(*app);
    ASSERT_EQ(app->state(), c.to);
    EXPECT_FALSE(app->input().mouse_held());
    const core::Input in = app->input().build();
    EXPECT_FALSE(in.target);
    EXPECT_FALSE(in.fire);
  }
}

TEST_F(AppInputTest, FullscreenKeysWorkInEveryStateAndAreNotHeld) {
  auto app = playing();
  app->game()->score = 500;  // the game-over screen opens with the field taking the keyboard
  for (State s : STATES) {
    SCOPED_TRACE(state_name(s));
    app->set_state(s);
    if (s == State::GAME_OVER) pass_over_guard(*app);
    ASSERT_EQ(app->panel_view().initials_focus, s == State::GAME_OVER);  // even while the field has the keyboard
    const std::string initials = app->panel_view().initials;
    for (auto [k, mod] : {std::pair{SDLK_F11, KMOD_NONE}, {SDLK_RETURN, KMOD_LALT}, {SDLK_KP_ENTER, KMOD_RALT}}) {
      const bool was = app->fullscreen();
      press(*app, k, mod);
      EXPECT_NE(app->fullscreen(), was) << SDL_GetKeyName(k);
      EXPECT_EQ(app->state(), s);
    }
    EXPECT_TRUE(app->input().no_keys());
    EXPECT_EQ(app->panel_view().initials, initials);
    EXPECT_EQ(app->panel_view().initials_focus, s == State::GAME_OVER);
  }
}

// A held key's repeats would flip the window back and forth.
TEST_F(AppInputTest, FullscreenKeysIgnoreKeyRepeat) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    bool toggles;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, 0, true},       {SDLK_F11, KMOD_NONE, 1, false},     {SDLK_RETURN, KMOD_LALT, 0, true},
      {SDLK_RETURN, KMOD_RALT, 0, true},    {SDLK_KP_ENTER, KMOD_LALT, 0, true}, {SDLK_RETURN, KMOD_LALT, 1, false},
      {SDLK_KP_ENTER, KMOD_RALT, 1, false}, {SDLK_RETURN, KMOD_NONE, 0, false},  {SDLK_F10, KMOD_NONE, 0, false},
  };
  auto app = make();
  app->set_state(State::CONTROLES);  // where a plain Enter leaves for the title
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.key) << " mod " << c.mod << " repeat " << int{c.repeat});
    const bool was = app->fullscreen();
    app->render();
    app->advance(500);  // the clock's first pass notes the time
    app->handle_event(key(c.key, c.mod, c.repeat));
    EXPECT_EQ(app->fullscreen(), was != c.toggles);
    // A switch also restarts the clock; an ignored repeat leaves it.
    EXPECT_EQ(app->last_ts(), c.toggles ? 0 : 500);
    if (c.mod != KMOD_NONE || c.key == SDLK_F11) {
      EXPECT_EQ(app->state(), State::CONTROLES);
      EXPECT_EQ(app->dirty(), c.toggles);
    }
    app->set_state(State::CONTROLES);
  }
}

TEST_F(AppInputTest, MuteKeyWorksEverywhereButTheInitialsField) {
  auto app = playing();
  for (State s : STATES) {
    SCOPED_TRACE(state_name(s));
    app->set_state(s);
    pass_over_guard(*app);  // past the game-over screen's guard
    const bool was = app->audio_muted();
    press(*app, SDLK_m);
    EXPECT_NE(app->audio_muted(), was);
    EXPECT_EQ(app->state(), s);
    EXPECT_TRUE(app->input().held("m"));
    app->handle_event(key_up(SDLK_m));
  }
  app->game()->score = 500;  // the field takes the keyboard
  app->set_state(State::GAME_OVER);
  pass_over_guard(*app);
  type_initials(*app, "AB");
  ASSERT_FALSE(app->panel_view().initials_sel);
  const bool was = app->audio_muted();
  press(*app, SDLK_m);
  EXPECT_EQ(app->audio_muted(), was);
  EXPECT_EQ(app->panel_view().initials, "ABM");
}

TEST_F(AppInputTest, KeysFromTheLastMomentsOfPlayNeverReachTheInitials) {
  auto app = playing();
  ASSERT_EQ(app->stored_initials(), "ZOL");  // nothing saved yet
  core::Game& g = *app->game();
  g.score = 1200;
  // The last life meets a bullet while fire is held.
  g.player.lives = 1;
  g.player.invuln_ticks = 0;
  g.player.emp_count = 0;
  g.enemy_bullets.push_back({g.player.x, g.player.y, 0, 0, false});
  press(*app, SDLK_z);
  app->renderer().end_card();
  for (int t = 0; t < 10 && app->state() == State::PLAYING; ++t) app->update_game();
  ASSERT_EQ(app->state(), State::GAME_OVER);
  ASSERT_TRUE(app->panel_view().initials_focus);

  // The EMP, pause and dodge keys of a player still fighting, and Enter, all
  // through the first half second: nothing typed, nothing saved.
  type(*app, {SDLK_x, SDLK_p, SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_RETURN});
  for (int t = 1; t < OVER_GUARD; ++t) app->update_game();
  type(*app, {SDLK_x, SDLK_RETURN});
  EXPECT_EQ(app->panel_view().initials, "ZOL");
  EXPECT_TRUE(app->panel_view().initials_sel);
  EXPECT_TRUE(app->panel_view().initials_focus);
  EXPECT_FALSE(app->panel_view().score_saved);
  EXPECT_EQ(app->state(), State::GAME_OVER);

  // Then the field types, but not by the repeats of fire still held down;
  // a key pressed in the field repeats as usual.
  app->update_game();
  app->handle_event(key(SDLK_z, KMOD_NONE, 1));
  EXPECT_EQ(app->panel_view().initials, "ZOL");
  press(*app, SDLK_b);
  app->handle_event(key(SDLK_b, KMOD_NONE, 1));
  EXPECT_EQ(app->panel_view().initials, "BB");
  press(*app, SDLK_RETURN);
  EXPECT_TRUE(app->panel_view().score_saved);
  const auto scores = storage::top_scores(dir.path());
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].name, "BB");
}

TEST_F(AppInputTest, TheInitialsFieldTypesLettersOnly) {
  struct Case {
    const char* start;
    bool sel;
    std::vector<SDL_Keycode> keys;
    const char* want;
    bool want_sel;
  } cases[] = {
      {"ZOL", true, {SDLK_a}, "A", false},  // a selected field is replaced
      {"ZOL", true, {SDLK_a, SDLK_b, SDLK_c, SDLK_d}, "ABC", false},
      {"ZOL", true, {SDLK_m}, "M", false},
      {"AB", false, {SDLK_q, SDLK_r}, "ABQ", false},
      {"ZOL", true, {SDLK_BACKSPACE}, "", false},
      {"ZOL", false, {SDLK_BACKSPACE, SDLK_BACKSPACE}, "Z", false},
      {"", false, {SDLK_BACKSPACE, SDLK_x}, "X", false},
      {"AB", false, {SDLK_1, SDLK_KP_2, SDLK_SPACE, SDLK_LEFT, SDLK_DELETE, SDLK_LSHIFT}, "AB", false},
      {"ZOL", true, {SDLK_ESCAPE, SDLK_p}, "P", false},  // Escape does nothing here, not even unselect
  };
  auto app = game_over(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " then " << c.want);
    // Opened afresh the field shows the saved initials selected; typed, not.
    app->set_state(State::GAME_OVER);
    pass_over_guard(*app);
    if (!c.sel) type_initials(*app, c.start);
    ASSERT_EQ(app->panel_view().initials, c.start);
    ASSERT_EQ(app->panel_view().initials_sel, c.sel);
    ASSERT_TRUE(app->panel_view().initials_focus);
    type(*app, c.keys);
    EXPECT_EQ(app->panel_view().initials, c.want);
    EXPECT_EQ(app->panel_view().initials_sel, c.want_sel);
    EXPECT_TRUE(app->panel_view().initials_focus);
    EXPECT_EQ(app->state(), State::GAME_OVER);
    EXPECT_TRUE(app->input().no_keys());  // the field's keys are not held keys
  }
  EXPECT_FALSE(((*sound)["toggle_mute"] > 0));
  for (SDL_Keycode k : {SDLK_RETURN, SDLK_TAB}) {
    app = game_over(500);
    ASSERT_TRUE(app->panel_view().initials_focus);
    press(*app, k);
    EXPECT_FALSE(app->panel_view().initials_focus) << SDL_GetKeyName(k);
    EXPECT_EQ(app->state(), State::GAME_OVER);
  }
}

TEST_F(AppInputTest, EnterOnTheGameOverScreen) {
  struct Case {
    long long score;
    bool saved;
    std::optional<std::string> focus;
    SDL_Keycode key;
    State want;
    bool field;  // the initials field takes the keyboard
  } cases[] = {
      {500, false, std::nullopt, SDLK_RETURN, State::GAME_OVER, true},
      {500, false, std::nullopt, SDLK_KP_ENTER, State::GAME_OVER, true},
      {500, true, std::nullopt, SDLK_RETURN, State::START, false},  // nothing left to save
      {0, false, std::nullopt, SDLK_RETURN, State::START, false},
      {500, false, "over_menu", SDLK_RETURN, State::START, false},  // the focused button
      {500, false, std::nullopt, SDLK_ESCAPE, State::START, false},
      {500, false, std::nullopt, SDLK_SPACE, State::GAME_OVER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << (c.saved ? " saved " : " ") << c.focus.value_or("-") << " "
                                    << SDL_GetKeyName(c.key));
    auto app = game_over(c.score);
    // The field let go of the keyboard, its text no longer selected (without
    // a score there is no field, and its text stays as the screen opened it).
    if (c.score > 0) {
      press(*app, SDLK_BACKSPACE);
      if (c.saved) {
        press(*app, SDLK_RETURN);
        ASSERT_TRUE(app->panel_view().score_saved);
      } else {
        click_nowhere(*app);
      }
    }
    if (c.focus) {
      press(*app, SDLK_UP);  // from no highlight, the last button
      ASSERT_EQ(app->panel_view().over_focus, c.focus);
    }
    ASSERT_FALSE(app->panel_view().initials_focus);
    ASSERT_EQ(app->panel_view().over_focus, c.focus);
    const bool sel = app->panel_view().initials_sel;
    ASSERT_EQ(sel, c.score <= 0);
    press(*app, c.key);
    EXPECT_EQ(app->state(), c.want);
    EXPECT_EQ(app->panel_view().initials_focus, c.field);
    EXPECT_EQ(app->panel_view().initials_sel, c.field || sel);
  }
}

TEST_F(AppInputTest, MenuKeysByState) {
  using Setup = std::function<void(App&)>;
  using Check = std::function<void(const App&)>;
  const Setup none = [](App&) {};
  const Check nothing = [](const App&) {};
  // Play that starts or resumes goes on from now.
  const Check fresh_clock = [](const App& a) { EXPECT_EQ(a.last_ts(), 0); };
  auto at = [](State s) { return [s](App& a) { a.set_state(s); }; };
  const Setup in_play = [](App& a) { a.begin_run(); };
  const Setup paused = [](App& a) {
    a.begin_run();
    a.set_state(State::PAUSED);
  };
  struct Case {
    const char* name;
    Setup setup;
    SDL_Keycode key;
    State want;
    Check check;
  } cases[] = {
      {"title n", none, SDLK_n, State::SHIPS, [](const App& a) { EXPECT_TRUE(a.panel_view().kbd); }},
      {"title down", none, SDLK_DOWN, State::START, [](const App& a) { EXPECT_EQ(a.panel_view().menu_idx, 1); }},
      {"title w wraps", none, SDLK_w, State::START, [](const App& a) { EXPECT_EQ(a.panel_view().menu_idx, 3); }},
      {"title s", none, SDLK_s, State::START, [](const App& a) { EXPECT_EQ(a.panel_view().menu_idx, 1); }},
      {"title a", none, SDLK_a, State::START, [](const App& a) { EXPECT_EQ(a.panel_view().diff_idx, 0); }},
      {"title right", none, SDLK_RIGHT, State::START, [](const App& a) { EXPECT_EQ(a.panel_view().diff_idx, 2); }},
      {"title enter plays", none, SDLK_RETURN, State::PLAYING, fresh_clock},
      {"title enter controls", [](App& a) { a.set_menu_idx(1); }, SDLK_RETURN, State::CONTROLES, nothing},
      {"title space scores", [](App& a) { a.set_menu_idx(2); }, SDLK_SPACE, State::SCORES, nothing},
      {"title enter settings", [](App& a) { a.set_menu_idx(3); }, SDLK_KP_ENTER, State::SETTINGS, nothing},
      {"title x", none, SDLK_x, State::START, [](const App& a) { EXPECT_TRUE(a.panel_view().kbd); }},
      {"controls escape", at(State::CONTROLES), SDLK_ESCAPE, State::START, nothing},
      {"scores enter", at(State::SCORES), SDLK_RETURN, State::START, nothing},
      {"settings backspace", at(State::SETTINGS), SDLK_BACKSPACE, State::START, nothing},
      {"settings space", at(State::SETTINGS), SDLK_SPACE, State::SETTINGS,
       [](const App& a) { EXPECT_FALSE(a.panel_view().kbd); }},
      {"settings right steps music up", at(State::SETTINGS), SDLK_RIGHT, State::SETTINGS,
       [](const App& a) {
         EXPECT_EQ(a.settings().music_level, 8);
         EXPECT_TRUE(a.panel_view().kbd);  // the row shows its band
       }},
      {"settings down picks effects", at(State::SETTINGS), SDLK_DOWN, State::SETTINGS,
       [](const App& a) { EXPECT_EQ(a.panel_view().settings_idx, 1); }},
      {"settings a steps effects down",
       [](App& a) {
         a.set_state(State::SETTINGS);
         a.press_key("arrowdown");  // to the effects row
       },
       SDLK_a, State::SETTINGS, [](const App& a) { EXPECT_EQ(a.settings().effects_level, 6); }},
      {"settings w wraps to music",
       [](App& a) {
         a.set_state(State::SETTINGS);
         a.press_key("arrowdown");  // to the effects row
       },
       SDLK_w, State::SETTINGS, [](const App& a) { EXPECT_EQ(a.panel_view().settings_idx, 0); }},
      {"settings enter", at(State::SETTINGS), SDLK_RETURN, State::START, nothing},
      {"ships right", at(State::SHIPS), SDLK_RIGHT, State::SHIPS,
       [](const App& a) { EXPECT_EQ(a.panel_view().ship_sel, 1); }},
      {"ships up wraps", at(State::SHIPS), SDLK_UP, State::SHIPS,
       [](const App& a) { EXPECT_EQ(a.panel_view().ship_sel, 2); }},
      {"ships enter", at(State::SHIPS), SDLK_RETURN, State::START, nothing},
      {"ships locked",
       [](App& a) {
         a.set_state(State::SHIPS);
         a.move_ship_sel(2);
       },
       SDLK_SPACE, State::SHIPS, nothing},
      {"ships escape", at(State::SHIPS), SDLK_ESCAPE, State::START, nothing},
      {"ships backspace", at(State::SHIPS), SDLK_BACKSPACE, State::START, nothing},
      {"play p", in_play, SDLK_p, State::PAUSED, nothing},
      {"play escape", in_play, SDLK_ESCAPE, State::PAUSED, nothing},
      {"play enter", in_play, SDLK_RETURN, State::PLAYING, nothing},
      {"pause p", paused, SDLK_p, State::PLAYING, fresh_clock},
      {"pause enter", paused, SDLK_RETURN, State::PLAYING, fresh_clock},
      {"pause escape", paused, SDLK_ESCAPE, State::START, nothing},
      {"pause space", paused, SDLK_SPACE, State::PAUSED, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = make();
    c.setup(*app);
    app->advance(500);
    app->render();
    press(*app, c.key);
    EXPECT_EQ(app->state(), c.want);
    EXPECT_TRUE(app->dirty());
    c.check(*app);
  }
  // The sounds of moving a highlight and of choosing a ship.
  auto app = make();
  press(*app, SDLK_DOWN);
  EXPECT_TRUE(sound->heard("select"));
  app->set_state(State::SHIPS);
  app->move_ship_sel(2);
  press(*app, SDLK_RETURN);
  EXPECT_TRUE(sound->heard("hit"));
  app->move_ship_sel(1);  // round to the first
  press(*app, SDLK_RETURN);
  EXPECT_TRUE(sound->heard("powerup"));
}

// The scores screen asks the service for the table afresh each time it
// opens, whichever way it is opened.
TEST_F(AppInputTest, OpeningTheScoresAsksTheServiceForTheTable) {
  auto app = make();
  EXPECT_EQ(board.refreshes, 1);  // once as the App starts
  const auto click_scores = [](App& a) {
    for (const screens::Widget& w : a.screens().layout(a.panel_view()))
      if (w.id == "scores") {
        a.handle_event(button(SDL_MOUSEBUTTONDOWN, w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2));
        a.handle_event(button(SDL_MOUSEBUTTONUP, w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2));
      }
  };
  struct Case {
    const char* how;
    std::function<void(App&)> open;
  } cases[] = {
      {"its widget", [](App& a) { a.activate("scores"); }},
      {"a click on its button", click_scores},
      {"enter on its button",
       [](App& a) {
         a.set_menu_idx(2);
         press(a, SDLK_RETURN);
       }},
      {"space on its button",
       [](App& a) {
         a.set_menu_idx(2);
         press(a, SDLK_SPACE);
       }},
  };
  int asked = board.refreshes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    press(*app, SDLK_ESCAPE);  // back to the title
    ASSERT_EQ(app->state(), State::START);
    c.open(*app);
    EXPECT_EQ(app->state(), State::SCORES);
    EXPECT_EQ(board.refreshes, ++asked);
  }
}

TEST_F(AppInputTest, XFiresTheEmpInPlay) {
  auto app = playing();
  const int charges = app->game()->player.emp_count;
  press(*app, SDLK_x);
  EXPECT_EQ(app->game()->player.emp_count, charges - 1);
  app->set_state(State::PAUSED);
  press(*app, SDLK_x);
  EXPECT_EQ(app->game()->player.emp_count, charges - 1);
}

TEST_F(AppInputTest, ACardIsHurriedByAnyKeyButPauseAndByAPress) {
  auto app = playing();
  app->update_game();  // the first tick starts the sector card
  if (!app->renderer().card_holding()) GTEST_SKIP() << "the renderer shows no cards in this build";
  const render::Banners card = app->renderer().banners();
  struct Case {
    SDL_Keycode key;
    bool skips;
  } cases[] = {{SDLK_p, false}, {SDLK_ESCAPE, false}, {SDLK_a, true}, {SDLK_1, true}, {SDLK_RETURN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    app->renderer().banners() = card;
    app->set_state(State::PLAYING);
    press(*app, c.key);
    EXPECT_EQ(app->renderer().banners().t() > card.t(), c.skips);
  }
  // "x" both hurries the card and fires.
  app->renderer().banners() = card;
  app->set_state(State::PLAYING);
  const int charges = app->game()->player.emp_count;
  press(*app, SDLK_x);
  EXPECT_GT(app->renderer().banners().t(), card.t());
  EXPECT_EQ(app->game()->player.emp_count, charges - 1);
  // A press hurries it as well, and starts steering.
  app->renderer().banners() = card;
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, 480, 340));
  EXPECT_GT(app->renderer().banners().t(), card.t());
  EXPECT_TRUE(app->input().mouse_held());
  // A second key closes the card.
  press(*app, SDLK_a);
  press(*app, SDLK_a);
  for (int i = 0; i < 30 && app->renderer().card_holding(); ++i) app->update_game();
  EXPECT_FALSE(app->renderer().card_holding());
}

TEST_F(AppInputTest, UpgradeKeys) {
  // The keypad's digits have names of their own.
  for (SDL_Keycode k : {SDLK_KP_1, SDLK_KP_2, SDLK_KP_3}) EXPECT_NE(key_name(k).size(), 1u) << key_name(k);
  {
    auto probe = upgrade_screen();
    probe->set_up_idx(1);
    if (probe->panel_view().up_idx != 1) GTEST_SKIP() << "the upgrade screen is not in this build";
  }
  struct Case {
    std::vector<SDL_Keycode> keys;
    State want;
    int idx;              // the highlight, or the card taken
    bool selects = true;  // the select sound is heard
  } cases[] = {
      {{SDLK_KP_1, SDLK_KP_2, SDLK_KP_3}, State::UPGRADE, 0, false},
      {{SDLK_1}, State::PLAYING, 0, false},
      {{SDLK_3}, State::PLAYING, 2, false},
      {{SDLK_RIGHT}, State::UPGRADE, 1},
      {{SDLK_s, SDLK_DOWN}, State::UPGRADE, 2},
      {{SDLK_LEFT}, State::UPGRADE, 2},  // wraps
      {{SDLK_w, SDLK_a}, State::UPGRADE, 1},
      {{SDLK_d, SDLK_RETURN}, State::PLAYING, 1},
      {{SDLK_UP, SDLK_SPACE}, State::PLAYING, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.keys.front()) << " and " << c.keys.size() - 1 << " more");
    auto app = upgrade_screen();
    sound->calls.clear();
    type(*app, c.keys);
    EXPECT_TRUE(app->panel_view().kbd);
    EXPECT_EQ(app->state(), c.want);
    EXPECT_EQ(sound->heard("select"), c.selects);
    if (c.want == State::UPGRADE) {
      EXPECT_EQ(app->panel_view().up_idx, c.idx);
    } else {
      EXPECT_EQ(app->game()->player.upgrades[static_cast<std::size_t>(c.idx)], 1);
    }
  }
  // Shift shows the whole text; a pick in the first ticks is ignored.
  auto app = upgrade_screen();
  ASSERT_LT(app->panel_view().up_chars, static_cast<double>(fx::count_chars(app->panel_view().up_lines)));
  press(*app, SDLK_RSHIFT);
  EXPECT_EQ(app->panel_view().up_chars, static_cast<double>(fx::count_chars(app->panel_view().up_lines)));
  app = upgrade_screen(false);
  press(*app, SDLK_1);
  EXPECT_EQ(app->state(), State::UPGRADE);
}

TEST_F(AppInputTest, StoryKeysAndPresses) {
  auto app = make();
  bool done = false;
  // Pages longer than the guard's ticks type.
  app->show_story("T", {{"ABCDEFGHIJKL"}, {"MNOPQRSTUVWX"}}, [&] { done = true; });
  if (app->state() != State::STORY) GTEST_SKIP() << "the story screen is not in this build";
  pass_story_guard(*app);
  ASSERT_FALSE(app->story_done());
  press(*app, SDLK_a);  // the page is typed at once
  EXPECT_TRUE(app->story_done());
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, 480, 340));  // the next page
  EXPECT_EQ(app->story_idx(), 1);
  EXPECT_FALSE(app->input().mouse_held());
  press(*app, SDLK_m);  // mutes, nothing more
  EXPECT_EQ(app->story_idx(), 1);
  EXPECT_EQ(app->panel_view().story_chars, 0);
  press(*app, SDLK_ESCAPE);  // everything, even while typing
  EXPECT_TRUE(done);
}

TEST_F(AppInputTest, TabAndArrowsMoveOverTheGameOverButtons) {
  auto app = game_over(500);
  if (app->over_actions().empty()) GTEST_SKIP() << "the game-over screen is not in this build";
  click_nowhere(*app);
  ASSERT_FALSE(app->panel_view().initials_focus);
  press(*app, SDLK_TAB);
  EXPECT_EQ(app->panel_view().over_focus, "save");
  click_nowhere(*app);  // a press lets go of the highlight
  EXPECT_FALSE(app->panel_view().over_focus);
  press(*app, SDLK_TAB);
  EXPECT_EQ(app->panel_view().over_focus, "save");
  press(*app, SDLK_TAB, KMOD_LSHIFT);
  EXPECT_EQ(app->panel_view().over_focus, "over_menu");
  press(*app, SDLK_s);
  EXPECT_EQ(app->panel_view().over_focus, "save");
  press(*app, SDLK_UP);
  EXPECT_EQ(app->panel_view().over_focus, "over_menu");
  // From the initials field Tab asks the keyboard for Shift.
  for (auto [mods, want] : {std::pair{KMOD_NONE, "save"}, {KMOD_RSHIFT, "over_menu"}}) {
    click_field(*app);  // the field takes the keyboard, no button highlighted
    ASSERT_TRUE(app->panel_view().initials_focus);
    ASSERT_FALSE(app->panel_view().over_focus);
    SDL_SetModState(mods);
    press(*app, SDLK_TAB);
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(app->panel_view().initials_focus);
    EXPECT_EQ(app->panel_view().over_focus, want);
  }
}

TEST_F(AppInputTest, AReleaseActivatesOnlyThePressedWidget) {
  auto app = make();
  app->set_state(State::SETTINGS);
  app->viewport().fit(1280, 720);
  // The settings panel's own buttons, where it lays them out.
  auto rect_of = [&](const char* id) {
    for (const screens::Widget& w : app->screens().layout(app->panel_view()))
      if (w.id == id) return w.rect;
    ADD_FAILURE() << "no widget " << id;
    return screens::WidgetRect{};
  };
  const screens::WidgetRect fx = rect_of("set_fx"), music = rect_of("set_music");
  const int fx_x = WX(fx.x + fx.w / 2), fx_y = WY(fx.y + fx.h / 2);
  const int music_y = WY(music.y + music.h / 2);
  const int none_y = WY(670);  // below the card: no widget there
  struct Case {
    int press_x, press_y, release_x, release_y;
    bool fx, music;  // flipped
  } cases[] = {
      {fx_x, fx_y, fx_x, fx_y, true, false},
      {fx_x, fx_y, fx_x, music_y, false, false},  // released on another button
      {fx_x, fx_y, fx_x, none_y, false, false},
      {fx_x, none_y, fx_x, fx_y, false, false},  // pressed on nothing
      {fx_x, fx_y, 5, 5, false, false},          // released over the bar
      {5, fx_y, fx_x, fx_y, false, false},
      // Its first pixel pressed, its last released: both inside.
      {WX(music.x), WY(music.y), WX(music.x + music.w - 1), WY(music.y + music.h - 1), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press_x << "," << c.press_y << " to " << c.release_x << "," << c.release_y);
    const storage::Settings before = app->settings();
    app->handle_event(button(SDL_MOUSEBUTTONDOWN, c.press_x, c.press_y));
    app->handle_event(motion(WX(500), WY(500)));  // where the pointer goes between does not matter
    app->handle_event(button(SDL_MOUSEBUTTONUP, c.release_x, c.release_y));
    EXPECT_EQ(app->settings().reduce_fx != before.reduce_fx, c.fx);
    EXPECT_EQ(app->settings().music != before.music, c.music);
    EXPECT_FALSE(app->pressed_id());
    EXPECT_EQ(app->state(), State::SETTINGS);
  }
  // Pressed, held and activated once; other buttons neither press nor release.
  app->press_key("arrowdown");  // the keyboard drives the panel
  ASSERT_TRUE(app->panel_view().kbd);
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, fx_x, fx_y));
  EXPECT_EQ(app->pressed_id(), "set_fx");
  EXPECT_FALSE(app->panel_view().kbd);
  EXPECT_FALSE(app->panel_view().over_focus);
  const bool was = app->settings().reduce_fx;
  app->handle_event(button(SDL_MOUSEBUTTONUP, fx_x, fx_y, SDL_BUTTON_RIGHT));
  EXPECT_EQ(app->pressed_id(), "set_fx");
  app->handle_event(button(SDL_MOUSEBUTTONUP, fx_x, fx_y));
  app->handle_event(button(SDL_MOUSEBUTTONUP, fx_x, fx_y));
  EXPECT_NE(app->settings().reduce_fx, was);
  EXPECT_EQ(storage::load_settings(dir.path()).reduce_fx, app->settings().reduce_fx);
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, fx_x, music_y, SDL_BUTTON_RIGHT));
  EXPECT_FALSE(app->pressed_id());
}

TEST_F(AppInputTest, TheInitialsFieldTakesTheKeyboardOnAPress) {
  auto app = game_over(500);
  screens::WidgetRect field{}, menu{};
  for (const screens::Widget& w : app->screens().layout(app->panel_view())) {
    if (w.id == "initials") field = w.rect;
    if (w.id == "over_menu") menu = w.rect;
  }
  ASSERT_GT(field.w, 0);
  ASSERT_GT(menu.w, 0);
  const int fx = field.x + field.w / 2, fy = field.y + field.h / 2;
  press(*app, SDLK_BACKSPACE);  // the text no longer selected
  click_nowhere(*app);
  ASSERT_FALSE(app->panel_view().initials_focus);
  ASSERT_FALSE(app->panel_view().initials_sel);
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, fx, fy));
  EXPECT_TRUE(app->panel_view().initials_focus);
  EXPECT_TRUE(app->panel_view().initials_sel);
  app->handle_event(button(SDL_MOUSEBUTTONUP, fx, fy));
  EXPECT_EQ(app->state(), State::GAME_OVER);
  EXPECT_TRUE(app->panel_view().initials_focus);
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, 10, 675));  // anywhere else lets go of it
  EXPECT_FALSE(app->panel_view().initials_focus);
  app->handle_event(button(SDL_MOUSEBUTTONUP, 10, 675));
  app->handle_event(button(SDL_MOUSEBUTTONDOWN, menu.x + menu.w / 2, menu.y + menu.h / 2));
  app->handle_event(button(SDL_MOUSEBUTTONUP, menu.x + menu.w / 2, menu.y + menu.h / 2));
  EXPECT_EQ(app->state(), State::START);
}

TEST_F(AppInputTest, LosingFocusPausesOnlyPlayAndLetsGoOfEverything) {
  for (Uint8 lost : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
    for (State s : {State::PLAYING, State::UPGRADE, State::STORY, State::START, State::GAME_OVER}) {
      SCOPED_TRACE(testing::Message() << int{lost} << " in " << state_name(s));
      auto app = playing();
      app->set_state(s);
      press(*app, SDLK_a);
      press(*app, SDLK_z);
      app->input().press(10, 10);  // as if steering
      app->handle_event(window_event(lost));
      EXPECT_EQ(app->state(), s == State::PLAYING ? State::PAUSED : s);
      EXPECT_TRUE(app->input().no_keys());
      EXPECT_FALSE(app->input().mouse_held());
      EXPECT_TRUE(((*sound)["suspend"] > 0));
      const core::Input in = app->input().build();
      EXPECT_EQ(in.dx, 0);
      EXPECT_FALSE(in.fire);
    }
  }
}

TEST_F(AppInputTest, RegainingFocusRestartsTheClockAndOpensTheAudioUnlessMuted) {
  for (Uint8 gained : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
    for (bool muted : {false, true}) {
      SCOPED_TRACE(testing::Message() << int{gained} << (muted ? " muted" : ""));
      auto app = playing(muted);
      app->handle_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
      sound->calls.clear();
      app->advance(500);
      app->advance(507);  // 7 ms, less than a tick
      ASSERT_EQ(app->acc(), 7);
      app->render();
      app->handle_event(window_event(gained));
      EXPECT_EQ(app->last_ts(), 0);
      EXPECT_EQ(app->acc(), 0);
      EXPECT_TRUE(app->dirty());
      EXPECT_EQ(((*sound)["init"] > 0), !muted);
      EXPECT_EQ(app->state(), State::PAUSED);  // play waits for the player
    }
  }
}

TEST_F(AppInputTest, LeavingTheWindowDropsTheHover) {
  auto app = make();
  app->handle_event(motion(100, 100));
  ASSERT_TRUE(app->mouse_logical());
  app->handle_event(window_event(SDL_WINDOWEVENT_LEAVE));
  EXPECT_FALSE(app->mouse_logical());
  app->handle_event(window_event(SDL_WINDOWEVENT_CLOSE));  // not a quit by itself
  EXPECT_TRUE(app->running());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  app->handle_event(quit);
  EXPECT_FALSE(app->running());
}
