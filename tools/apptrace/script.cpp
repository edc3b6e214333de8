/*
 * Turns one line of a script into a tick and the SDL events due at it, or into a message saying
 * why the line is refused. parse_line bounds the nesting on the raw text, parses the JSON, then
 * walks the fields, with small helpers checking each value; the first bad one ends the line.
 * Modifiers and the mouse button are gathered during the walk and put on the events after it.
 * parse_whole applies the same kind of range check to plain text.
 */
#include "apptrace/script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/input/input.hpp"

namespace vextaris::apptrace {

namespace {

using json = nlohmann::ordered_json;

constexpr std::array<std::pair<std::string_view, SDL_Keycode>, 6> NAMED{{{"arrowleft", SDLK_LEFT},
                                                                         {"arrowright", SDLK_RIGHT},
                                                                         {"arrowup", SDLK_UP},
                                                                         {"arrowdown", SDLK_DOWN},
                                                                         {"enter", SDLK_RETURN},
                                                                         {"shift", SDLK_LSHIFT}}};

// A value from the script as it goes into a message: quoted, escaped, short.
std::string shown(const json& v) {
  // With non-ASCII characters escaped the text is plain ASCII, so the cut cannot split a
  // character. 41 characters become 37 plus three dots, 40 in all.
  std::string s = v.dump(-1, ' ', true);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// How deep the brackets of a line go, strings left out; stops counting past the limit.
int depth_of(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  // A backslash covers just the next character, so an escaped quote does not end the string and
  // brackets after it still go uncounted.
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // The peak is kept, not the number of brackets: [[1],[2]] goes 1, 2, 1, 2, 1, 0 and gives 2.
      deepest = std::max(deepest, ++depth);
      if (deepest > MAX_DEPTH) break;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// Accepts integers only; 5.0 is stored as a floating-point number and gives nullopt. The parser
// stores 5 as unsigned and -5 as signed. The unsigned test must come first, because
// is_number_integer is true for both and a value above the signed maximum would not survive being
// read as signed.
std::optional<long long> whole_of(const json& v, long long lo, long long hi) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // A negative hi has to be ruled out before the cast, which would turn -1 into the largest
    // unsigned value and let everything through.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return std::nullopt;
    const auto n = static_cast<long long>(u);
    return n >= lo ? std::optional<long long>(n) : std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= lo && n <= hi ? std::optional<long long>(n) : std::nullopt;
  }
  return std::nullopt;
}

// [x, y] in window pixels, as SDL gives them.
std::optional<std::pair<Sint32, Sint32>> point_of(const json& v) {
  // Limiting both numbers to the range of Sint32 means the casts at the end lose nothing.
  constexpr long long lo = std::numeric_limits<Sint32>::min();
  constexpr long long hi = std::numeric_limits<Sint32>::max();
  if (!v.is_array() || v.size() != 2) return std::nullopt;
  const auto x = whole_of(v[0], lo, hi);
  const auto y = whole_of(v[1], lo, hi);
  if (!x || !y) return std::nullopt;
  return std::make_pair(static_cast<Sint32>(*x), static_cast<Sint32>(*y));
}

Parsed refuse(std::string why) { return Parsed{std::nullopt, std::move(why)}; }

}  // namespace

// Tries the fixed names first and SDL's own lookup second, then demands that the code found maps
// back to exactly the name given. SDL_GetKeyFromName ignores case, so without that last step
// several spellings would reach the same key.
SDL_Keycode key_code(std::string_view name) {
  SDL_Keycode code = SDLK_UNKNOWN;
  for (const auto& [n, c] : NAMED)
    if (n == name) code = c;
  if (code == SDLK_UNKNOWN) code = SDL_GetKeyFromName(std::string(name).c_str());
  // Only the name the App itself gives the key: "return" or "left shift"
  // would arrive as "enter" and "shift", so a script says those.
  if (code == SDLK_UNKNOWN || app::key_name(code) != name) return SDLK_UNKNOWN;
  return code;
}

std::optional<long long> parse_whole(std::string_view text, long long lo, long long hi) {
  long long n = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, n);
  // from_chars takes no leading space or plus sign and reports overflow through ec. It stops at
  // the first character it cannot use, so 12x is caught by at falling short of end.
  if (text.empty() || ec != std::errc{} || at != end || n < lo || n > hi) return std::nullopt;
  return n;
}

Parsed parse_line(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  // A blank or comment line gives a result with neither a line nor an error, which the caller must
  // tell apart from a refusal.
  if (first == std::string_view::npos || text[first] == '#') return {};
  if (depth_of(text) > MAX_DEPTH) return refuse("nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
  json line;
  try {
    line = json::parse(text);
  } catch (const json::parse_error& e) {
    return refuse("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::out_of_range&) {
    return refuse("not valid JSON (a number beyond any double)");
  }
  if (!line.is_object()) return refuse("not a JSON object");

  ScriptLine out;
  bool has_tick = false;
  bool has_key = false;
  bool has_button = false;
  Uint16 mods = KMOD_NONE;
  Uint8 button = SDL_BUTTON_LEFT;
  // ordered_json keeps the fields as written, so the events come out in that order. A field name
  // given twice keeps only its last value, so two presses of keys need two lines.
  for (auto it = line.begin(); it != line.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "tick") {
      const auto t = whole_of(v, 0, MAX_TICK);
      if (!t) return refuse("tick wants a whole number from 0 to " + std::to_string(MAX_TICK) + ", not " + shown(v));
      out.tick = *t;
      has_tick = true;
    } else if (k == "mods") {
      if (!v.is_array()) return refuse("mods wants a list of modifier names, not " + shown(v));
      for (const json& m : v) {
        bool known = false;
        for (const auto& [n, bit] : MODIFIERS)
          if (m.is_string() && m.get_ref<const std::string&>() == n) {
            // The bits are combined, so naming a modifier twice changes nothing.
            mods = static_cast<Uint16>(mods | bit);
            known = true;
          }
        if (!known) return refuse("unknown modifier " + shown(m));
      }
    } else if (k == "button") {
      const auto b = whole_of(v, 1, 3);
      if (!b) return refuse("button wants 1 (left), 2 (middle) or 3 (right), not " + shown(v));
      button = static_cast<Uint8>(*b);
    } else if (k == "key_down" || k == "key_up") {
      // A value that is not a string takes the same path as an unknown key name.
      const SDL_Keycode code = v.is_string() ? key_code(v.get_ref<const std::string&>()) : SDLK_UNKNOWN;
      if (code == SDLK_UNKNOWN) return refuse(k + " wants a key name such as \"enter\", not " + shown(v));
      SDL_Event e{};
      const bool down = k == "key_down";
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = code;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
      out.events.push_back(e);
      has_key = true;
    } else if (k == "mouse_down" || k == "mouse_up" || k == "mouse_move") {
      const auto p = point_of(v);
      if (!p) return refuse(k + " wants [x, y], two whole numbers of window pixels, not " + shown(v));
      SDL_Event e{};
      if (k == "mouse_move") {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = p->first;
        e.motion.y = p->second;
      } else {
        const bool down = k == "mouse_down";
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Each press counts as a single click, however closely two presses follow each other.
        e.button.clicks = 1;
        e.button.x = p->first;
        e.button.y = p->second;
        has_button = true;
      }
      out.events.push_back(e);
    } else if (k == "focus") {
      if (!v.is_boolean()) return refuse("focus wants true or false, not " + shown(v));
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = v.get<bool>() ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
      out.events.push_back(e);
    } else {
      // Wrapping the name as a JSON value lets shown quote, escape and shorten it too.
      return refuse("unknown field " + shown(json(k)));
    }
  }
  if (!has_tick) return refuse("no tick");
  // These checks wait for the end of the walk, since mods may stand before its key. They ask
  // whether the field is present, not what it holds: an empty mods list or button 1 leaves the
  // default value, yet still needs a matching event.
  if (line.contains("mods") && !has_key) return refuse("mods go with key_down or key_up");
  if (line.contains("button") && !has_button) return refuse("button goes with mouse_down or mouse_up");
  // Mods and button belong to every key or button event of the line, wherever they stand in it.
  for (SDL_Event& e : out.events) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) e.key.keysym.mod = mods;
    // With button 3, mouse_down and mouse_up on one line, both events carry the right button.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.button = button;
  }
  // A line with nothing but a tick is accepted and carries no events.
  return Parsed{std::move(out), {}};
}

}  // namespace vextaris::apptrace
