#pragma once
// The apptrace script: one JSON object per line naming a tick and the input
// that arrives before it, as SDL events the App handles exactly as the real
// loop hands them over. Blank lines and lines whose first non-blank character
// is '#' are comments. Reading a line touches no SDL state, so tests and the
// fuzzer can call it without video.
#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vextaris::apptrace {

// Deeper than this a line is refused before it is parsed; a good line is 2 deep.
inline constexpr int MAX_DEPTH = 32;
// Ticks and the --ticks count stay within this.
inline constexpr long long MAX_TICK = 1'000'000'000;

// The names of "mods"; a bare name is the left-hand key.
inline constexpr std::array<std::pair<std::string_view, Uint16>, 10> MODIFIERS{{{"alt", KMOD_LALT},
                                                                                {"shift", KMOD_LSHIFT},
                                                                                {"ctrl", KMOD_LCTRL},
                                                                                {"gui", KMOD_LGUI},
                                                                                {"ralt", KMOD_RALT},
                                                                                {"rshift", KMOD_RSHIFT},
                                                                                {"rctrl", KMOD_RCTRL},
                                                                                {"rgui", KMOD_RGUI},
                                                                                {"caps", KMOD_CAPS},
                                                                                {"num", KMOD_NUM}}};

// One line's tick and its events, in the order the line lists them.
struct ScriptLine {
  long long tick = 0;
  std::vector<SDL_Event> events;
};

// What one line of text gave: a line, nothing (a blank or comment line), or
// the reason it was refused (`error` not empty).
struct Parsed {
  std::optional<ScriptLine> line;
  std::string error;
};
Parsed parse_line(std::string_view text);

// A whole decimal number from lo to hi, the whole text and nothing else
// ("12", "-3"); absent otherwise. For --seed and --ticks.
std::optional<long long> parse_whole(std::string_view text, long long lo, long long hi);

// The key code whose App name is `name` ("enter", "arrowleft", " ", "f11", "a");
// SDLK_UNKNOWN when no key has that name.
SDL_Keycode key_code(std::string_view name);

}  // namespace vextaris::apptrace
