#include <gtest/gtest.h>

#include "app/frame_loop.hpp"

using namespace vextaris::app;

namespace {
struct Clock {
  double last_ts = 0, acc = 0;
  int ticks = 0;
  int advance(double ts) {
    return advance_clock(last_ts, acc, ts, [this] { ++ticks; });
  }
};
}  // namespace

TEST(FrameClock, PassesTenMillisecondsApart) {
  Clock c;
  EXPECT_EQ(c.advance(5000), 0);  // the first pass counts nothing
  EXPECT_DOUBLE_EQ(c.acc, 0);
  EXPECT_EQ(c.advance(5010), 0);
  EXPECT_DOUBLE_EQ(c.acc, 10);
  EXPECT_EQ(c.advance(5020), 1);
  EXPECT_NEAR(c.acc, 20 - STEP_MS, 1e-9);
}

TEST(FrameClock, StallsCostAtMostFiveTicks) {
  struct Case {
    double elapsed;
    int ticks;
    double acc_after;
  } cases[] = {
      {1000, 5, 0},         // capped at 100 ms; the sixth tick's remainder is dropped
      {5 * STEP_MS, 5, 0},  // exactly five ticks' worth
      {4 * STEP_MS + 1, 4, 1},
      {99, 5, 0},
  };
  for (const auto& k : cases) {
    Clock c;
    c.advance(1000);
    EXPECT_EQ(c.advance(1000 + k.elapsed), k.ticks) << k.elapsed;
    EXPECT_NEAR(c.acc, k.acc_after, 1e-9) << k.elapsed;
  }
}

TEST(FrameClock, ResetMeansTheNextPassCountsNothing) {
  Clock c;
  c.advance(100);
  c.advance(150);
  c.last_ts = 0;
  c.acc = 0;
  EXPECT_EQ(c.advance(90000), 0);
  EXPECT_EQ(c.advance(90000 + STEP_MS), 1);
}
