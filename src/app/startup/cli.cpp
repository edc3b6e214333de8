/*
 * Turns the command line into a ParsedArgs, and the debug variables of the environment into a
 * DebugStart. Two tables of options drive both the parsing and the option list of the help text.
 * Each word goes through resolve, which gives the full name of an option; value_flag then tells
 * whether that option takes a value. Help, a missing value or a clash of window modes ends the
 * parsing at once, while unknown words are gathered and reported after the last one.
 */
#include "app/startup/cli.hpp"

#include "core/numbers.hpp"
#include "core/rules.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vextaris::app {
namespace {

struct Flag {
  std::string_view name;
  std::string_view help;
  // A pointer to member, so the parser sets the right bool without a branch for each flag.
  bool Options::*field;
};

constexpr std::array<Flag, 6> FLAGS{{
    {"--version", "print the version and exit", &Options::version},
    {"--selftest", "headless smoke test (SDL dummy drivers), prints OK", &Options::selftest},
    {"--windowed", "start in a window (default)", &Options::windowed},
    {"--fullscreen", "start fullscreen", &Options::fullscreen},
    {"--no-audio", "disable sound and music", &Options::no_audio},
    {"--integer-scale", "only integer window scaling (letterbox the rest)", &Options::integer_scale},
}};

constexpr std::string_view HELP_FLAG = "--help";
// The options with a value: "--verify FILE" or "--verify=FILE", and so on.
struct ValueFlag {
  std::string_view name;
  std::string_view help;
  // Stays absent unless the option is given; "--verify=" stores an empty string, which still
  // counts as given.
  std::optional<std::string> Options::*field;
};
constexpr std::array<ValueFlag, 2> VALUE_FLAGS{{
    {"--verify", "check a run's recording, print its verdict as JSON and exit", &Options::verify},
    {"--replay", "watch a recorded run", &Options::replay},
}};

// An absent name equals no table entry, so an unresolved word gives nullptr.
const ValueFlag* value_flag(std::optional<std::string_view> name) {
  for (const ValueFlag& f : VALUE_FLAGS)
    if (name == f.name) return &f;
  return nullptr;
}

// Long options may be shortened to any unambiguous prefix, as usual.
std::optional<std::string_view> resolve(std::string_view arg) {
  // Three states: absent for no match, a name for one match, an empty view for several.
  std::optional<std::string_view> found;
  auto consider = [&](std::string_view name) {
    // An exact name wins at once, even after a prefix match. "--vers" finds --version, but "--ver"
    // also fits --verify and is ambiguous; a bare "--" is too short to match.
    if (name == arg) return true;
    if (arg.size() > 2 && name.substr(0, arg.size()) == arg) {
      if (found)
        found = std::string_view{};  // ambiguous
      else
        found = name;
    }
    return false;
  };
  if (arg == "-h" || consider(HELP_FLAG)) return HELP_FLAG;
  for (const ValueFlag& f : VALUE_FLAGS)
    if (consider(f.name)) return f.name;
  for (const Flag& f : FLAGS)
    if (consider(f.name)) return f.name;
  if (found && found->empty()) return std::nullopt;
  return found;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A plain decimal number with blanks around it; anything else is wave 1. One
// pass over the text, however long it is.
long long wave_from_text(std::string_view text) {
  std::string_view s = trim_blanks(text);
  if (!core::is_decimal(s)) return 1;
  if (s.front() == '+') s.remove_prefix(1);  // from_chars takes no plus sign
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Out of range either way ends at 1: too large is not finite, too small
  // truncates to 0.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 1;
  // Clamped before the cast, so the conversion stays in range: 2.9 gives 2, 0.5 and -3 give 1.
  const double t = std::trunc(v);
  // Beyond 2^53 waves stop being distinct whole numbers anyway.
  return t < 1 ? 1 : t > static_cast<double>(MAX_DEBUG_WAVE) ? MAX_DEBUG_WAVE : static_cast<long long>(t);
}

std::string error(std::string_view complaint) {
  return usage_text() + std::string(PROGRAM) + ": error: " + std::string(complaint) + "\n";
}

}  // namespace

// Written by hand, unlike the option list in help_text: a new table entry must be added here too.
std::string usage_text() {
  return "usage: vextaris [-h] [--version] [--selftest] [--windowed | --fullscreen]\n"
         "                [--no-audio] [--integer-scale] [--verify FILE]\n"
         "                [--replay FILE]\n";
}

std::string help_text() {
  std::string text = usage_text() + "\n" + std::string(APP_NAME) + " (SDL2)\n\noptions:\n";
  auto line = [&](std::string_view name, std::string_view help) {
    std::string l = "  " + std::string(name);
    // Pads to the help column but also cuts: "  --integer-scale" takes 17 of the 19 places, and a
    // longer name could lose its gap or its end.
    l.resize(19, ' ');
    text += l + std::string(help) + "\n";
  };
  line("-h, --help", "show this help message and exit");
  for (const Flag& f : FLAGS) line(f.name, f.help);
  for (const ValueFlag& f : VALUE_FLAGS) line(std::string(f.name) + " FILE", f.help);
  return text;
}

std::string version_line() { return std::string(APP_NAME) + " " + std::string(VERSION) + "\n"; }

// Reading starts at index 0, so argv must come without the program's name.
ParsedArgs parse_args(const std::vector<std::string>& argv) {
  ParsedArgs r;
  std::vector<std::string> unknown;
  std::string_view first_of_pair;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // Only the first "=" splits, so "--verify=a=b" has the value "a=b".
    const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string word = eq == std::string::npos ? arg : arg.substr(0, eq);
    const auto name = arg.rfind("--", 0) == 0 || arg == "-h" ? resolve(word) : std::nullopt;
    if (const ValueFlag* f = value_flag(name)) {
      if (eq == std::string::npos && i + 1 >= argv.size()) {
        r.exit_status = 2;
        r.err = error("argument " + std::string(f->name) + ": expected one argument");
        return r;
      }
      // The separate form takes the next word whatever it looks like, and ++i keeps it from being
      // parsed again. A repeated option overwrites the earlier value.
      r.options.*f->field = eq == std::string::npos ? argv[++i] : arg.substr(eq + 1);
      continue;
    }
    // The second test catches a value given to a plain flag, such as "--version=1".
    if (!name || word != arg) {
      unknown.push_back(arg);
      continue;
    }
    if (*name == HELP_FLAG) {
      r.exit_status = 0;
      r.out = help_text();
      return r;
    }
    // Full names are compared, so shortened forms clash too; repeating the same mode is fine.
    if (*name == "--windowed" || *name == "--fullscreen") {
      if (!first_of_pair.empty() && first_of_pair != *name) {
        r.exit_status = 2;
        r.err = error("argument " + std::string(*name) + ": not allowed with argument " + std::string(first_of_pair));
        return r;
      }
      first_of_pair = *name;
    }
    for (const Flag& f : FLAGS)
      if (f.name == *name) r.options.*f.field = true;
  }
  // Left until the end, so a later --help still wins over an unknown word.
  if (!unknown.empty()) {
    std::string list;
    for (const auto& u : unknown) list += (list.empty() ? "" : " ") + u;
    r.exit_status = 2;
    r.err = error("unrecognized arguments: " + list);
  }
  return r;
}

std::optional<DebugStart> debug_start_from_env(const platform::EnvLookup& env) {
  // An unset variable compares unequal to "1" as well.
  if (env("VEXTARIS_DEBUG") != std::optional<std::string>("1")) return std::nullopt;
  DebugStart d;
  d.wave = wave_from_text(platform::non_empty(env("VEXTARIS_START_WAVE")).value_or("1"));
  const auto ship = env("VEXTARIS_SHIP");
  // An unknown ship is dropped, but the chosen wave still applies.
  if (ship && core::is_ship_id(*ship)) d.ship = ship;
  return d;
}

}  // namespace vextaris::app
