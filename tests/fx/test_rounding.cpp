#include "fx/rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fx = vextaris::fx;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FxNumbers, JsRoundGoesUpOnHalvesAndDiffersFromTheSimulation) {
  EXPECT_EQ(fx::js_round(2.5), 3);
  EXPECT_EQ(fx::js_round(-2.5), -2);
  EXPECT_EQ(fx::js_round(-2.6), -3);
  const double below_half = std::nextafter(0.5, 0.0);
  EXPECT_EQ(fx::js_round(below_half), 1);
  EXPECT_EQ(vextaris::core::js_round(below_half), 0);
  EXPECT_EQ(fx::js_round(1e300), 1e300);
  EXPECT_TRUE(std::isnan(fx::js_round(NaN)));
  EXPECT_EQ(fx::clamp(5, 0, 3), 3);
  EXPECT_EQ(fx::clamp(5, 7, 3), 7);
}
