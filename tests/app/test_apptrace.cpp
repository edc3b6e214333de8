// The apptrace tool: the real App without a window, driven by a script, one
// JSON line per tick. Its output is what later changes of the shell are
// held to, so it must be exact, the same on every run, and leave nothing
// behind; a script it cannot read exactly is refused.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/app.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string FIXTURES = std::string(VEXTARIS_SOURCE_DIR) + "/tests/app/apptrace/";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<json> lines() const {
    std::vector<json> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(json::parse(l));
    return v;
  }
};

// apptrace with these arguments, TMPDIR in `scratch`/tmp and the data folder
// given only when `data` is not empty.
Outcome apptrace(const fs::path& scratch, const std::string& args, const fs::path& data = {}) {
  fs::create_directories(scratch / "tmp");
  const fs::path err = scratch / "stderr";
  std::string cmd = "env -u VEXTARIS_DATA_DIR TMPDIR='" + (scratch / "tmp").string() + "' ";
  if (!data.empty()) cmd += "VEXTARIS_DATA_DIR='" + data.string() + "' ";
  cmd += "'" + std::string(VEXTARIS_BUILD_DIR) + "/apptrace' " + args + " 2>'" + err.string() + "'";
  Outcome o;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  const int raw = pclose(p);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.err = file_text(err);
  return o;
}

bool empty_dir(const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }

}  // namespace

// A recorded session: the title, the prologue skipped, a run flown with keys
// and the mouse, a pause, the last life lost, the record saved under "ZOL"
// and back to the title. Every field the panels read, tick by tick, must
// come out as recorded.
TEST(AppTrace, ARecordedSessionReplaysByteForByte) {
  TempDir scratch;
  const fs::path data = scratch.path() / "data";
  fs::create_directories(data);
  const Outcome o = apptrace(scratch.path(), "--seed 36 --ticks 490 --script '" + FIXTURES + "run.jsonl'", data);
  ASSERT_EQ(o.status, 0) << o.err;
  // A data folder of the user's own is left in place with what the session saved.
  EXPECT_TRUE(fs::exists(data / "scores.json"));
  const std::string want = file_text(FIXTURES + "run_expected.jsonl");
  ASSERT_FALSE(want.empty());
  if (o.out == want) return;
  // Name the first tick that differs rather than dumping both.
  std::istringstream a(o.out), b(want);
  std::string la, lb;
  for (int line = 0; std::getline(b, lb); ++line) {
    if (!std::getline(a, la) || la != lb) FAIL() << "tick " << line << " differs:\n  got  " << la << "\n  want " << lb;
  }
  FAIL() << "the replay printed more lines than recorded";
}

// The run's own temporary data folder holds the saved files and the share
// card; its name is random, yet no byte of the output may depend on it.
TEST(AppTrace, OneSeedPrintsTheSameBytesTwiceAndLeavesNothingBehind) {
  TempDir scratch;
  const std::string args = "--seed 36 --ticks 640 --script '" + FIXTURES + "share.jsonl'";
  const Outcome first = apptrace(scratch.path(), args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(empty_dir(scratch.path() / "tmp"));
  const Outcome second = apptrace(scratch.path(), args);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(empty_dir(scratch.path() / "tmp"));
  EXPECT_EQ(first.out, second.out);

  const std::vector<json> lines = first.lines();
  ASSERT_EQ(lines.size(), 640u);
  // Shift+Tab in the initials field goes back from the first button to the last.
  EXPECT_EQ(lines[452]["over_focus"], "over_menu");
  EXPECT_EQ(lines[456]["over_focus"], "share");
  EXPECT_EQ(lines[458]["share_message"], json({{"text", "TARJETA GUARDADA"}, {"failed", false}}));
  EXPECT_EQ(lines[639]["share_message"]["text"], "CARPETA: Pictures/VextarisKORVANE");
}

// Every run a script plays leaves its recording; each one, checked by the
// game's own --verify, reproduces and ends with the score the trace shows
// at that run's end.
TEST(AppTrace, EveryRunOfEveryScriptLeavesARecordingThatVerifies) {
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(FIXTURES)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jsonl" || name.find("_expected") != std::string::npos) continue;
    SCOPED_TRACE(name);
    ++scripts;
    TempDir scratch;
    const fs::path replays = scratch.path() / "replays";
    fs::create_directories(replays);
    const Outcome o = apptrace(scratch.path(), "--seed 36 --ticks 640 --replays '" + replays.string() + "' --script '" +
                                                   entry.path().string() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    // A run begins where a new game appears, and ends with the line before the next.
    std::vector<long long> ends;
    const json* last = nullptr;
    const std::vector<json> lines = o.lines();
    for (const json& l : lines) {
      const json& g = l["game"];
      if (!g.is_null() && (!last || last->is_null() || g["tick"] < (*last)["tick"])) ends.push_back(0);
      if (!g.is_null()) ends.back() = g["score"];
      last = &g;
    }
    ASSERT_FALSE(ends.empty()) << "the script plays no run";
    for (std::size_t k = 0; k < ends.size(); ++k) {
      const fs::path file = replays / ("run-" + std::to_string(k + 1) + ".vxr");
      SCOPED_TRACE(file.filename().string());
      const ProcessResult v = run_process(VEXTARIS_EXE, {"--verify", file.string()});
      EXPECT_EQ(v.status, 0) << v.out;
      const json line = json::parse(v.out);
      EXPECT_EQ(line["verdict"], "reproduces");
      EXPECT_EQ(line["score"], ends[k]);
    }
    EXPECT_FALSE(fs::exists(replays / ("run-" + std::to_string(ends.size() + 1) + ".vxr")));
  }
  EXPECT_GE(scripts, 3);
}

// Every frame of every script, drawn only where it changed, equals the same
// frame drawn whole (the App checks each one and says so in its status), and
// checking changes nothing the trace shows.
TEST(AppTrace, EveryFrameOfEveryScriptDrawnInPartsEqualsTheWholeFrame) {
  for (const auto& entry : fs::directory_iterator(FIXTURES)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jsonl" || name.find("_expected") != std::string::npos) continue;
    SCOPED_TRACE(name);
    TempDir scratch;
    const std::string args = "--seed 36 --ticks 640 --script '" + entry.path().string() + "'";
    const Outcome plain = apptrace(scratch.path(), args);
    setenv("VEXTARIS_CHECK_FRAMES", "1", 1);
    const Outcome checked = apptrace(scratch.path(), args);
    unsetenv("VEXTARIS_CHECK_FRAMES");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, plain.out);
  }
}

// Refused before anything is made: status 2, a message naming the file and
// line (or the option), no output and nothing in TMPDIR.
TEST(AppTrace, RefusesWhatItCannotReadExactly) {
  struct Case {
    std::string script_line;  // written as line 3, after a comment and a good line
    std::string args;         // in place of the seed and ticks
    std::string message;
  } cases[] = {
      {std::string(300000, '[') + std::string(300000, ']'), "", "script.jsonl:3: nested deeper than 32 levels"},
      {R"({"tick": 1e300})", "", "script.jsonl:3: tick wants a whole number from 0 to 1000000000"},
      {R"({"tick": -1, "key_down": "p"})", "", "script.jsonl:3: tick wants a whole number"},
      {R"({"tick": 2.5, "key_down": "p"})", "", "script.jsonl:3: tick wants a whole number"},
      {R"({"tick": 4, "mouse_down": [1e300, 0]})", "", "script.jsonl:3: mouse_down wants [x, y]"},
      {R"({"tick": 4, "key_down": "enter")", "", "script.jsonl:3: not valid JSON"},
      {"", "--seed 1e19 --ticks 10", "--seed wants a whole number"},
      {"", "--seed 9223372036854775808 --ticks 10", "--seed wants a whole number"},
      {"", "--seed 5 --ticks -1", "--ticks wants a whole number"},
      {"", "--ticks 10", "--seed is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir scratch;
    const fs::path script = scratch.path() / "script.jsonl";
    put_file(script, "# a comment\n{\"tick\": 1, \"key_down\": \"a\"}\n" + c.script_line + "\n");
    const std::string args = c.args.empty() ? "--seed 5 --ticks 10" : c.args;
    const Outcome o = apptrace(scratch.path(), args + " --script '" + script.string() + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(empty_dir(scratch.path() / "tmp"));
  }
}

// Only a left click works a button, Alt+Enter is the fullscreen key and not
// Enter, and a commented-out line does nothing.
TEST(AppTrace, ModifiersButtonsAndCommentsReachTheApp) {
  // Where the title menu lays out its "controls" button (window and logical
  // pixels are one without a window).
  vextaris::leaderboard::NullLeaderboard board;
  TempDir probe;
  vextaris::app::App title(nullptr, &board, probe.path());
  using line = nlohmann::ordered_json;
  line at;
  for (const auto& w : title.screens().layout(title.panel_view()))
    if (w.id == "controls") at = {w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2};
  ASSERT_FALSE(at.is_null());

  struct Case {
    std::vector<std::string> mods;  // of the Enter at tick 12, in CONTROLES
    bool fullscreen;
    std::string state;
  } cases[] = {{{"alt"}, true, "CONTROLES"},
               {{"ralt", "ctrl"}, true, "CONTROLES"},
               {{}, false, "START"},
               {{"shift"}, false, "START"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods.empty() ? "no mods" : c.mods[0]);
    std::string text = "# presses on the controls button: right, middle, then left\n";
    for (const line& l : {line{{"tick", 3}, {"mouse_down", at}, {"mouse_up", at}, {"button", 3}},
                          line{{"tick", 5}, {"button", 2}, {"mouse_down", at}, {"mouse_up", at}},
                          line{{"tick", 7}, {"mouse_down", at}}, line{{"tick", 8}, {"mouse_up", at}, {"button", 1}}})
      text += l.dump() + "\n";
    text += "   # {\"tick\": 10, \"key_down\": \"escape\"}\n";
    line enter{{"tick", 12}, {"key_down", "enter"}};
    if (!c.mods.empty()) enter["mods"] = c.mods;
    text += enter.dump() + "\n";
    TempDir scratch;
    const fs::path script = scratch.path() / "script.jsonl";
    put_file(script, text);
    const Outcome o = apptrace(scratch.path(), "--seed 1 --ticks 14 --script '" + script.string() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<json> lines = o.lines();
    ASSERT_EQ(lines.size(), 14u);
    for (int t : {3, 5, 6}) {
      EXPECT_EQ(lines[t]["state"], "START") << "tick " << t;
      EXPECT_EQ(lines[t]["pressed_id"], nullptr) << "tick " << t;
    }
    EXPECT_EQ(lines[7]["pressed_id"], "controls");
    EXPECT_EQ(lines[8]["state"], "CONTROLES");
    EXPECT_EQ(lines[11]["state"], "CONTROLES");
    EXPECT_EQ(lines[12]["fullscreen"], c.fullscreen);
    EXPECT_EQ(lines[12]["state"], c.state);
  }
}
