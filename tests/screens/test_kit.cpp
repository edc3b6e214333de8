/*
 * Tests the drawing kit at two levels: plain helpers by what they return, and drawn widgets by
 * reading pixels, colour counts and colour spans back from an off-screen canvas. The CtxTest cases
 * take fonts and sprites from PanelTest and make a Ctx for each drawing, with the hover and
 * pressed ids standing in for the pointer. A Ctx on a null surface measures without drawing, and
 * must give the same sizes as a drawing one. Pixels stay on the canvas from one drawing to the
 * next, so the tests clear it before they look for colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture.hpp"

namespace vextaris::screens {
namespace {

TEST(Kit, CoordinatesRoundHalfAwayFromZero) {
  struct Case {
    double v;
    int want;
  };
  // Halves move away from zero: -2.5 gives -3, where floor(v + 0.5) would give -2. NaN and
  // infinity have no int value, so they are pinned to 0.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{128.5, 129}, Case{0.49, 0}, Case{-0.5, -1}, Case{59.4, 59},
                        Case{std::nan(""), 0}, Case{std::numeric_limits<double>::infinity(), 0}}) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(_i(c.v), c.want);
  }
}

// Values are clamped to 0..999999999 and padded to six digits. 9.3e18 lies just past the largest
// signed 64-bit integer, so the clamp has to come before any conversion to an integer.
TEST(Kit, ScoresShowAtLeastSixDigitsWithinTheGameRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (auto [v, want] : {std::pair{42.0, "000042"},
                         {0.0, "000000"},
                         {1234567.0, "1234567"},
                         {999999.0, "999999"},
                         {9.3e18, "999999999"},
                         {1e300, "999999999"},
                         {inf, "999999999"},
                         {-5.0, "000000"},
                         {-9.3e18, "000000"},
                         {nan, "000000"}}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(_six_digits(v), want);
  }
}

TEST(Kit, TheNamedColoursAreExact) {
  EXPECT_EQ(hex(LINE), 0x0b3d22u);
  EXPECT_EQ(hex(GOLD_SH), 0x9c6b00u);
  EXPECT_EQ(hex(DARK), 0x0a2116u);
  EXPECT_EQ(hex(CHIP_BORDER), 0x1a6b47u);
  EXPECT_EQ(hex(RED_SH), 0x4a0010u);
  EXPECT_EQ(hex(BONE), 0xe8dcc0u);
  EXPECT_EQ(hex(btn_style("main").inset), hex(DARK));
  // An unknown style name falls back to the normal look instead of failing.
  EXPECT_EQ(btn_style("no such style").name, "normal");
}

TEST(Kit, ANotchedBoxLeavesItsCornersAndShadesAboveItsBottomBorder) {
  Canvas c;
  // The notch stays 4 px for both border widths, so the corner pixels above and below do not
  // depend on b.
  for (int b : {4, 2}) {
    SCOPED_TRACE(b);
    c.clear(0x123456);
    notched_box(c.s.get(), 100.5, 50, 60, 40, b, JADE, CARD, NOTCH, LINE);
    // Left edge 100.5 rounds to 101: 101..160 wide, 50..89 high.
    for (auto [x, y] : {std::pair{101, 50}, {104, 53}, {157, 50}, {160, 53}, {101, 89}, {160, 86}})
      EXPECT_EQ(c.at(x, y), 0x123456u) << x << "," << y;
    EXPECT_EQ(c.at(105, 50), hex(JADE));      // top strip
    EXPECT_EQ(c.at(101, 54), hex(JADE));      // left strip
    EXPECT_EQ(c.at(161, 60), 0x123456u);      // right of the box
    EXPECT_EQ(c.at(130, 50 + b), hex(CARD));  // just inside the top border
    // The 4 px shadow lies just above the bottom border (rows 90 - b to 89),
    // inset by max(b, n) on both sides.
    EXPECT_EQ(c.at(130, 90 - b), hex(JADE));
    // For b = 4 the shadow fills rows 82 to 85, for b = 2 rows 84 to 87. Row 84 is in both, which
    // is why the side insets below are read there.
    EXPECT_EQ(c.at(130, 89 - b), hex(LINE));
    EXPECT_EQ(c.at(130, 86 - b), hex(LINE));
    EXPECT_EQ(c.at(130, 85 - b), hex(CARD));
    EXPECT_EQ(c.at(101 + 4, 84), hex(LINE));
    EXPECT_NE(c.at(101 + 3, 84), hex(LINE));
    EXPECT_EQ(c.at(160 - 4, 84), hex(LINE));
    EXPECT_NE(c.at(160 - 3, 84), hex(LINE));
  }
}

TEST(Kit, TheTopmostWidgetIsTheLastRegisteredAndRightAndBottomEdgesAreOutside) {
  const std::vector<Widget> ws{{"under", {10, 10, 100, 50}, "btn"}, {"over", {60, 30, 20, 20}, "card"}};
  struct Case {
    double x, y;
    const char* want;
  };
  // "under" spans x 10 to 110 and y 10 to 60, far edges excluded, so 109.99 hits and 110 misses.
  // "over" ends at x 80, where "under" answers again.
  for (const Case& c : {Case{10, 10, "under"}, Case{109.99, 59.99, "under"}, Case{110, 30, ""}, Case{30, 60, ""},
                        Case{9.99, 30, ""}, Case{60, 30, "over"}, Case{79.5, 49.5, "over"}, Case{80, 40, "under"}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const auto got = _hit(ws, {c.x, c.y});
    EXPECT_EQ(got ? got->id : "", c.want);
  }
}

TEST(Kit, PanelsStartInTheBandOrAsHighAsTheyMust) {
  struct Case {
    double h, top;
  };
  // Short panels are centred on y 356: 228 gives 356 - 114 = 242. At 601.2 that would be 55.4, so
  // the top is held at 56. Taller ones are centred on the 680 px screen, as 640 at 20, but start
  // no higher than 6.
  for (const Case& c : {Case{600, 56}, Case{601.2, 56}, Case{618, 56}, Case{640, 20}, Case{680, 6}, Case{228, 242},
                        Case{455, 128.5}, Case{0, 356}}) {
    SCOPED_TRACE(c.h);
    EXPECT_DOUBLE_EQ(_panel_top(c.h), c.top);
  }
}

class CtxTest : public PanelTest {
 protected:
  // Stays at its defaults: these tests draw single widgets, not whole panels.
  PanelView v;
  // One button at (300, 200), 200 x 58, drawn with these ids.
  void button(std::optional<std::string> hover, std::optional<std::string> pressed, bool selected = false,
              std::string_view label = "OK") {
    canvas.clear(hex(BG));
    Ctx ctx(canvas.s.get(), v, media, std::move(hover), std::move(pressed));
    // The 400 is the button's centre, so a width of 200 puts its left edge at 300.
    ctx.btn({"ok"}, label, 400, 200, 200, "normal", false, selected);
    // A failed ASSERT leaves only this helper, in time to keep the next line from indexing an
    // empty list; the calling test goes on.
    ASSERT_EQ(ctx.widgets.size(), 1u);
    EXPECT_EQ(ctx.widgets[0], (Widget{"ok", {300, 200, 200, 58}, "btn"}));
  }
};

TEST_F(CtxTest, AButtonSinksOnlyWhileThePointerIsOverTheWidgetThatWasPressed) {
  struct Case {
    std::optional<std::string> hover, pressed;
    Uint32 top_border;
    bool sunk;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, hex(JADE), false}, Case{"ok", std::nullopt, hex(GOLD), false},
                        Case{"ok", "ok", hex(GOLD), true}, Case{"other", "ok", hex(JADE), false},
                        Case{std::nullopt, "ok", hex(JADE), false}}) {
    SCOPED_TRACE(c.hover.value_or("-") + " " + c.pressed.value_or("-"));
    button(c.hover, c.pressed);
    // Sinking shifts the drawing 4 px down and bares the background at row 200. The registered
    // rectangle, checked in button(), stays put, so the hit area does not move under the pointer.
    EXPECT_EQ(canvas.at(400, c.sunk ? 204 : 200), c.top_border);
    EXPECT_EQ(canvas.at(400, 200), c.sunk ? hex(BG) : c.top_border);
    // A sunk button loses its inset shadow.
    EXPECT_EQ(canvas.count(hex(LINE), 300, 200, 500, 270) > 0, !c.sunk);
  }
}

TEST_F(CtxTest, ASelectedButtonIsGoldAndCentresItsLabelWithThePrefix) {
  button(std::nullopt, std::nullopt, false);
  const auto plain = canvas.span(230, hex(JADE_B), 300, 500);
  button(std::nullopt, std::nullopt, true);
  EXPECT_EQ(canvas.at(400, 200), hex(GOLD));
  EXPECT_EQ(canvas.at(400, 210), hex(CARD_HI));
  // The search starts 10 px inside the button because a selected one has gold side borders, which
  // would widen the span.
  const auto chosen = canvas.span(230, hex(GOLD), 310, 490);
  // "> OK" is centred as a whole, so it reaches out on both sides.
  ASSERT_GE(chosen.first, 0);
  EXPECT_LT(chosen.first, plain.first);
  // The label's own glyphs move right by half the prefix.
  EXPECT_EQ(chosen.second - plain.second, fonts().measure("> ", "ps2p", 16) / 2);
}

TEST_F(CtxTest, ALockedCardShowsNeitherHoverNorPress) {
  struct Case {
    bool locked, selected;
    Uint32 border;
    int dy;
  };
  for (const Case& c :
       {Case{false, false, hex(GOLD), 4}, Case{true, false, hex(LINE), 0}, Case{true, true, hex(GOLD), 0}}) {
    SCOPED_TRACE(c.locked);
    canvas.clear(hex(BG));
    Ctx ctx(canvas.s.get(), v, media, "card", "card");
    // The return value is how far the card has sunk. Pointer and press are on the card in each
    // case, so only locked and selected make the difference.
    EXPECT_EQ(ctx.sel_card({"card"}, 100, 100, 253, 212, c.selected, false, c.locked), c.dy);
    EXPECT_EQ(ctx.widgets.at(0).rect, (WidgetRect{100, 100, 253, 212}));
    EXPECT_EQ(canvas.at(200, 100 + c.dy), c.border);
    Ctx probe(nullptr, v, media, "card", "card");
    // The measuring pass reports no sinking even for a pressed card, so a press cannot change the
    // layout.
    EXPECT_EQ(probe.sel_card({"card"}, 100, 100, 253, 212), 0);
  }
}

TEST_F(CtxTest, ChipsAreTheirLabelPlus28WideAndSinkTwoPixels) {
  Ctx ctx(canvas.s.get(), v, media, "c", "c");
  canvas.clear(hex(BG));
  const double w = ctx.chip({"c"}, "SFX ON", 100, 100, true);
  EXPECT_EQ(w, fonts().measure("SFX ON", "ps2p", 8) + 28);
  EXPECT_EQ(canvas.at(120, 102), hex(DANGER));  // off look, 2 px down
  EXPECT_EQ(canvas.at(120, 100), hex(BG));
  // Its id is not the hovered one, so it keeps the plain border and does not sink.
  ctx.chip_sq({"sq"}, "<", 300, 100);
  EXPECT_EQ(ctx.widgets.back().rect, (WidgetRect{300, 100, 48, 44}));
  EXPECT_EQ(canvas.at(320, 100), hex(CHIP_BORDER));
}

TEST_F(CtxTest, TextIsPlacedByItsMeasuredWidthInALineBox) {
  Ctx ctx(canvas.s.get(), v, media);
  canvas.clear(hex(BG));
  const double w = ctx.text("AB", "ps2p", 16, GOLD, 480, 100, 40, Align::right);
  EXPECT_EQ(w, fonts().measure("AB", "ps2p", 16));
  const auto span = canvas.span(120, hex(GOLD));
  EXPECT_LE(span.second, 479);
  // Ink can be narrower than the measured width, so the span is only bounded by it.
  EXPECT_GE(span.first, 480 - w);
  // The glyphs sit in the middle of the 40 px box.
  const auto rows = canvas.column(span.first + 1, hex(GOLD));
  EXPECT_NEAR((rows.first + rows.second) / 2.0, 120, 3);
  Ctx probe(nullptr, v, media);
  EXPECT_EQ(probe.text("AB", "ps2p", 16, GOLD, 0, 0, 24), w);
}

TEST_F(CtxTest, WrapTextKeepsEmptyWordsAndNeverBreaksAWord) {
  const double one = fonts().measure("AAAA", "vt", 22);
  struct Case {
    std::string text;
    double max_w;
    std::vector<std::string> want;
  };
  // A width equal to the limit still fits. Double spaces survive inside a line but leave no empty
  // line at a break, a word wider than the limit gets a line to itself, and empty text gives no
  // lines.
  for (const Case& c :
       {Case{"AAAA  BB", 1000, {"AAAA  BB"}}, Case{"", 100, {}}, Case{"AAAA AAAA", one, {"AAAA", "AAAA"}},
        Case{"AAAAAAAAAAAA", one, {"AAAAAAAAAAAA"}}, Case{"AAAA  AAAA", one, {"AAAA", "AAAA"}},
        Case{"AA AA AAAA", double(fonts().measure("AA AA", "vt", 22)), {"AA AA", "AAAA"}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrap_text(fonts(), c.text, "vt", 22, c.max_w), c.want);
  }
}

TEST_F(CtxTest, ATypedLineGrowsFromWhereTheFinishedLineStandsWithItsCursorBehind) {
  const std::vector<std::string> lines{"LA RED TLAMATINI", "SOSTIENE"};
  auto typed = [&](double chars, long long tick) {
    canvas.clear(hex(BG));
    Ctx ctx(canvas.s.get(), v, media);
    // The block's height counts both lines however few characters are typed, so what stands below
    // does not move.
    EXPECT_DOUBLE_EQ(_typed_block(ctx, lines, chars, 28, TEXT, 480, 100, 30.8, 6, tick, 10, 20), 2 * 30.8 + 6);
  };
  // All 24 characters, 16 and 8, give the finished positions that the partial lines are compared
  // with.
  typed(16 + 8, 0);
  const int finished = canvas.first_column(100, 131, hex(TEXT));
  const int finished_second = canvas.first_column(137, 168, hex(TEXT));
  EXPECT_EQ(canvas.count(hex(GOLD)), 0);  // complete: no cursor
  for (double chars : {1.0, 5.9, 15.0}) {
    SCOPED_TRACE(chars);
    typed(chars, 0);
    EXPECT_EQ(canvas.first_column(100, 131, hex(TEXT)), finished);
    // The cast cuts fractions: 5.9 characters show five, "LA RE".
    const std::string part = lines[0].substr(0, static_cast<std::size_t>(chars));
    const double left = 480 - fonts().measure(lines[0], "vt", 28) / 2.0;
    const int cursor_x = _i(left + fonts().measure(part, "vt", 28) + 2);
    const auto x_span = canvas.span(115, hex(GOLD));
    // The measured left edge is the line's, so the cursor trails it by 2 px.
    EXPECT_EQ(x_span.first, cursor_x);
    EXPECT_EQ(x_span.second - x_span.first + 1, 10);
    const auto y_span = canvas.column(x_span.first, hex(GOLD));
    EXPECT_EQ(y_span.second - y_span.first + 1, 20);
    typed(chars, 24);  // the blink's off half
    EXPECT_EQ(canvas.count(hex(GOLD)), 0);
  }
  typed(18, 0);  // two characters into the second line
  EXPECT_EQ(canvas.first_column(137, 168, hex(TEXT)), finished_second);
  // The cursor has left the first line; the second starts at 100 + 30.8 + 6 = 136.8, so at row
  // 137.
  EXPECT_EQ(canvas.count(hex(GOLD), 0, 100, 960, 137), 0);
  EXPECT_GT(canvas.count(hex(GOLD), 0, 137, 960, 168), 0);
  typed(0, 0);
  EXPECT_EQ(canvas.count(hex(TEXT)) + canvas.count(hex(GOLD)), 0);
}

}  // namespace
}  // namespace vextaris::screens
