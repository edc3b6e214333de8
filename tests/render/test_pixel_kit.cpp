#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "canvas.hpp"
#include "render/fonts.hpp"
#include "render/pixel_kit.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

constexpr fx::Rgb GOLD_RGB{0xff, 0xd6, 0x00};
constexpr fx::Rgb CYAN_RGB{0x00, 0xe5, 0xff};

// The leftmost and topmost pixel of colour col, or (-1, -1).
std::pair<int, int> first(const Canvas& c, Uint32 col) {
  int x0 = -1, y0 = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      if (c.at(x, y) == col) {
        if (x0 < 0 || x < x0) x0 = x;
        if (y0 < 0) y0 = y;
      }
  return {x0, y0};
}

// Gold Press Start at 16 px from (x, y).
TextSpec gold(double x, double y) {
  TextSpec t;
  t.family = "ps2p";
  t.size = 16;
  t.colour = GOLD_RGB;
  t.x = x;
  t.y = y;
  return t;
}

}  // namespace

TEST(PixelKit, EachRoundingRuleAsNamed) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr int MAX = std::numeric_limits<int>::max();
  struct Case {
    double v;
    int half_up, half_away, toward_zero;
  } cases[] = {
      {2.5, 3, 3, 2}, {-2.5, -2, -3, -2}, {1.49, 1, 1, 1},        {-0.7, -1, -1, 0},
      {0.5, 1, 1, 0}, {NaN, 0, 0, 0},     {1e300, MAX, MAX, MAX},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(to_px(k.v, Rounding::half_up), k.half_up);
    EXPECT_EQ(to_px(k.v, Rounding::half_away), k.half_away);
    EXPECT_EQ(to_px(k.v, Rounding::toward_zero), k.toward_zero);
  }
}

TEST(PixelKit, RectanglesBySizeOrByEdges) {
  Canvas c(64, 8);
  // By size: 10.5 and 2.5 each round half away, to 11 and 3.
  c.clear();
  fill_rect(c.s.get(), Rounding::half_away, 10.5, 0, 2.5, 1, GOLD_RGB);
  EXPECT_EQ(c.span(0, GOLD, 0, 64), std::make_pair(11, 13));
  // By edges: 10.5 and 13.4 land on 11 and 13, two pixels.
  c.clear();
  fill_edges(c.s.get(), Rounding::half_up, 10.5, 0, 13.4, 1, GOLD_RGB);
  EXPECT_EQ(c.span(0, GOLD, 0, 64), std::make_pair(11, 12));
  // A size that rounds to nothing draws nothing; edges that meet still draw one pixel.
  c.clear();
  fill_rect(c.s.get(), Rounding::half_up, 20, 0, 0.4, 1, GOLD_RGB);
  EXPECT_EQ(c.count(GOLD, 0, 0, 64, 8), 0);
  fill_edges(c.s.get(), Rounding::half_up, 20, 0, 20.2, 0.1, GOLD_RGB);
  EXPECT_EQ(c.count(GOLD, 0, 0, 64, 8), 1);
  // Clipped at the surface's edges.
  c.clear();
  fill_rect(c.s.get(), Rounding::half_up, -4, -4, 100, 100, GOLD_RGB);
  EXPECT_EQ(c.count(GOLD, 0, 0, 64, 8), 64 * 8);
}

TEST(PixelKit, SteppedSpanRows) {
  using Span = std::optional<std::pair<int, int>>;
  // Three steps of 14 on a 200 x 100 shape.
  for (const auto& [r, want] : std::vector<std::pair<int, Span>>{{0, {{28, 172}}},
                                                                 {13, {{28, 172}}},
                                                                 {14, {{14, 186}}},
                                                                 {27, {{14, 186}}},
                                                                 {28, {{0, 200}}},
                                                                 {71, {{0, 200}}},
                                                                 {72, {{14, 186}}},
                                                                 {86, {{28, 172}}},
                                                                 {99, {{28, 172}}},
                                                                 {-1, std::nullopt},
                                                                 {100, std::nullopt}})
    EXPECT_EQ(stepped_span(r, 200, 100, 3, 14), want) << "row " << r;
  // Where both ends' steps overlap the top one wins.
  EXPECT_EQ(stepped_span(27, 100, 30, 3, 14), (Span{{14, 86}}));
  EXPECT_EQ(stepped_span(29, 100, 30, 3, 14), (Span{{0, 100}}));
}

TEST(PixelKit, SteppedFillPaintsEveryRowsSpan) {
  Canvas c(120, 60);
  c.clear();
  // Partly above the surface: the rows that are left still follow the spans.
  const int x = 10, y = -5, w = 90, h = 50, n = 3, s = 6;
  fill_stepped(c.s.get(), x, y, w, h, n, s, GOLD_RGB);
  for (int row = 0; row < 60; ++row) {
    const auto span = stepped_span(row - y, w, h, n, s);
    const auto want = span ? std::make_pair(x + span->first, x + span->second - 1) : std::make_pair(-1, -1);
    EXPECT_EQ(c.span(row, GOLD, 0, 120), want) << "row " << row;
  }
}

TEST(PixelKit, TextAlignsByTheAdvanceAndShadowsUnderneath) {
  Canvas c(400, 200);
  Fonts fonts;
  const double w = fonts.measure("II", "ps2p", 16);
  ASSERT_GT(w, 0);
  auto left_edge = [&](Align align) {
    c.clear();
    TextSpec t = gold(200, 50);
    t.align = align;
    t.width = w;
    draw_text(c.s.get(), fonts, Rounding::half_up, "II", t);
    return first(c, GOLD);
  };
  const auto l = left_edge(Align::left), m = left_edge(Align::centre), r = left_edge(Align::right);
  ASSERT_GE(l.first, 0);
  EXPECT_EQ(l.first - m.first, static_cast<int>(std::floor(w / 2 + 0.5)));
  EXPECT_EQ(l.first - r.first, static_cast<int>(w));
  EXPECT_EQ(l.second, m.second);

  // The shadow lies under the text, moved by its offsets; a line box centres the glyphs.
  c.clear();
  TextSpec t = gold(100, 40);
  t.line_h = 40;
  t.shadow = TextShadow{CYAN_RGB, 3, 2};
  draw_text(c.s.get(), fonts, Rounding::half_up, "I", t);
  const auto g = first(c, GOLD), sh = first(c, CYAN);
  ASSERT_GE(sh.first, 0);
  EXPECT_EQ(sh.first - g.first, 3);
  EXPECT_EQ(sh.second - g.second, 2);
  const auto img = fonts.render("I", "ps2p", 16, GOLD_RGB);
  ASSERT_TRUE(img);
  c.clear();
  t.line_h.reset();
  draw_text(c.s.get(), fonts, Rounding::half_up, "I", t);
  EXPECT_EQ(g.second - first(c, GOLD).second, to_px((40.0 - img->h) / 2, Rounding::half_up));
  // Nothing for an empty text.
  c.clear();
  draw_text(c.s.get(), fonts, Rounding::half_up, "", t);
  EXPECT_EQ(c.count(GOLD, 0, 0, 400, 200) + c.count(CYAN, 0, 0, 400, 200), 0);
}

TEST(PixelKit, WideFontCapitalsKeepTheirHeightUnderAnAccent) {
  Fonts fonts;
  // Each capital beside its plain letter: from the text's top down the two
  // pictures are the same, and the accent stands in the rows just above.
  for (const auto& [accented, plain] : std::vector<std::pair<const char*, const char*>>{
           {"DISPERSI\xc3\x93N", "DISPERSION"}, {"COLIBR\xc3\x8d", "COLIBRI"}, {"A\xc3\x91O", "ANO"}}) {
    SCOPED_TRACE(plain);
    Canvas a(400, 200), b(400, 200);
    a.clear();
    b.clear();
    draw_text(a.s.get(), fonts, Rounding::half_up, accented, gold(40, 100));
    draw_text(b.s.get(), fonts, Rounding::half_up, plain, gold(40, 100));
    for (int y = 100; y < 200; ++y)
      for (int x = 0; x < 400; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << ", " << y;
    EXPECT_EQ(b.count(GOLD, 0, 0, 400, 100), 0);
    EXPECT_GT(a.count(GOLD, 0, 96, 400, 100), 0);  // two of the font's eight rows: 4 px at 16 px
    EXPECT_EQ(a.count(GOLD, 0, 0, 400, 96), 0);
  }
  // The narrow font's accented capitals are its own.
  Canvas c(400, 200), d(400, 200);
  c.clear();
  d.clear();
  TextSpec t = gold(40, 100);
  t.family = "vt";
  draw_text(c.s.get(), fonts, Rounding::half_up, "\xc3\x93", t);
  const auto own = fonts.render("\xc3\x93", "vt", 16, GOLD_RGB);
  ASSERT_TRUE(own);
  draw_image(d.s.get(), Rounding::half_up, own.get(), 40, 100);
  EXPECT_GT(d.count(GOLD, 0, 0, 400, 200), 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(c.at(x, y), d.at(x, y)) << x << ", " << y;
}
