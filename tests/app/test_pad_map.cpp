#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input/pad_map.hpp"

using namespace vextaris::app;

TEST(PadMap, ButtonsBecomeTheKeysOfEachTable) {
  using B = PadButton;
  using M = PadMode;
  struct Case {
    B button;
    M mode;
    const char* key;
  } cases[] = {
      {B::UP, M::MENU, "arrowup"},
      {B::DOWN, M::PLAY, "arrowdown"},
      {B::LEFT, M::TITLE, "arrowleft"},
      {B::RIGHT, M::MENU, "arrowright"},
      {B::A, M::MENU, "enter"},
      {B::A, M::TITLE, "enter"},
      {B::A, M::PLAY, " "},
      {B::B, M::MENU, "escape"},
      {B::B, M::PLAY, "escape"},
      {B::X, M::PLAY, "x"},
      {B::Y, M::TITLE, "n"},
      {B::Y, M::MENU, ""},
      {B::Y, M::PLAY, ""},
      {B::START, M::PLAY, "p"},
      {B::START, M::MENU, "enter"},
      {B::START, M::TITLE, "enter"},
      {B::BACK, M::MENU, "escape"},
      {B::BACK, M::PLAY, "escape"},
      {B::A, M::INITIALS, "enter"},
      {B::B, M::INITIALS, "tab"},
      {B::X, M::INITIALS, ""},
      {B::BACK, M::INITIALS, "escape"},
  };
  for (const Case& c : cases) {
    const PadAction a = pad_action(c.button, c.mode);
    EXPECT_EQ(a.key, c.key) << static_cast<int>(c.button) << " in mode " << static_cast<int>(c.mode);
    EXPECT_EQ(a.letter_step, 0);
    EXPECT_EQ(a.cursor_step, 0);
  }
  // In the field the D-pad edits instead of pressing keys.
  EXPECT_EQ(pad_action(B::UP, M::INITIALS).letter_step, 1);
  EXPECT_EQ(pad_action(B::DOWN, M::INITIALS).letter_step, -1);
  EXPECT_EQ(pad_action(B::RIGHT, M::INITIALS).cursor_step, 1);
  EXPECT_EQ(pad_action(B::LEFT, M::INITIALS).cursor_step, -1);
  EXPECT_EQ(pad_action(B::LEFT, M::INITIALS).key, "");
}

TEST(PadMap, StickSpeedHasARadialDeadZoneAndTheKeysCap) {
  struct Case {
    Stick in;
    double dx, dy;
  } cases[] = {
      {{0, 0}, 0, 0},        {{0.24, 0}, 0, 0},
      {{0.25, 0}, 0, 0},                                         // the speed starts at 0 on the edge
      {{0.15, 0.15}, 0, 0},                                      // inside the circle, whatever each axis says
      {{0.625, 0}, 3.25, 0},                                     // half way from the edge to full travel: half speed
      {{1, 0}, 6.5, 0},                                          // full travel: the keys' speed
      {{0, -1}, 0, -6.5},                                        // up is negative
      {{1, 1}, 6.5, 6.5},                                        // a full diagonal stays at 6.5 per axis
      {{-1, 1}, -6.5, 6.5},  {{axis_unit(-32768), 0}, -6.5, 0},  // SDL's full negative travel is one step longer
  };
  for (const Case& c : cases) {
    const Stick m = stick_motion(c.in, 6.5);
    EXPECT_NEAR(m.x, c.dx, 1e-9) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(m.y, c.dy, 1e-9) << c.in.x << "," << c.in.y;
  }
  // Radial, not per axis: 0.2 on each axis is past the edge and moves a little, both ways alike.
  const Stick slight = stick_motion({0.2, 0.2}, 6.5);
  EXPECT_GT(slight.x, 0);
  EXPECT_LT(slight.x, 0.5);
  EXPECT_DOUBLE_EQ(slight.x, slight.y);
}

TEST(PadMap, StickStepsMenusPastTheThreshold) {
  EXPECT_FALSE(stick_direction({0.6, 0}));
  EXPECT_EQ(stick_direction({0.61, 0.1}), PadButton::RIGHT);
  EXPECT_EQ(stick_direction({-0.7, 0.2}), PadButton::LEFT);
  EXPECT_EQ(stick_direction({0.7, -0.8}), PadButton::UP);  // the larger axis wins
  EXPECT_EQ(stick_direction({0, 0.9}), PadButton::DOWN);
}

TEST(PadMap, AHeldStickRepeatsAfterTheDelayThenEveryPeriod) {
  StickRepeat r;
  EXPECT_TRUE(stick_repeat(r, PadButton::DOWN, 0));  // at once when pushed
  std::vector<int> steps;
  for (int tick = 1; tick <= 53; ++tick)
    if (stick_repeat(r, PadButton::DOWN, 1.0 / 60)) steps.push_back(tick);
  // 0.4 s is tick 24; then every 0.12 s (7.2 ticks), each on the first tick past it.
  EXPECT_EQ(steps, (std::vector<int>{24, 32, 39, 46, 53}));
  // Another direction steps at once and starts its own delay; letting go steps nothing.
  EXPECT_TRUE(stick_repeat(r, PadButton::UP, 1.0 / 60));
  EXPECT_FALSE(stick_repeat(r, PadButton::UP, 1.0 / 60));
  EXPECT_FALSE(stick_repeat(r, std::nullopt, 1.0 / 60));
  EXPECT_FALSE(stick_repeat(r, std::nullopt, 1.0));
  EXPECT_TRUE(stick_repeat(r, PadButton::UP, 0));
}

TEST(PadMap, TheInitialsFieldFromAPad) {
  struct Case {
    const char* in;
    int cursor, step;
    const char* out;
  } steps[] = {
      {"ABC", 0, 1, "BBC"}, {"ABC", 2, -1, "ABB"}, {"ZZ", 1, 1, "ZA"},   // wraps at Z
      {"AA", 0, -1, "ZA"},                                               // and at A
      {"", 0, 1, "A"},      {"", 0, -1, "Z"},      {"AB", 2, 1, "ABA"},  // an empty place starts a letter
      {"A", 2, 1, "A"},                                                  // never past the first empty place
      {"ABC", 0, 0, "ABC"},
  };
  for (const Case& c : steps) EXPECT_EQ(step_initial(c.in, c.cursor, c.step), c.out) << c.in << " " << c.cursor;
  EXPECT_EQ(move_initials_cursor("ABC", 2, 1), 2);  // three letters at most
  EXPECT_EQ(move_initials_cursor("AB", 1, 1), 2);   // onto the empty place after them
  EXPECT_EQ(move_initials_cursor("A", 1, 1), 1);
  EXPECT_EQ(move_initials_cursor("", 0, -1), 0);
  EXPECT_EQ(move_initials_cursor("A", 2, 0), 1);  // a cursor left behind a shorter text comes back
}

TEST(PadMap, RumbleOnHitsDeathsAndTheEmp) {
  using E = vextaris::core::EventType;
  const auto hit = rumble_for(E::player_hit, 2, false);
  const auto death = rumble_for(E::player_hit, 0, false);
  const auto emp = rumble_for(E::emp, 3, false);
  ASSERT_TRUE(hit && death && emp);
  EXPECT_LT(hit->low + hit->high, death->low + death->high);  // weak on a hit, strong on the death
  EXPECT_LT(hit->ms, death->ms);
  EXPECT_EQ(emp->ms, death->ms);
  EXPECT_FALSE(rumble_for(E::enemy_kill, 3, false));
  EXPECT_FALSE(rumble_for(E::player_hit, 0, true));  // reduced effects: still
  EXPECT_FALSE(rumble_for(E::emp, 3, true));
}
