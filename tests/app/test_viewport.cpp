#include <gtest/gtest.h>

#include "app/window/viewport.hpp"

using namespace vextaris::app;

TEST(Viewport, FitsWindowsInEachMode) {
  struct Case {
    int ww, wh;
    const char* mode;
    Rect want;
  } cases[] = {
      {960, 680, "auto", {0, 0, 960, 680}},
      {1280, 720, "auto", {160, 20, 960, 680}},
      {1280, 720, "integer", {160, 20, 960, 680}},
      {1920, 1080, "auto", {198, 0, 1524, 1080}},
      {1920, 1080, "integer", {480, 200, 960, 680}},
      {2560, 1440, "auto", {320, 40, 1920, 1360}},
      {1280, 907, "auto", {160, 113, 960, 680}},     // k / best = 0.75 exactly: the whole factor
      {1281, 907, "auto", {0, 0, 1280, 907}},        // just below 0.75: best fit
      {2560, 1814, "auto", {320, 227, 1920, 1360}},  // 0.75 again, at k = 2
      {2561, 1814, "auto", {0, 0, 2560, 1814}},
      {800, 600, "auto", {0, 17, 800, 566}},
      {800, 600, "integer", {0, 17, 800, 566}},        // below 1 every mode shrinks
      {959, 679, "auto", {0, 0, 958, 679}},            // the spare column is not split
      {1920, 1080, "stretchy", {198, 0, 1524, 1080}},  // unknown mode: pure best fit
      {0, -5, "auto", {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Viewport v({960, 680}, c.mode);
    EXPECT_EQ(v.fit(c.ww, c.wh), c.want) << c.ww << "x" << c.wh << " " << c.mode;
    EXPECT_EQ(v.dest(), c.want);
    EXPECT_EQ(v.window(), std::make_pair(std::max(1, c.ww), std::max(1, c.wh)));
  }
}

TEST(Viewport, StartsUnscaled) {
  Viewport v;
  EXPECT_EQ(v.dest(), (Rect{0, 0, 960, 680}));
  EXPECT_EQ(v.window(), std::make_pair(960, 680));
}

TEST(Viewport, MapsWindowPointsToTheLogicalPicture) {
  Viewport v;
  v.fit(1280, 720);  // picture at (160, 20), unscaled
  auto p = v.to_logical({160, 20});
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 0);
  EXPECT_DOUBLE_EQ(p->y, 0);
  p = v.to_logical({1119.5, 699.5});
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 959.5);
  // The letterbox bar has no logical position unless clamped, and clamping
  // reaches 960 and 680 themselves.
  EXPECT_FALSE(v.to_logical({100, 300}));
  EXPECT_FALSE(v.to_logical({1120, 300}));
  p = v.to_logical({1250, 710}, true);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 960);
  EXPECT_DOUBLE_EQ(p->y, 680);
  p = v.to_logical({10, 5}, true);
  EXPECT_DOUBLE_EQ(p->x, 0);
  EXPECT_DOUBLE_EQ(p->y, 0);

  v.fit(1920, 1080);  // (198, 0, 1524, 1080): fractional scale
  p = v.to_logical({198 + 762, 540});
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 480);
  EXPECT_DOUBLE_EQ(p->y, 340);
}
