/*
 * Drives an App with no window by handing it controller events and checks the state, panel view
 * and flight input that come out. Most tests build SDL events by hand and pass them straight to
 * the App, so pads are just instance ids and no SDL device exists. The last test instead sets the
 * state of a virtual joystick and pumps SDL's own queue, which also covers plugging in and pulling
 * out. Time moves only through update_game, so guards and auto-repeat are counted in ticks. A test
 * must write its player file before it builds the App.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "recording_audio.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

// The type and the state field must agree, so both come from the one flag. The zeroed event leaves
// timestamp and padding at 0.
SDL_Event pad_button_event(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(b);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// The value is SDL's raw axis reading: -32768 to 32767 for a stick, with down positive on Y, and 0
// to 32767 for a trigger.
SDL_Event pad_axis_event(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// For a removal SDL puts the instance id in which, the same id button and axis events carry. For
// an added device it would be a device index instead.
SDL_Event pad_device_event(Uint32 type, Sint32 which) {
  SDL_Event e{};
  e.type = type;
  e.cdevice.which = which;
  return e;
}

// The App without a window, on a data folder of its own, its prologue seen.
class AppPadTest : public AppFixture {
 protected:
  // The prologue flag is settled before the App is built. Passing false is how a test gets
  // start_game to open the story instead of play.
  std::unique_ptr<App> make(bool intro_seen = true) {
    prologue_seen(intro_seen);
    return new_app();
  }
  // The player file of a player who has seen the prologue and saved these initials.
  void saved_initials(const char* initials) {
    // The stream is a temporary, so the file is closed and complete when this statement ends,
    // ready for the App built next. The initials are pasted in unescaped, so they must hold no
    // quote or backslash.
    std::ofstream(dir.path() / "player.json") << R"({"intro_seen": true, "initials": ")" << initials << R"("})";
  }
  // Press and release together, so no button stays held and the next tap is a fresh press.
  static void tap(App& app, SDL_GameControllerButton b, SDL_JoystickID pad = 0) {
    app.handle_event(pad_button_event(pad, b, true));
    app.handle_event(pad_button_event(pad, b, false));
  }
  static void hold(App& app, SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 0) {
    app.handle_event(pad_button_event(pad, b, down));
  }
  // Takes fractions of full travel from -1 to 1; anything larger would not fit a Sint16. 0.2
  // becomes 6553. X and Y go as two events, so for a moment the App sees the new X with the old Y.
  static void stick(App& app, double x, double y, SDL_JoystickID pad = 0) {
    app.handle_event(pad_axis_event(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767)));
    app.handle_event(pad_axis_event(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767)));
  }
};

}  // namespace

// Each row names a screen, one button and the state it must lead to. Rows that expect no change
// matter as much as the others: they show that a button without a meaning there is ignored.
TEST_F(AppPadTest, EveryScreenTakesThePadThroughItsKeyTable) {
  using Setup = std::function<void(App&)>;
  using Check = std::function<void(const App&)>;
  const Setup title = [](App&) {};
  // The state is captured by value, because the setup runs long after this call has returned.
  auto at = [](State s) { return [s](App& a) { a.set_state(s); }; };
  const Setup in_play = [](App& a) { a.begin_run(); };
  const Setup paused = [](App& a) {
    a.begin_run();
    a.set_state(State::PAUSED);
  };
  const Setup upgrade = [](App& a) {
    a.begin_run();
    open_upgrade_screen(a);
  };
  // The guard has to run out first, since the screen ignores buttons until then. With the field
  // still focused, A would save and down would change a letter, so the focus is dropped to reach
  // the screen's own keys.
  const Setup over = [](App& a) {
    a.begin_run();
    a.game()->score = 500;
    a.set_state(State::GAME_OVER);
    pass_over_guard(a);
    click_nowhere(a);  // the field lets go of the keyboard
  };
  const Check nothing = [](const App&) {};
  struct Case {
    const char* name;
    Setup setup;
    SDL_GameControllerButton button;
    State want;
    Check check;
  } cases[] = {
      {"title A plays", title, SDL_CONTROLLER_BUTTON_A, State::PLAYING, nothing},
      {"title start plays", title, SDL_CONTROLLER_BUTTON_START, State::PLAYING, nothing},
      {"title Y ships", title, SDL_CONTROLLER_BUTTON_Y, State::SHIPS, nothing},
      {"title down", title, SDL_CONTROLLER_BUTTON_DPAD_DOWN, State::START,
       [](const App& a) {
         EXPECT_EQ(a.panel_view().menu_idx, 1);
         EXPECT_TRUE(a.panel_view().kbd);  // the menu shows its highlight
       }},
      {"title right", title, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, State::START,
       [](const App& a) { EXPECT_EQ(a.panel_view().diff_idx, 2); }},
      {"title X nothing", title, SDL_CONTROLLER_BUTTON_X, State::START, nothing},
      {"ships right", at(State::SHIPS), SDL_CONTROLLER_BUTTON_DPAD_RIGHT, State::SHIPS,
       [](const App& a) { EXPECT_EQ(a.panel_view().ship_sel, 1); }},
      {"ships B", at(State::SHIPS), SDL_CONTROLLER_BUTTON_B, State::START, nothing},
      {"ships A picks quetzal", at(State::SHIPS), SDL_CONTROLLER_BUTTON_A, State::START, nothing},
      {"ships Y nothing", at(State::SHIPS), SDL_CONTROLLER_BUTTON_Y, State::SHIPS, nothing},
      {"controls back", at(State::CONTROLES), SDL_CONTROLLER_BUTTON_BACK, State::START, nothing},
      {"settings B", at(State::SETTINGS), SDL_CONTROLLER_BUTTON_B, State::START, nothing},
      {"settings left", at(State::SETTINGS), SDL_CONTROLLER_BUTTON_DPAD_LEFT, State::SETTINGS,
       [](const App& a) { EXPECT_EQ(a.settings().music_level, 6); }},
      {"upgrade right", upgrade, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, State::UPGRADE,
       [](const App& a) { EXPECT_EQ(a.panel_view().up_idx, 1); }},
      {"upgrade A picks", upgrade, SDL_CONTROLLER_BUTTON_A, State::PLAYING, nothing},
      {"play start pauses", in_play, SDL_CONTROLLER_BUTTON_START, State::PAUSED, nothing},
      {"play B pauses", in_play, SDL_CONTROLLER_BUTTON_B, State::PAUSED, nothing},
      {"play A does not pause", in_play, SDL_CONTROLLER_BUTTON_A, State::PLAYING, nothing},
      {"play X fires the EMP", in_play, SDL_CONTROLLER_BUTTON_X, State::PLAYING,
       [](const App& a) { EXPECT_EQ(a.game()->player.emp_count, 1); }},
      {"pause A resumes", paused, SDL_CONTROLLER_BUTTON_A, State::PLAYING, nothing},
      {"pause start resumes", paused, SDL_CONTROLLER_BUTTON_START, State::PLAYING, nothing},
      {"pause B quits", paused, SDL_CONTROLLER_BUTTON_B, State::START, nothing},
      {"over A opens the field", over, SDL_CONTROLLER_BUTTON_A, State::GAME_OVER,
       [](const App& a) {
         EXPECT_TRUE(a.panel_view().initials_focus);
         EXPECT_EQ(a.panel_view().initials_cursor, 0);
       }},
      {"over down focuses a button", over, SDL_CONTROLLER_BUTTON_DPAD_DOWN, State::GAME_OVER,
       [](const App& a) { EXPECT_TRUE(a.panel_view().over_focus.has_value()); }},
      {"over B leaves", over, SDL_CONTROLLER_BUTTON_B, State::START, nothing},
  };
  // A new App for each row, so no screen, selection or held button carries over from the row
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = make();
    c.setup(*app);
    app->handle_event(pad_button_event(0, c.button, true));
    // Checked between press and release: the press itself must act, not the letting go.
    EXPECT_EQ(app->state(), c.want);
    // Holds for the rows where the button does nothing too: any press makes the pad the last
    // device used.
    EXPECT_TRUE(app->pad_last());
    c.check(*app);
    app->handle_event(pad_button_event(0, c.button, false));
  }
}

TEST_F(AppPadTest, StoryAdvancesOnAnyButtonAndBSkipsIt) {
  auto app = make(false);
  app->start_game();
  ASSERT_EQ(app->state(), State::STORY);
  pass_story_guard(*app);
  // The page must still be typing here, or the tap below would not show that a button completes
  // it.
  ASSERT_FALSE(app->story_done());
  EXPECT_EQ(app->panel_view().story_hint, std::string(STORY_HINT));  // nothing pressed yet
  tap(*app, SDL_CONTROLLER_BUTTON_A);                                // the page is typed at once
  EXPECT_TRUE(app->story_done());
  // The hint follows the last device used, so the first pad press swaps it.
  EXPECT_EQ(app->panel_view().story_hint, std::string(PAD_STORY_HINT));
  // One B goes straight to play, where another A would only have moved the story on.
  tap(*app, SDL_CONTROLLER_BUTTON_B);  // everything
  EXPECT_EQ(app->state(), State::PLAYING);
}

TEST_F(AppPadTest, TheGameOverScreenTakesNoButtonInItsFirstHalfSecond) {
  saved_initials("AAA");
  auto app = new_app();
  app->begin_run();
  app->game()->score = 900;
  app->set_state(State::GAME_OVER);
  ASSERT_TRUE(app->panel_view().initials_focus);
  ASSERT_EQ(app->panel_view().initials, "AAA");
  // Taps at every tick of the guard, its last one included. With a guard of 30, the taps come
  // after 0 to 29 updates, and the update after the loop is the 30th. Updating on the last pass as
  // well would open the screen before the checks.
  for (int t = 0; t < OVER_GUARD; ++t) {
    tap(*app, SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(*app, SDL_CONTROLLER_BUTTON_A);
    if (t + 1 < OVER_GUARD) app->update_game();
  }
  // Up would have changed the first letter and A would have saved the record, so these two checks
  // cover both buttons.
  EXPECT_EQ(app->panel_view().initials, "AAA");
  EXPECT_FALSE(app->panel_view().score_saved);
  app->update_game();
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_UP);
  // The same tap now counts, and up takes A to B.
  EXPECT_EQ(app->panel_view().initials, "BAA");
}

TEST_F(AppPadTest, TheInitialsFieldFromThePad) {
  saved_initials("AAA");
  auto app = new_app();
  app->begin_run();
  app->game()->score = 900;
  app->set_state(State::GAME_OVER);
  pass_over_guard(*app);
  ASSERT_EQ(app->panel_view().initials, "AAA");
  click_nowhere(*app);  // the field lets go of the keyboard
  ASSERT_FALSE(app->panel_view().initials_focus);
  tap(*app, SDL_CONTROLLER_BUTTON_A);  // into the field
  ASSERT_TRUE(app->panel_view().initials_focus);
  // Starting from AAA, two ups make the first letter C, and one down on the second wraps from A
  // back to Z. The cursor then stops at index 2, which leaves the third letter an A: CZA.
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_UP);
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_UP);
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // stays on the third letter
  tap(*app, SDL_CONTROLLER_BUTTON_X);           // types nothing
  tap(*app, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(app->panel_view().initials, "CZA");
  EXPECT_EQ(app->panel_view().initials_cursor, 2);
  EXPECT_FALSE(app->panel_view().initials_sel);
  EXPECT_EQ(app->state(), State::GAME_OVER);

  // B leaves the field like Tab; A from the field saves like Enter.
  tap(*app, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(app->panel_view().initials_focus);
  EXPECT_TRUE(app->panel_view().over_focus.has_value());
  // A highlighted button would take the next A press for itself, so the highlight is cleared to
  // let A open the field again.
  click_nowhere(*app);  // and no button highlighted
  ASSERT_FALSE(app->panel_view().over_focus);
  tap(*app, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(app->panel_view().initials_focus);
  // The same button has two meanings: outside the field A opens it, inside it saves.
  tap(*app, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(app->panel_view().score_saved);
  EXPECT_FALSE(app->panel_view().initials_focus);
  EXPECT_EQ(app->stored_initials(), "CZA");
}

TEST_F(AppPadTest, TheStickSteersAndTheTriggerFires) {
  auto app = make();
  app->begin_run();
  // x and y are the stick's position, dx and dy the movement expected for one step. 6.5 is the
  // full speed of a held direction, and each axis reaches it separately, so a diagonal is not
  // scaled down.
  struct Case {
    double x, y;
    double dx, dy;
  } cases[] = {
      {0, 0, 0, 0},         {0.2, -0.1, 0, 0},  // at rest inside the dead zone: no drift
      {1, 0, 6.5, 0},       {1, 1, 6.5, 6.5},   // a full diagonal no faster than two keys
      {-1, -1, -6.5, -6.5},
  };
  for (const Case& c : cases) {
    stick(*app, c.x, c.y);
    const core::Input in = app->input().build();
    EXPECT_NEAR(in.dx, c.dx, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(in.dy, c.dy, 1e-3) << c.x << "," << c.y;
    EXPECT_FALSE(in.fire);
    EXPECT_EQ(app->state(), State::PLAYING);  // the stick never presses menu keys in play
  }
  // The stick adds to the D-pad, but never past the keys' speed.
  stick(*app, 0.5, 0);
  // The button alone gives 6.5, so with the half push added the sum has to be capped. The check
  // after the release shows that the stick alone stays below it.
  hold(*app, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_DOUBLE_EQ(app->input().build().dx, 6.5);
  hold(*app, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_LT(app->input().build().dx, 6.5);

  // Half of 32767 is about 16383, so 16000 falls just short and 17000 is just past it.
  app->handle_event(pad_axis_event(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16000));
  EXPECT_FALSE(app->input().build().fire);  // not yet half way
  app->handle_event(pad_axis_event(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 17000));
  EXPECT_TRUE(app->input().build().fire);
  // The trigger goes back to 0 first, so the shot that follows can only come from A.
  app->handle_event(pad_axis_event(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
  hold(*app, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(app->input().build().fire);

  // And the ship really moves by it.
  hold(*app, SDL_CONTROLLER_BUTTON_A, false);
  stick(*app, -1, 0);
  // One update moves the ship by exactly one step's dx, here the full 6.5 to the left.
  const double x0 = app->game()->player.x;
  app->update_game();
  EXPECT_NEAR(app->game()->player.x, x0 - 6.5, 1e-9);
}

TEST_F(AppPadTest, TheStickStepsMenusWithAutoRepeatOnTheTick) {
  auto app = make();
  app->set_state(State::SHIPS);
  // Counted after the screen change, so a sound made by opening the screen is not taken for a menu
  // step.
  const int before = (*sound)["select"];
  const int ship0 = app->panel_view().ship_sel;
  stick(*app, 0, 0.9);  // down: one step at once
  // The step comes with the event itself, before any tick, and the selection wraps round the three
  // ships.
  EXPECT_EQ(app->panel_view().ship_sel, (ship0 + 1) % 3);
  std::vector<int> steps;
  for (int tick = 1; tick <= 40; ++tick) {
    const int was = app->panel_view().ship_sel;
    app->update_game();
    if (app->panel_view().ship_sel != was) steps.push_back(tick);
  }
  // Held down, the stick waits 24 ticks for its first repeat, then steps again after 8 and 7 more.
  // The loop ends at tick 40, before a fourth.
  EXPECT_EQ(steps, (std::vector<int>{24, 32, 39}));
  stick(*app, 0, 0.3);  // back inside the threshold: no more steps
  const int sel = app->panel_view().ship_sel;
  // 40 ticks are more than the 24 of the first wait, so a repeat still running would show.
  for (int tick = 0; tick < 40; ++tick) app->update_game();
  EXPECT_EQ(app->panel_view().ship_sel, sel);
  EXPECT_GT((*sound)["select"], before);
}

// A push that began as steering must not turn into menu steps when the screen changes under it.
TEST_F(AppPadTest, AStickHeldWhenPlayStopsStepsNothingUntilPushedAgain) {
  auto app = make();
  app->begin_run();
  stick(*app, 0, 1);
  app->update_game();
  tap(*app, SDL_CONTROLLER_BUTTON_START);
  ASSERT_EQ(app->state(), State::PAUSED);
  app->set_state(State::SHIPS);
  const int sel = app->panel_view().ship_sel;
  // Well past the 24 ticks after which a held push would repeat.
  for (int tick = 0; tick < 60; ++tick) app->update_game();
  // A held stick keeps sending slightly different readings. This one is a new event but not a new
  // push, so it must not step.
  stick(*app, 0.05, 0.95);
  EXPECT_EQ(app->panel_view().ship_sel, sel);
  // Only coming back to the centre arms the stick again; the next push then steps at once.
  stick(*app, 0, 0);
  stick(*app, 0, 1);
  EXPECT_EQ(app->panel_view().ship_sel, (sel + 1) % 3);
}

TEST_F(AppPadTest, UnpluggingAPadInPlayPausesAndLetsGoOfItsButtons) {
  auto app = make();
  app->begin_run();
  // Fire, a direction button and the stick are all held on one pad, so its removal has to clear
  // three kinds of input. The stick pushes down and the button left, so dx and dy each have
  // something to lose.
  hold(*app, SDL_CONTROLLER_BUTTON_A, true, 7);
  hold(*app, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 7);
  stick(*app, 0, 1, 7);
  ASSERT_TRUE(app->input().build().fire);
  app->handle_event(pad_device_event(SDL_CONTROLLERDEVICEREMOVED, 7));
  EXPECT_EQ(app->state(), State::PAUSED);
  const core::Input in = app->input().build();
  EXPECT_FALSE(in.fire);
  EXPECT_EQ(in.dx, 0);
  EXPECT_EQ(in.dy, 0);
  // A release that arrives after the pad has gone is harmless.
  hold(*app, SDL_CONTROLLER_BUTTON_A, false, 7);
  // Outside play the pad's leaving changes no screen.
  app->set_state(State::SETTINGS);
  // Pad 8 has sent nothing before, so this also covers the removal of a pad with nothing held.
  app->handle_event(pad_device_event(SDL_CONTROLLERDEVICEREMOVED, 8));
  EXPECT_EQ(app->state(), State::SETTINGS);
}

TEST_F(AppPadTest, FocusLossReleasesPadButtonsLikeKeys) {
  auto app = make();
  app->begin_run();
  hold(*app, SDL_CONTROLLER_BUTTON_A, true);
  // The stick is never centred by an event, so the dx of 0 below comes from the focus loss alone.
  stick(*app, 1, 0);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  app->handle_event(lost);
  EXPECT_EQ(app->state(), State::PAUSED);
  EXPECT_FALSE(app->input().build().fire);
  EXPECT_EQ(app->input().build().dx, 0);
}

TEST_F(AppPadTest, TwoPadsAtOnce) {
  auto app = make();
  app->begin_run();
  hold(*app, SDL_CONTROLLER_BUTTON_A, true, 1);
  hold(*app, SDL_CONTROLLER_BUTTON_A, true, 2);
  // Held buttons belong to their pad: a release from one must not clear the same button on
  // another.
  hold(*app, SDL_CONTROLLER_BUTTON_A, false, 1);
  EXPECT_TRUE(app->input().build().fire);  // the other pad still holds it
  hold(*app, SDL_CONTROLLER_BUTTON_A, false, 2);
  EXPECT_FALSE(app->input().build().fire);
  // Both sticks pushing the same way move no faster than one.
  stick(*app, 1, 0, 1);
  stick(*app, 1, 0, 2);
  EXPECT_DOUBLE_EQ(app->input().build().dx, 6.5);
  // The sticks are added before the cap, so opposite full pushes cancel out.
  stick(*app, -1, 0, 2);
  EXPECT_NEAR(app->input().build().dx, 0, 1e-9);
  // Unplugging one leaves the other steering.
  app->handle_event(pad_device_event(SDL_CONTROLLERDEVICEREMOVED, 2));
  EXPECT_EQ(app->state(), State::PAUSED);
  // Pad 1's stick still stands at full right from its last event. Nothing is sent again, so the
  // 6.5 below shows that its position outlived both the pause and the other pad's removal.
  tap(*app, SDL_CONTROLLER_BUTTON_START, 1);
  EXPECT_EQ(app->state(), State::PLAYING);
  EXPECT_DOUBLE_EQ(app->input().build().dx, 6.5);
}

TEST_F(AppPadTest, KeyboardAndMouseTakeTheScreensBack) {
  auto app = make();
  tap(*app, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(app->panel_view().pad);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_DOWN;
  app->handle_event(k);
  EXPECT_FALSE(app->panel_view().pad);
  // A tenth of full travel lies inside the dead zone. If such events counted, a pad lying on the
  // desk would keep taking the prompts from the keyboard.
  stick(*app, 0.1, 0.1);  // resting noise claims nothing
  EXPECT_FALSE(app->pad_last());
}

// A pad SDL itself reports: its virtual joystick goes through the same
// controller layer, events and mappings as a plugged-in one.
class VirtualPad {
 public:
  // SDL's joystick subsystem must be running already. Attaching gives a device index, which
  // opening then needs. If either step fails, joystick_ stays null and ok() is false, while detach
  // still undoes whatever did succeed.
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description whose version does not match.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // One axis and one button for each controller constant, so the constants serve directly as
    // indexes in button() and axis().
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Prueba";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { detach(); }
  bool ok() const { return joystick_ != nullptr; }
  // Closes the handle before the device goes, and resets both members so that a second call does
  // nothing. The test relies on this: it detaches by hand, then replaces the object, whose
  // destructor runs only after the new pad is attached.
  void detach() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  // Only stores the state; the event appears at the next joystick update. A press and release with
  // no pump between them would leave no change to report.
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// Hands every pending SDL event to the App, as the frame loop does.
void pump(App& app) {
  // Compares the virtual pad's stored state with the last one reported and queues the differences,
  // so they are there for the poll below.
  SDL_JoystickUpdate();
  SDL_Event e;
  while (SDL_PollEvent(&e)) app.handle_event(e);
}

TEST_F(AppPadTest, APadPluggedInMidRunStartsFliesAndPausesAGame) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    // The inner block destroys the pad and the App before the controller subsystem is shut down
    // after it.
    auto app = make();
    app->begin_run();
    app->set_state(State::START);  // a run went on before; back on the title now
    // Attached after the App exists, so the App can learn of it only through SDL's device event.
    auto pad = std::make_unique<VirtualPad>();
    if (!pad->ok()) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    pump(*app);
    ASSERT_EQ(app->pads().size(), 1u);

    pad->button(SDL_CONTROLLER_BUTTON_A, true);  // INICIO
    pump(*app);
    pad->button(SDL_CONTROLLER_BUTTON_A, false);
    pump(*app);
    ASSERT_EQ(app->state(), State::PLAYING);

    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);  // fly right, firing with the trigger
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump(*app);
    const double x0 = app->game()->player.x;
    for (int i = 0; i < 10; ++i) app->update_game();
    EXPECT_GT(app->game()->player.x, x0);
    EXPECT_TRUE(app->input().build().fire);

    pad->button(SDL_CONTROLLER_BUTTON_START, true);
    pump(*app);
    EXPECT_EQ(app->state(), State::PAUSED);
    pad->button(SDL_CONTROLLER_BUTTON_START, false);
    pad->button(SDL_CONTROLLER_BUTTON_A, true);  // resume
    pump(*app);
    EXPECT_EQ(app->state(), State::PLAYING);

    // A and the trigger are still pressed at this point, so fire going false below proves that the
    // removal let go of both.
    pad->detach();  // pulled out mid-run
    pump(*app);
    EXPECT_EQ(app->state(), State::PAUSED);
    EXPECT_EQ(app->pads().size(), 0u);
    EXPECT_FALSE(app->input().build().fire);

    // Plugged in again while the run waits: it is opened without a restart.
    pad = std::make_unique<VirtualPad>();
    pump(*app);
    EXPECT_EQ(app->pads().size(), 1u);
    // Plugging a pad in does not resume the run; that still takes a button.
    EXPECT_EQ(app->state(), State::PAUSED);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
