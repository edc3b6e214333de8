/*
 * Checks how the game reads its command line and environment and how it starts, fails and exits.
 * Some tests call the startup functions directly; others run the built program in a child process
 * with a chosen environment, where a null value unsets a variable, and look at its status, its
 * streams and the folders it leaves. Runs that end by themselves go through run_process, while a
 * game that would play on goes through run_and_close, which waits until the child handles SIGTERM
 * before sending it. Temporary folders stand in for the data, home and temp folders, so that
 * writes, or their absence, can be seen.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/cli.hpp"
#include "app/startup/media.hpp"
#include "app/startup/startup.hpp"
#include "core/replay.hpp"
#include "run_process.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris::app;

// An absent exit_status means the program goes on with the parsed options. A value means it should
// end there: 0 after help, 2 after a usage error. Help wins over an unknown flag that follows it,
// and repeating a flag does not conflict with itself.
TEST(ParseArgs, FlagsAndUsageErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::optional<int> exit_status;
    // Compared only in the rows with status 2.
    const char* complaint;
  } cases[] = {
      {{}, std::nullopt, ""},
      {{"--windowed", "--no-audio", "--integer-scale"}, std::nullopt, ""},
      {{"--fullscreen", "--fullscreen"}, std::nullopt, ""},
      {{"--windowed", "--fullscreen"}, 2, "argument --fullscreen: not allowed with argument --windowed"},
      {{"--fullscreen", "--windowed"}, 2, "argument --windowed: not allowed with argument --fullscreen"},
      {{"--bogus"}, 2, "unrecognized arguments: --bogus"},
      {{"--selftest", "extra", "-x"}, 2, "unrecognized arguments: extra -x"},
      {{"--help"}, 0, ""},
      {{"-h", "--bogus"}, 0, ""},
  };
  for (const auto& c : cases) {
    const ParsedArgs r = parse_args(c.argv);
    EXPECT_EQ(r.exit_status, c.exit_status) << ::testing::PrintToString(c.argv);
    if (c.exit_status == 2) {
      // Searching backwards from position 0 can match only at the very start, so this is a
      // starts-with test.
      EXPECT_EQ(r.err.rfind("usage: vextaris ", 0), 0u);
      // The line break in the searched text pins the end of the complaint: anything more after
      // "--bogus" on that line would fail.
      EXPECT_NE(r.err.find(std::string("vextaris: error: ") + c.complaint + "\n"), std::string::npos) << r.err;
    }
  }
  const Options o = parse_args({"--no-audio", "--integer-scale", "--fullscreen", "--selftest"}).options;
  EXPECT_TRUE(o.no_audio && o.integer_scale && o.fullscreen && o.selftest);
  // Flags that were not given must stay off, so setting fullscreen may not touch windowed.
  EXPECT_FALSE(o.version || o.windowed);
  // Unambiguous prefixes are accepted, as with most command lines.
  EXPECT_TRUE(parse_args({"--integer"}).options.integer_scale);
}

// The searched texts include the blanks between flag and description, so the column layout of the
// help is checked along with the words.
TEST(ParseArgs, HelpListsEveryFlagWithItsText) {
  const std::string help = parse_args({"--help"}).out;
  for (const char* line :
       {"Vextaris KORVANE (SDL2)", "--version        print the version and exit",
        "--selftest       headless smoke test (SDL dummy drivers), prints OK",
        "--windowed       start in a window (default)", "--fullscreen     start fullscreen",
        "--no-audio       disable sound and music", "--integer-scale  only integer window scaling (letterbox the rest)",
        "--verify FILE    check a run's recording, print its verdict as JSON and exit"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}

// Only the exact text "1" turns debugging on. The wave is then cut to a whole number and held
// between 1 and MAX_DEBUG_WAVE: "2.9" gives 2, ".5" is cut to 0 and raised to 1, and "1e300" is
// lowered to the cap. Text that is no finite number gives 1, which includes "1e999", as it
// overflows a double.
TEST(DebugStart, FromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<long long> wave;  // absent: debugging off
    // Absent when no ship is named or the name is not accepted. A bad name does not turn debugging
    // off: "jaguar" still starts at wave 1, just without a ship.
    std::optional<std::string> ship;
  } cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{{"VEXTARIS_DEBUG", "true"}, {"VEXTARIS_START_WAVE", "7"}}, std::nullopt, std::nullopt},
      {{{"VEXTARIS_DEBUG", "yes"}}, std::nullopt, std::nullopt},
      {{{"VEXTARIS_DEBUG", "01"}}, std::nullopt, std::nullopt},
      {{{"VEXTARIS_DEBUG", " 1"}}, std::nullopt, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", ""}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "2.9"}}, 2, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", " 12 "}}, 12, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "1e1"}}, 10, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", ".5"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "0"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "-5"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "abc"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "inf"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "nan"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "1e999"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "0x10"}}, 1, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_START_WAVE", "1e300"}}, MAX_DEBUG_WAVE, std::nullopt},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_SHIP", "colibri"}}, 1, "colibri"},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_SHIP", "jaguar_ship"}}, 1, "jaguar_ship"},
      {{{"VEXTARIS_DEBUG", "1"}, {"VEXTARIS_SHIP", "jaguar"}}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    // The lookup is handed in as a function, so the rows need no change to the environment of the
    // test process, and an unset variable stays distinct from an empty one.
    const auto d = debug_start_from_env([&](std::string_view n) -> std::optional<std::string> {
      // The map compares std::string keys only, so the view has to be copied into a string for the
      // search.
      auto it = c.env.find(std::string(n));
      return it == c.env.end() ? std::nullopt : std::optional(it->second);
    });
    const std::string label = ::testing::PrintToString(c.env);
    // Once both are known to be present or both absent, c.wave can be read below whenever d holds
    // a value.
    ASSERT_EQ(d.has_value(), c.wave.has_value()) << label;
    if (!d) continue;
    EXPECT_EQ(d->wave, *c.wave) << label;
    EXPECT_EQ(d->ship, c.ship) << label;
  }
}

// Very long texts must give the same kind of answer as short ones, without a crash. Each is built
// to reach one particular limit of number reading.
TEST(DebugStart, TextsOfAHundredThousandCharacters) {
  const std::size_t n = 100'000;
  // Fills the middle so that the result has exactly n characters: "1e" and "9" leave room for
  // 99,997 zeros, which reads as 1e9. Head and tail together must not exceed n, or the unsigned
  // subtraction wraps around.
  auto padded = [&](std::string head, char fill, std::string tail) {
    return head + std::string(n - head.size() - tail.size(), fill) + tail;
  };
  const struct Case {
    // Failures print this label because the text itself would flood the output.
    const char* label;
    std::string text;
    // A value beyond a double counts as no number and gives 1, whereas a finite one beyond the cap
    // gives the cap. So the 100,000 nines end at 1, but 1 followed by 20 zeros ends at
    // MAX_DEBUG_WAVE.
    long long wave;
  } cases[] = {
      {"leading zeros", padded("", '0', "42"), 42},
      {"blanks around", padded("", ' ', "12") + std::string(n, ' '), 12},
      {"a long exponent", padded("1e", '0', "9"), 1'000'000'000},
      {"a long fraction, beyond the cap", padded("1" + std::string(20, '0') + ".", '0', "1"), MAX_DEBUG_WAVE},
      {"all nines, beyond the doubles", std::string(n, '9'), 1},
      {"a tiny fraction", padded("0.", '0', "1"), 1},
      {"digits and then garbage", padded("", '7', "x"), 1},
      {"garbage only", std::string(n, '('), 1},
  };
  for (const auto& c : cases) {
    const auto d = debug_start_from_env([&](std::string_view name) -> std::optional<std::string> {
      if (name == "VEXTARIS_DEBUG") return "1";
      if (name == "VEXTARIS_START_WAVE") return c.text;
      return std::nullopt;
    });
    ASSERT_TRUE(d) << c.label;
    EXPECT_EQ(d->wave, c.wave) << c.label;
  }
}

// The built program itself: statuses and streams.
TEST(Program, VersionUsageAndHelpStatuses) {
  TempDir tmp;
  // Only a path so far: the folder is not created, so its existence later would mean that the
  // program made it.
  const auto data = tmp.path() / "data";
  // No display and a data folder that must not appear: --version touches nothing.
  const std::map<std::string, std::optional<std::string>> env{
      {"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "nosuchdriver"}, {"VEXTARIS_DATA_DIR", data.string()}};
  // The version wins wherever it stands among the flags, even after --selftest, which would
  // otherwise run the game's check.
  for (auto args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--version", "--fullscreen"}, {"--selftest", "--version", "--no-audio"}}) {
    const auto r = run_process(VEXTARIS_EXE, args, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Vextaris KORVANE 1.0.0\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(data));

  auto r = run_process(VEXTARIS_EXE, {"--windowed", "--fullscreen"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // Usage errors go to the error stream, while the help that was asked for goes to the output.
  // Both begin with the same usage text.
  EXPECT_EQ(r.err.rfind("usage: vextaris", 0), 0u);
  EXPECT_NE(r.err.find("not allowed with argument --windowed"), std::string::npos);

  r = run_process(VEXTARIS_EXE, {"--frobnicate"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unrecognized arguments: --frobnicate"), std::string::npos);

  r = run_process(VEXTARIS_EXE, {"--help"}, env);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: vextaris", 0), 0u);
  // Checked once more at the end, because the usage errors and the help ran with the same data
  // folder as the version did.
  EXPECT_FALSE(std::filesystem::exists(data));
}

// --verify plays a recording again with no window, no sound and no data
// folder: one JSON line, and the status says the verdict.
TEST(Program, VerifyPrintsTheVerdictOfARecordingAndTouchesNothing) {
  using namespace vextaris;
  TempDir tmp;
  const auto data = tmp.path() / "data";
  const auto home = tmp.path() / "home";
  // The home folder must exist for the is_empty check at the end, unlike the data folder, which
  // must never come into being.
  std::filesystem::create_directories(home);
  core::Replay r;
  r.seed = 21;
  r.difficulty = core::Difficulty::hardcore;
  // The autopilot supplies a run together with its claimed result, and replaying it must arrive at
  // that same result.
  r = core::autopilot_replay(r, 600);
  const std::vector<std::uint8_t> good = core::write_replay(r);
  core::Replay edited = r;
  // Only the claim changes, not the run. The file therefore still reads well, and the difference
  // comes out only when the run is played again.
  edited.claimed.score += 100;
  auto text = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
  put_file(tmp.path() / "good.vxr", text(good));
  put_file(tmp.path() / "edited.vxr", text(core::write_replay(edited)));
  // A recording cut in the middle has an error text of its own, apart from those for an empty file
  // and for bytes that are no recording.
  put_file(tmp.path() / "half.vxr", text(good).substr(0, good.size() / 2));
  put_file(tmp.path() / "empty.vxr", "");
  std::string noise;
  // The bytes look random but are the same in every run: the first is 13, the second 7932 % 256 =
  // 252. As 7919 is odd, the first 256 steps pass through every byte value once.
  for (int i = 0; i < 500; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  put_file(tmp.path() / "noise.vxr", noise);

  // Later compared as a whole object, so a field too many in the printed claim fails just like a
  // wrong or missing one.
  const nlohmann::json claimed = {{"score", r.claimed.score},
                                  {"wave", r.claimed.wave},
                                  {"duration_s", r.claimed.duration_s},
                                  {"ticks", r.claimed.ticks}};
  struct Case {
    std::string file;
    // 0 when the run reproduces its claim, 1 when it differs and 2 when the file cannot be read.
    int status;
    std::string verdict;
    std::string error;
  } cases[] = {
      {"good.vxr", 0, "reproduces", ""},
      {"edited.vxr", 1, "differs", ""},
      {"half.vxr", 2, "unreadable", "REPETICION INCOMPLETA"},
      {"empty.vxr", 2, "unreadable", "REPETICION VACIA"},
      {"noise.vxr", 2, "unreadable", "REPETICION DAÑADA"},
      {"gone.vxr", 2, "unreadable", "REPETICION NO ENCONTRADA"},
  };
  const std::map<std::string, std::optional<std::string>> env{
      {"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "nosuchdriver"}, {"SDL_AUDIODRIVER", "nosuchdriver"},
      {"HOME", home.string()},   {"XDG_DATA_HOME", std::nullopt},     {"VEXTARIS_DATA_DIR", data.string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto p = run_process(VEXTARIS_EXE, {"--verify", (tmp.path() / c.file).string()}, env);
    EXPECT_EQ(p.status, c.status) << p.err;
    // Even an unreadable file leaves the error stream empty, because its reason is part of the
    // JSON line.
    EXPECT_EQ(p.err, "");
    // With exactly one line break, a caller can read the verdict as a single line. The test stops
    // here otherwise, before parsing something else.
    ASSERT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), 1) << p.out;
    const nlohmann::json line = nlohmann::json::parse(p.out);
    EXPECT_EQ(line["verdict"], c.verdict);
    if (c.status == 2) {
      EXPECT_EQ(line["error"], c.error);
      // The field is there but null. On a const json object operator[] needs an existing key,
      // which is why fields that should be missing are asked for with contains.
      EXPECT_TRUE(line["score"].is_null());
      EXPECT_FALSE(line.contains("claimed"));
    } else {
      EXPECT_FALSE(line.contains("error"));
      // The score outside "claimed" comes from playing the run again. For edited.vxr it stays at
      // the original value, while the claim shows 100 more.
      EXPECT_EQ(line["score"], r.claimed.score);
      EXPECT_EQ(line["ticks"], r.claimed.ticks);
      EXPECT_EQ(line["claimed"]["score"], c.status == 0 ? r.claimed.score : edited.claimed.score);
      if (c.status == 0) {
        EXPECT_EQ(line["claimed"], claimed);
      }
    }
  }
  // The recording the game keeps in its tests, and the value written after "=".
  const auto kept = run_process(
      VEXTARIS_EXE, {"--verify=" + std::string(VEXTARIS_SOURCE_DIR) + "/tests/core/replays/hardcore_colibri.vxr"}, env);
  // This recording is a stored file, not one made by the build under test, so a change in the game
  // that alters this run's result shows up here.
  EXPECT_EQ(kept.status, 0) << kept.out;
  EXPECT_FALSE(std::filesystem::exists(data));
  // HOME points here and XDG_DATA_HOME is unset, so a default folder made below the home would be
  // noticed too.
  EXPECT_TRUE(std::filesystem::is_empty(home));
  const ParsedArgs missing = parse_args({"--verify"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("argument --verify: expected one argument"), std::string::npos);
}

namespace {
// Whether the process runs the game and has a handler of its own for sig
// (SigCgt in /proc).
bool game_catches(pid_t pid, int sig) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  // The comparison is by file, not by path text, so links do not matter. With the error code a
  // process that has just gone gives false instead of an exception.
  if (!std::filesystem::equivalent(proc + "/exe", VEXTARIS_EXE, ec)) return false;  // not past exec yet
  std::ifstream in(proc + "/status");
  // The value is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15, so its bit is
  // 14, or 0x4000. The cut at 7 drops "SigCgt:", and stoull skips the blank space after it.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// The game itself with `env` set (a null value unsets), closed the way a
// desktop session closes it: SIGTERM, which SDL turns into a quit once it
// listens for it. The exit status, -1 when it did not exit; its error stream.
std::pair<int, std::string> run_and_close(const std::vector<std::string>& args,
                                          const std::map<std::string, std::optional<std::string>>& env) {
  TempDir tmp;
  // The errors go to a file rather than a pipe, so the child cannot block on a full pipe while
  // nobody reads it.
  const auto err = tmp.path() / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen(err.c_str(), "w", stderr);
    // Done in the child after the fork, so the environment of the test process stays as it was for
    // the tests that follow.
    for (const auto& [name, value] : env)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    // execv wants an array of char pointers that ends with a null one, with the program's name
    // first. The pointers refer to strings in args, which stay alive until the call.
    std::vector<char*> argv{const_cast<char*>(VEXTARIS_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VEXTARIS_EXE, argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and the buffered output that the
    // child copied from the test process.
    _exit(127);
  }
  int st = 0;
  // With WNOHANG the result is 0 as long as the child runs. A game that ends before it listens for
  // the signal leaves the loop here, with its own status in st.
  while (waitpid(pid, &st, WNOHANG) == 0) {
    // Without a handler SIGTERM would kill the process outright, and the result would be -1
    // instead of the game's own exit status.
    if (game_catches(pid, SIGTERM)) {
      kill(pid, SIGTERM);
      // Now the wait may block, as the child has been told to quit. The id cannot pass to another
      // process before this, since an ended child keeps it until it is waited for.
      waitpid(pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, file_text(err)};
}
}  // namespace

// The debug start is read after SDL starts and before the first frame, so a
// crash there ends the run with 1 whenever the request arrives.
TEST(Program, AHundredThousandDigitStartWaveStillStartsTheGame) {
  TempDir tmp;
  const auto data = tmp.path() / "data";
  // The number is far beyond any double, so the start wave falls back to 1. The dummy drivers let
  // the game run without a screen or sound device.
  const auto [status, err] = run_and_close({"--no-audio"}, {{"VEXTARIS_DEBUG", "1"},
                                                            {"VEXTARIS_START_WAVE", std::string(100'000, '7')},
                                                            {"VEXTARIS_DATA_DIR", data.string()},
                                                            {"SDL_VIDEODRIVER", "dummy"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"DISPLAY", std::nullopt}});
  EXPECT_EQ(status, 0) << err;
  // A crash may leave its trace in the log, so the file is checked besides the status and its text
  // is printed on failure.
  EXPECT_FALSE(std::filesystem::exists(data / "crash.log")) << file_text(data / "crash.log");
}

// The asked value is a comma-separated list whose names must match whole, though not in case:
// "DUMMY" names dummy, but "offscreen2" does not name offscreen. The x11 and KMSDRM rows show that
// a driver with a real screen is not refused when nothing was asked for.
TEST(HeadlessDriver, CountsOnlyWhenNotNamed) {
  struct Case {
    const char* driver;
    const char* asked;  // SDL_VIDEODRIVER
    bool refused;
  } cases[] = {{"offscreen", "", true},
               {"dummy", "", true},
               {"evdev", "", true},
               {"x11", "", false},
               {"KMSDRM", "", false},
               {"offscreen", "offscreen", false},
               {"offscreen", "x11,offscreen", false},
               {"dummy", "DUMMY", false},
               {"offscreen", "x11", true},
               {"offscreen", "offscreen2,dummy", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " / " + c.asked);
    EXPECT_EQ(headless_unasked(c.driver, c.asked), c.refused);
  }
}

// Without any display SDL would run the game on its offscreen driver, where
// nobody sees it: it refuses with one line, unless asked for that by name.
TEST(Program, WithoutADisplayItRefusesToStart) {
  // A console with a graphics card of its own is a display too.
  for (const char* card : {"/dev/dri/card0", "/dev/dri/card1"})
    if (access(card, R_OK | W_OK) == 0) GTEST_SKIP() << card << " could show the game on the console";
  TempDir tmp;
  const auto data = tmp.path() / "data";
  // Unsetting WAYLAND_DISPLAY is not enough, because a Wayland client then tries the default
  // socket in XDG_RUNTIME_DIR. Pointing that at a fresh folder leaves nothing to connect to.
  std::map<std::string, std::optional<std::string>> env{
      {"DISPLAY", std::nullopt},    {"WAYLAND_DISPLAY", std::nullopt},        {"SDL_VIDEODRIVER", std::nullopt},
      {"SDL_AUDIODRIVER", "dummy"}, {"XDG_RUNTIME_DIR", tmp.path().string()}, {"VEXTARIS_DATA_DIR", data.string()}};
  const auto r = run_process(VEXTARIS_EXE, {}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Vextaris KORVANE: no display to open a window on", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Refusing is an expected outcome, not a crash, so no log may be written.
  EXPECT_FALSE(std::filesystem::exists(data / "crash.log"));

  env["SDL_VIDEODRIVER"] = "offscreen";
  // The same surroundings with the driver named must start the game. It then plays on until told
  // to quit, so it needs run_and_close.
  const auto [status, err] = run_and_close({}, env);
  EXPECT_EQ(status, 0) << err;
  EXPECT_FALSE(std::filesystem::exists(data / "crash.log"));
}

TEST(Program, FailedStartWritesTheCrashLogAndMessage) {
  TempDir tmp;
  // Neither "nested" nor "data" exists yet, so the log can be written only if the missing parent
  // folders are made as well.
  const auto data = tmp.path() / "nested" / "data";
  const std::map<std::string, std::optional<std::string>> env{{"SDL_VIDEODRIVER", "nosuchdriver"},
                                                              {"VEXTARIS_DATA_DIR", data.string()}};
  const auto r = run_process(VEXTARIS_EXE, {"--no-audio"}, env);
  EXPECT_EQ(r.status, 1);
  // The whole stream is compared, so the message must give the exact path of the log and nothing
  // may be printed beside it.
  EXPECT_EQ(r.err,
            "Vextaris KORVANE se cerro por un error inesperado.\nDetalles: " + (data / "crash.log").string() + "\n");
  ASSERT_TRUE(std::filesystem::exists(data / "crash.log"));
}

namespace {

// The self-check folders a run left in a temporary folder.
std::vector<std::filesystem::path> selftest_folders(const std::filesystem::path& tmp) {
  std::vector<std::filesystem::path> found;
  // Looks only at the top level and at the start of the name, so other things put into the
  // temporary folder do not count.
  for (const auto& e : std::filesystem::directory_iterator(tmp))
    if (e.path().filename().string().rfind("vextaris-selftest-", 0) == 0) found.push_back(e.path());
  return found;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_bytes(const std::filesystem::path& dir) {
  // Keys are paths relative to the folder, sorted by the map, so two snapshots compare equal
  // whatever order the folder is listed in. Subfolders get a marker as their value, so even a new
  // empty one shows as a difference.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    out[std::filesystem::relative(e.path(), dir).string()] = e.is_regular_file() ? file_text(e.path()) : "<folder>";
  return out;
}

}  // namespace

TEST(Program, SelftestRunsHeadlessInAFolderItRemoves) {
  TempDir tmp;
  // The drivers are unset so that the self-test has to manage without a display by itself. TMPDIR
  // brings its working folder to a place where the test can look for leftovers.
  const auto r = run_process(VEXTARIS_EXE, {"--selftest"},
                             {{"VEXTARIS_DATA_DIR", std::nullopt},
                              {"SDL_VIDEODRIVER", std::nullopt},
                              {"SDL_AUDIODRIVER", std::nullopt},
                              {"DISPLAY", std::nullopt},
                              {"TMPDIR", tmp.path().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK\n");
  EXPECT_TRUE(selftest_folders(tmp.path()).empty());
}

TEST(Program, SelftestNeverTouchesAPlayedInDataFolder) {
  TempDir tmp, data;
  put_file(data.path() / "player.json",
           R"({"initials": "ABC", "intro_seen": true, "max_sector": 3, "max_boss_sector": 2, "ship": "quetzal"})");
  put_file(data.path() / "scores.json", R"([{"name": "ABC", "score": 4200, "wave": 5, "difficulty": "NORMAL"}])");
  put_file(data.path() / "settings.json", R"({"music": false})");
  put_file(data.path() / "audio.json", R"({"muted": true})");
  // Taken before the first run and never renewed, so a change by either run shows against the
  // files as they were put there.
  const auto before = folder_bytes(data.path());
  const std::map<std::string, std::optional<std::string>> env{
      {"VEXTARIS_DATA_DIR", data.path().string()}, {"DISPLAY", std::nullopt}, {"TMPDIR", tmp.path().string()}};
  // The second run shows that the first left nothing behind that gets in the way.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const auto r = run_process(VEXTARIS_EXE, {"--selftest"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK\n");
    EXPECT_EQ(folder_bytes(data.path()), before);
    EXPECT_TRUE(selftest_folders(tmp.path()).empty());
  }
}

// The driver named in the environment applies to the self-test too. As it does not exist, the
// start fails, and the folder must then stay so that the log can be read.
TEST(Program, AFailedSelftestKeepsItsFolderWithTheCrashLog) {
  TempDir tmp, data;
  put_file(data.path() / "player.json", R"({"intro_seen": true})");
  const auto r = run_process(VEXTARIS_EXE, {"--selftest"},
                             {{"VEXTARIS_DATA_DIR", data.path().string()},
                              {"SDL_VIDEODRIVER", "nosuchdriver"},
                              {"TMPDIR", tmp.path().string()}});
  EXPECT_EQ(r.status, 1);
  const auto kept = selftest_folders(tmp.path());
  // Stops the test unless there is exactly one folder, as kept[0] is used below.
  ASSERT_EQ(kept.size(), 1u) << r.err;
  EXPECT_TRUE(std::filesystem::exists(kept[0] / "crash.log"));
  EXPECT_NE(r.err.find("Detalles: " + (kept[0] / "crash.log").string()), std::string::npos) << r.err;
  // Although VEXTARIS_DATA_DIR is set, the crash log belongs in the self-test's folder. Any new
  // file or changed byte here would break the equality.
  EXPECT_EQ(folder_bytes(data.path()),
            (std::map<std::string, std::string>{{"player.json", R"({"intro_seen": true})"}}));
}

// SDL's ALSA driver on an empty ALSA configuration: a machine without any
// sound device, wherever the test runs.
TEST(Program, WithoutASoundDeviceItPlaysSilentWithOneLine) {
  TempDir tmp;
  // The file has to exist but defines no device. ALSA_CONFIG_PATH makes ALSA read it in place of
  // the system's configuration, so opening the default device fails.
  put_file(tmp.path() / "asound.conf", "");
  const auto r = run_process(VEXTARIS_EXE, {"--selftest"},
                             {{"SDL_AUDIODRIVER", "alsa"},
                              {"ALSA_CONFIG_PATH", (tmp.path() / "asound.conf").string()},
                              {"TMPDIR", tmp.path().string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK\n");
  // Missing sound is a notice and not an error: the run still succeeds, and the reason takes a
  // single line on the error stream.
  EXPECT_EQ(r.err.rfind("No sound: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Each call reads audio.json from the folder anew: without the file the sound is not muted, and
// once it is there the next call picks it up. The flag must carry over for both values of the
// first argument.
TEST(MakeAudio, CarriesTheSavedMuteFlag) {
  TempDir tmp;
  EXPECT_FALSE(vextaris::app::make_audio(true, tmp.path())->muted);
  put_file(tmp.path() / "audio.json", R"({"muted": true})");
  EXPECT_TRUE(vextaris::app::make_audio(true, tmp.path())->muted);
  EXPECT_TRUE(vextaris::app::make_audio(false, tmp.path())->muted);
}

TEST(ParseArgs, ReplayTakesAFile) {
  EXPECT_EQ(parse_args({"--replay", "run.vxr"}).options.replay, "run.vxr");
  // With "=" the value runs to the end of the argument, blanks included.
  EXPECT_EQ(parse_args({"--no-audio", "--replay=/tmp/a b.vxr"}).options.replay, "/tmp/a b.vxr");
  // The value is taken as it is, even one that looks like a flag.
  EXPECT_EQ(parse_args({"--replay", "--windowed"}).options.replay, "--windowed");
  // Without the flag the option is absent, which differs from holding an empty file name.
  EXPECT_FALSE(parse_args({"--windowed"}).options.replay);
  const ParsedArgs missing = parse_args({"--no-audio", "--replay"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("vextaris: error: argument --replay: expected one argument\n"), std::string::npos);
  EXPECT_NE(help_text().find("--replay FILE    watch a recorded run"), std::string::npos) << help_text();
}

// A recording that cannot be watched is refused with its reason before any
// window or media library is touched.
TEST(MainEntry, AnUnwatchableReplayExitsWithItsReason) {
  TempDir dir;
  const auto damaged = dir.path() / "cut.vxr";
  // The stream is a temporary, so it is closed and its bytes are written out by the end of this
  // statement, before main_entry opens the file.
  std::ofstream(damaged, std::ios::binary) << "VXR";
  struct Case {
    std::filesystem::path file;
    // Taken from the core's own functions, for the damaged file by reading the same three bytes,
    // so rewording an error text does not break this test.
    std::string reason;
  } cases[] = {
      {dir.path() / "gone.vxr", std::string(vextaris::core::replay_error_text(vextaris::core::ReplayError::missing))},
      {damaged, std::string(vextaris::core::replay_error_text(
                    vextaris::core::read_replay(std::vector<std::uint8_t>{'V', 'X', 'R'}).error))},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // The entry runs inside the test process with string streams for its output. The status is 1
    // here, whereas --verify gives 2 for a file it cannot read.
    EXPECT_EQ(main_entry({"--replay", c.file.string()}, out, err), 1) << c.file;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Vextaris KORVANE: cannot watch " + c.file.string() + ": " + c.reason + "\n");
  }
}
