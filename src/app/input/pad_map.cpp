/*
 * Holds the rules that turn pad input into key names, ship movement, menu steps, edits of the
 * initials and rumbles. In a menu, stick_direction reduces a stick to a D-pad button and
 * stick_repeat times its steps. The functions keep no state of their own: the repeat timer lives
 * in the caller's StickRepeat.
 */
#include "app/input/pad_map.hpp"

#include <algorithm>
#include <cmath>

#include "platform/utf8.hpp"

namespace vextaris::app {

namespace {
// PadAction keeps only a view, so the name must outlive it; the string literals passed here do.
PadAction key(std::string_view name) { return {name, 0, 0}; }
PadAction letter(int step) { return {"", step, 0}; }
PadAction cursor(int step) { return {"", 0, step}; }
}  // namespace

PadAction pad_action(PadButton b, PadMode mode) {
  const bool play = mode == PadMode::PLAY;
  // Handled first because the D-pad edits letters here instead of giving arrow keys.
  if (mode == PadMode::INITIALS) {
    switch (b) {
      case PadButton::UP: return letter(1);
      case PadButton::DOWN: return letter(-1);
      case PadButton::LEFT: return cursor(-1);
      case PadButton::RIGHT: return cursor(1);
      case PadButton::A:
      case PadButton::START: return key("enter");
      case PadButton::B: return key("tab");
      // The keyboard's Escape does nothing in the field either.
      case PadButton::BACK: return key("escape");
      default: return {};
    }
  }
  switch (b) {
    case PadButton::UP: return key("arrowup");
    case PadButton::DOWN: return key("arrowdown");
    case PadButton::LEFT: return key("arrowleft");
    case PadButton::RIGHT: return key("arrowright");
    case PadButton::A: return key(play ? " " : "enter");
    case PadButton::B:
    case PadButton::BACK: return key("escape");
    case PadButton::X: return key("x");
    case PadButton::Y: return key(mode == PadMode::TITLE ? "n" : "");
    case PadButton::START: return key(play ? "p" : "enter");
  }
  return {};
}

// -32768 / 32767 falls slightly below -1, so the clamp is needed.
double axis_unit(int raw) { return std::clamp(static_cast<double>(raw) / 32767.0, -1.0, 1.0); }

Stick stick_motion(Stick s, double speed) {
  const double m = std::hypot(s.x, s.y);
  // Written as a negation so that a NaN length also counts as rest; it also keeps the division
  // below away from m = 0.
  if (!(m > STICK_DEAD_ZONE)) return {};
  // Rescaled so the speed starts at 0 on the dead zone's edge.
  const double k = (m - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE) / m;
  return {std::clamp(s.x * k * speed, -speed, speed), std::clamp(s.y * k * speed, -speed, speed)};
}

std::optional<PadButton> stick_direction(Stick s) {
  const double ax = std::abs(s.x), ay = std::abs(s.y);
  if (std::max(ax, ay) <= STICK_MENU_THRESHOLD) return std::nullopt;
  // On a tie the vertical axis wins, so (0.7, 0.7) is DOWN.
  if (ay >= ax) return s.y < 0 ? PadButton::UP : PadButton::DOWN;
  return s.x < 0 ? PadButton::LEFT : PadButton::RIGHT;
}

// A direction held from time 0 steps at 0, 0.4, 0.52 and 0.64 s. A change of direction, or a
// return to rest, restarts the timer.
bool stick_repeat(StickRepeat& r, std::optional<PadButton> dir, double dt) {
  if (dir != r.dir) {
    r = {dir, 0, STICK_REPEAT_DELAY};
    return dir.has_value();
  }
  if (!dir) return false;
  r.held += dt;
  // The tolerance keeps 24 ticks of 1/60 s from falling just short of 0.4 s.
  if (r.held + 1e-9 < r.next) return false;
  // Counted from the due time, not from held, so late ticks do not stretch the rhythm. A long dt
  // still gives one step per call.
  r.next += STICK_REPEAT_PERIOD;
  return true;
}

std::string step_initial(std::string_view initials, int cursor, int step) {
  std::u32string letters = platform::utf8_decode(initials);
  const auto at = static_cast<std::size_t>(cursor);
  // A negative cursor wraps in the cast above, but it is rejected here before at is used as an
  // index. A cursor past the first empty place would leave a gap.
  if (cursor < 0 || cursor > 2 || at > letters.size() || step == 0) return std::string(initials);
  if (at == letters.size()) {
    letters.push_back(step > 0 ? U'A' : U'Z');
  } else {
    const char32_t c = letters[at];
    const int i = c >= U'A' && c <= U'Z' ? static_cast<int>(c - U'A') : 0;
    // The second modulo handles negative results: A stepped by -1 gives -1, then 25, which is Z. A
    // character outside A-Z counts as A.
    letters[at] = static_cast<char32_t>(U'A' + ((i + step) % 26 + 26) % 26);
  }
  return platform::utf8_encode(letters);
}

int move_initials_cursor(std::string_view initials, int cursor, int step) {
  // "" allows only 0, "A" allows 0 to 1, and a full "ABC" stops at 2.
  const int last = std::min(2, static_cast<int>(platform::utf8_length(initials)));
  return std::clamp(cursor + step, 0, last);
}

std::optional<Rumble> rumble_for(core::EventType event, int lives_left, bool reduce_fx) {
  if (reduce_fx) return std::nullopt;
  constexpr Rumble WEAK{0.25, 0.35, 120}, STRONG{0.9, 0.7, 450};
  switch (event) {
    case core::EventType::player_hit: return lives_left > 0 ? WEAK : STRONG;
    case core::EventType::emp: return STRONG;
    default: return std::nullopt;
  }
}

}  // namespace vextaris::app
