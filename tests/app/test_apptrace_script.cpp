// Lines of an apptrace script as the SDL events the App is handed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/apptrace_script_body.hpp"
#include "apptrace/script.hpp"

using namespace vextaris::apptrace;

// Eight fields make five events: tick, mods and button yield none of their own and only shape the
// others. The button stands last in the text yet reaches the earlier mouse_down, so such fields
// can take effect only once the whole line has been read.
TEST(AppTraceScript, ALineGivesItsEventsInTheOrderItListsThem) {
  const Parsed p = parse_line(R"({"mouse_move": [-4, 700], "key_down": "enter", "tick": 7, "mods": ["alt", "rshift"],)"
                              R"( "mouse_down": [10, 20], "focus": false, "key_up": " ", "button": 3})");
  ASSERT_EQ(p.error, "");
  ASSERT_TRUE(p.line);
  EXPECT_EQ(p.line->tick, 7);
  const auto& e = p.line->events;
  // This has to stop the test on a mismatch, because the checks below index up to e[4].
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].type, SDL_MOUSEMOTION);
  EXPECT_EQ(e[0].motion.x, -4);
  EXPECT_EQ(e[0].motion.y, 700);
  EXPECT_EQ(e[1].type, SDL_KEYDOWN);
  EXPECT_EQ(e[1].key.keysym.sym, SDLK_RETURN);
  // The line's mods go with each of its key events.
  EXPECT_EQ(e[1].key.keysym.mod, KMOD_LALT | KMOD_RSHIFT);
  EXPECT_EQ(e[2].type, SDL_MOUSEBUTTONDOWN);
  EXPECT_EQ(e[2].button.button, SDL_BUTTON_RIGHT);
  EXPECT_EQ(e[2].button.x, 10);
  EXPECT_EQ(e[2].button.y, 20);
  EXPECT_EQ(e[3].type, SDL_WINDOWEVENT);
  EXPECT_EQ(e[3].window.event, SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(e[4].type, SDL_KEYUP);
  EXPECT_EQ(e[4].key.keysym.sym, SDLK_SPACE);
  EXPECT_EQ(e[4].key.keysym.mod, KMOD_LALT | KMOD_RSHIFT);

  // Without a button a press is the left one; without mods a key has none.
  const Parsed plain = parse_line(R"({"tick": 0, "mouse_up": [1, 2], "key_down": "f11"})");
  ASSERT_TRUE(plain.line) << plain.error;
  EXPECT_EQ(plain.line->events[0].button.button, SDL_BUTTON_LEFT);
  EXPECT_EQ(plain.line->events[1].key.keysym.sym, SDLK_F11);
  EXPECT_EQ(plain.line->events[1].key.keysym.mod, KMOD_NONE);
}

TEST(AppTraceScript, BlankAndCommentLinesGiveNothing) {
  // A lone "\r" is what remains of an empty line from a file with CRLF endings. The last text
  // would be a valid line without its '#', so it shows that nothing after the mark is read.
  for (const char* text : {"", "   ", "\r", "# a note", "  \t# {\"tick\": 1, \"key_down\": \"enter\"}"}) {
    const Parsed p = parse_line(text);
    // No line together with an empty error is an outcome of its own, so a caller cannot take a
    // missing line alone as a failure.
    EXPECT_FALSE(p.line) << text;
    EXPECT_EQ(p.error, "") << text;
  }
  // A '#' anywhere but first is no comment.
  EXPECT_NE(parse_line(R"({"tick": 1} # late)").error, "");
}

TEST(AppTraceScript, RefusesWhatTheAppCouldNotBeHandedAsWritten) {
  // Several numbers sit just past a limit: 1000000001 is one above the largest tick, and
  // 2147483648 is one above the largest 32-bit signed coordinate that an SDL mouse event can
  // carry.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"key_down": "enter"})", "no tick"},
      {R"({"tick": 1000000001})", "tick wants a whole number from 0 to 1000000000, not 1000000001"},
      {R"({"tick": "5"})", "tick wants a whole number from 0 to 1000000000, not \"5\""},
      {R"({"tick": 9e308})", "not valid JSON (a number beyond any double)"},
      {R"({"tick": 1, "kye_down": "a"})", "unknown field \"kye_down\""},
      // Keys by the App's own names only: "return" would arrive as "enter".
      {R"({"tick": 1, "key_down": "return"})", "key_down wants a key name such as \"enter\", not \"return\""},
      {R"({"tick": 1, "key_up": "A"})", "key_up wants a key name"},
      {R"({"tick": 1, "key_down": ""})", "key_down wants a key name"},
      {R"({"tick": 1, "key_down": 13})", "key_down wants a key name"},
      {R"({"tick": 1, "mouse_up": [1, 2, 3]})", "mouse_up wants [x, y]"},
      {R"({"tick": 1, "mouse_move": [0.5, 2]})", "mouse_move wants [x, y]"},
      {R"({"tick": 1, "mouse_down": [2147483648, 0]})", "mouse_down wants [x, y]"},
      {R"({"tick": 1, "mouse_down": [1, 1], "button": 4})", "button wants 1 (left), 2 (middle) or 3 (right), not 4"},
      {R"({"tick": 1, "mouse_move": [1, 1], "button": 3})", "button goes with mouse_down or mouse_up"},
      {R"({"tick": 1, "mouse_down": [1, 1], "mods": ["alt"]})", "mods go with key_down or key_up"},
      {R"({"tick": 1, "key_down": "a", "mods": ["hyper"]})", "unknown modifier \"hyper\""},
      {R"({"tick": 1, "key_down": "a", "mods": "alt"})", "mods wants a list of modifier names"},
      {R"({"tick": 1, "focus": 1})", "focus wants true or false, not 1"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse_line(c.text);
    EXPECT_FALSE(p.line) << c.text;
    // The expected text may be any part of the message, so rows such as "key_up wants a key name"
    // can leave out the rest.
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.text << "\n  gave: " << p.error;
  }
  // 32 levels are read (and refused for what they hold), 33 are not parsed at all.
  EXPECT_EQ(parse_line(std::string(32, '[') + std::string(32, ']')).error, "not a JSON object");
  EXPECT_EQ(parse_line(std::string(33, '[') + std::string(33, ']')).error, "nested deeper than 32 levels");
  // Brackets inside texts do not count.
  EXPECT_EQ(parse_line(R"({"tick": 1, "key_down": ")" + std::string(40, '[') + "\"}").error.find("nested"),
            std::string::npos);
}

TEST(AppTraceScript, WholeNumbersAreWholeAndInRange) {
  EXPECT_EQ(parse_whole("12", 0, 100), 12);
  EXPECT_EQ(parse_whole("-3", LLONG_MIN, LLONG_MAX), -3);
  EXPECT_EQ(parse_whole("9223372036854775807", LLONG_MIN, LLONG_MAX), LLONG_MAX);
  // The lowest value has no positive counterpart in a long long: reading the digits first and
  // negating afterwards would overflow on exactly this input.
  EXPECT_EQ(parse_whole("-9223372036854775808", LLONG_MIN, LLONG_MAX), LLONG_MIN);
  const struct {
    const char* text;
    // Both bounds are inclusive, as LLONG_MAX is accepted above with itself as the upper one. Of
    // the rows here, "101" and "-1" are well formed and fail by range alone.
    long long lo, hi;
  } refused[] = {{"", 0, 100},
                 {"1e19", LLONG_MIN, LLONG_MAX},
                 {"9223372036854775808", LLONG_MIN, LLONG_MAX},
                 {"1.5", 0, 100},
                 {"+1", 0, 100},
                 {" 1", 0, 100},
                 {"1 ", 0, 100},
                 {"0x10", 0, 100},
                 {"101", 0, 100},
                 {"-1", 0, 100}};
  for (const auto& r : refused) EXPECT_FALSE(parse_whole(r.text, r.lo, r.hi)) << r.text;
}

TEST(AppTraceScript, EverySeedOfTheFuzzCorpusPassesTheFuzzBody) {
  namespace fs = std::filesystem;
  // Counted so that an empty corpus folder fails the test instead of passing without having run
  // the body once.
  int seeds = 0;
  for (const auto& e : fs::directory_iterator(fs::path(VEXTARIS_SOURCE_DIR) / "fuzz/corpus/apptrace_script")) {
    // Binary mode and the iterator copy keep each byte as stored, zero bytes and line ends
    // included.
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Names the seed in any failure reported while the body runs, since the loop itself has no
    // message of its own.
    SCOPED_TRACE(e.path().string());
    // The length goes along with the pointer, so a zero byte does not end the input early. The
    // bytes belong to this pass of the loop and are gone after it.
    vextaris::fuzz::apptrace_script_body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}
