/*
 * Checks that the grid of marked cells and the boxes made from it agree. Each test marks
 * rectangles in a Dirty, asks covers() about chosen pixels, and passes the grid to a shared helper
 * that compares rects() with covers() over the whole picture. The helper counts hits for each
 * pixel, so a gap, an overlap and a box reaching too far all fail.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "render/dirty.hpp"

using vextaris::render::Dirty;

namespace {

// Every pixel of the picture is inside a returned box exactly when its cell is marked.
void expect_boxes_match_cells(const Dirty& d) {
  const std::vector<SDL_Rect> boxes = d.rects();
  // A count and not a flag, so that two boxes over one pixel give 2 and fail.
  std::vector<int> hits(static_cast<std::size_t>(d.width() * d.height()), 0);
  for (const SDL_Rect& b : boxes) {
    // The bounds are checked first because the loop below uses these coordinates to index hits.
    ASSERT_GE(b.x, 0);
    ASSERT_GE(b.y, 0);
    ASSERT_LE(b.x + b.w, d.width());
    ASSERT_LE(b.y + b.h, d.height());
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) ++hits[static_cast<std::size_t>(y * d.width() + x)];
  }
  for (int y = 0; y < d.height(); ++y)
    for (int x = 0; x < d.width(); ++x)
      ASSERT_EQ(hits[static_cast<std::size_t>(y * d.width() + x)], d.covers(x, y) ? 1 : 0) << x << "," << y;
}

TEST(Dirty, MarksTheCellsARectangleTouchesAndNothingOutsideThePicture) {
  struct Case {
    SDL_Rect r;
    std::vector<std::pair<int, int>> in, out;
  };
  const int C = Dirty::CELL;
  // In the second case the 2 x 2 square touches pixels C - 1 and C on both axes, so it marks four
  // cells, while column 2 * C starts the next cell and stays clear.
  const std::vector<Case> cases{
      {{0, 0, 1, 1}, {{0, 0}, {C - 1, C - 1}}, {{C, 0}, {0, C}}},
      {{C - 1, C - 1, 2, 2}, {{0, 0}, {C, C}, {2 * C - 1, 2 * C - 1}}, {{2 * C, 0}}},
      {{-50, -50, 51, 51}, {{0, 0}}, {{C, C}}},                        // reaches in from outside
      {{90, 60, 1000000, 1000000}, {{99, 69}, {90, 60}}, {{60, 40}}},  // past the far corner
      {{10, 10, 0, 5}, {}, {{10, 10}}},                                // empty
      {{200, 10, 5, 5}, {}, {{99, 10}}},                               // wholly outside
  };
  for (const Case& c : cases) {
    Dirty d(100, 70);
    d.add(c.r);
    for (auto [x, y] : c.in) EXPECT_TRUE(d.covers(x, y)) << x << "," << y;
    for (auto [x, y] : c.out) EXPECT_FALSE(d.covers(x, y)) << x << "," << y;
    expect_boxes_match_cells(d);
  }
}

TEST(Dirty, BoxesCoverTheMarkedCellsOnceAndJoinEqualRunsDownwards) {
  Dirty d(200, 130);  // neither side a whole number of cells
  EXPECT_TRUE(d.empty());
  EXPECT_TRUE(d.rects().empty());
  const int C = Dirty::CELL;
  d.add({0, 0, 3 * C, 3 * C});          // one box three cells tall
  d.add({5 * C, C, C, C});              // alone
  d.add({5 * C, 2 * C + 3, 2 * C, 1});  // wider below it: not joined
  d.add({190, 120, 30, 30});            // the clipped corner cell
  expect_boxes_match_cells(d);
  const std::vector<SDL_Rect> boxes = d.rects();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].x, 0);
  EXPECT_EQ(boxes[0].w, 3 * C);
  EXPECT_EQ(boxes[0].h, 3 * C);
  // The square, the lone cell, the wider run under it and the corner make four; joining runs of
  // unequal width would change the count.
  EXPECT_EQ(boxes.size(), 4U);

  Dirty other(200, 130);
  other.add({100, 100, 1, 1});
  d.add(other);
  EXPECT_TRUE(d.covers(100, 100));
  expect_boxes_match_cells(d);

  // With everything marked the result is one box cut to the picture's 200 x 130, not rounded up to
  // whole cells.
  d.add_all();
  EXPECT_TRUE(d.all());
  ASSERT_EQ(d.rects().size(), 1U);
  EXPECT_EQ(d.rects()[0].w, 200);
  EXPECT_EQ(d.rects()[0].h, 130);
  d.clear();
  EXPECT_TRUE(d.empty());
}

}  // namespace
