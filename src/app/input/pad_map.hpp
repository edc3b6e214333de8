#pragma once
// What a game controller's buttons and sticks mean, as plain rules: every
// button becomes one of the key names the state tables already read, so a pad
// drives each screen through the keyboard's own table. No SDL here; the App
// turns SDL's controller events into these buttons and axis values.
#include <optional>
#include <string>
#include <string_view>

#include "core/ids.hpp"

namespace vextaris::app {

// The buttons the game uses, named by position (A is the south face button).
enum class PadButton { A, B, X, Y, BACK, START, UP, DOWN, LEFT, RIGHT };

// Which table a press lands in: the title menu (Y picks ships), any other
// menu, play (A fires, Start pauses) or the initials field.
enum class PadMode { TITLE, MENU, PLAY, INITIALS };

// A press: a key name for the state tables, or an edit of the initials field
// (a letter stepped up or down, the cursor moved left or right).
struct PadAction {
  std::string_view key;  // "" when the press means nothing here
  int letter_step = 0;
  int cursor_step = 0;
};
PadAction pad_action(PadButton b, PadMode mode);

// The stick's radial dead zone, as a share of full travel.
inline constexpr double STICK_DEAD_ZONE = 0.25;
// Past this a stick steps a menu like the D-pad.
inline constexpr double STICK_MENU_THRESHOLD = 0.6;
// A held stick repeats its menu step after the first delay, then every period (seconds).
inline constexpr double STICK_REPEAT_DELAY = 0.4;
inline constexpr double STICK_REPEAT_PERIOD = 0.12;
// The trigger fires past half travel.
inline constexpr double TRIGGER_FIRE = 0.5;

// A stick's deflection, each axis in -1..1 (y grows downwards).
struct Stick {
  double x = 0;
  double y = 0;
};
// SDL's raw axis value (-32768..32767) as -1..1.
double axis_unit(int raw);
// Ship movement per tick from a stick: nothing inside the dead zone, rising
// from 0 at its edge to `speed` at full travel, each axis capped at `speed`
// (so a full diagonal moves like two held keys, never faster).
Stick stick_motion(Stick s, double speed);

// The D-pad direction a stick stands for in a menu, or UP/DOWN/LEFT/RIGHT;
// absent while it is within the threshold.
std::optional<PadButton> stick_direction(Stick s);

// The menu auto-repeat of one stick.
struct StickRepeat {
  std::optional<PadButton> dir;
  double held = 0;  // seconds the direction has been held
  double next = 0;  // when its next step is due
};
// Feeds the stick's current direction after dt seconds; true when a step is
// due now: at once for a new direction, then after the delay, then every period.
bool stick_repeat(StickRepeat& r, std::optional<PadButton> dir, double dt);

// The initials field edited from a pad: the letter at `cursor` stepped
// through A-Z (an empty place starts at A going up, Z going down); the
// cursor moved within the letters typed and the one place after them.
std::string step_initial(std::string_view initials, int cursor, int step);
int move_initials_cursor(std::string_view initials, int cursor, int step);

// A rumble: strengths 0..1 of the low and high motors and its length.
struct Rumble {
  double low = 0;
  double high = 0;
  int ms = 0;
};
// The rumble a game event calls for, if any; none with reduced effects.
std::optional<Rumble> rumble_for(core::EventType event, int lives_left, bool reduce_fx);

}  // namespace vextaris::app
