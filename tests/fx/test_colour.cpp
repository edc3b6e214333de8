/*
 * Checks that hex colours parse leniently and mix by channel with a clamped weight.
 */
#include "fx/colour.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace fx = vextaris::fx;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FxNumbers, HexColours) {
  EXPECT_EQ(fx::hex_to_rgb("#ff2a6d"), (fx::Rgb{255, 42, 109}));
  EXPECT_EQ(fx::hex_to_rgb("##0A0b0c"), (fx::Rgb{10, 11, 12}));
  // An unreadable pair and a missing pair both give 0.
  EXPECT_EQ(fx::hex_to_rgb("#zz10"), (fx::Rgb{0, 16, 0}));
  // Green is (8 + 229) / 2 = 118.5, rounded up to 119, hex 77.
  EXPECT_EQ(fx::mix_hex("#040807", "#00e5ff", 0.5), "#027783");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 0.45), "#8e7903");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 1.5), "#040807");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", -1), "#ffd600");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 0), "#ffd600");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", NaN), "#ffd600");
}
