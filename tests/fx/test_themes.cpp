#include "fx/themes.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "fx/colour.hpp"

namespace fx = vextaris::fx;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FxThemes, AccentsAndWaveMapping) {
  EXPECT_EQ(fx::THEMES[0].accent, "#009a44");
  EXPECT_EQ(fx::THEMES[1].accent, fx::mix_hex(fx::PALETTE.jade, fx::PALETTE.cyan, 0.5));
  EXPECT_EQ(fx::THEMES[1].accent, "#00c0a2");
  EXPECT_EQ(fx::THEMES[2].accent, "#ff2a6d");
  EXPECT_EQ(fx::THEMES[3].accent, "#ffab00");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fx::THEMES[static_cast<std::size_t>(i)].index, i);
  EXPECT_EQ(fx::THEMES[2].name, "MAGENTA");

  struct Case {
    double wave;
    int theme;
    long long sector;
  };
  for (const Case c : {Case{1, 0, 1}, Case{3, 0, 1}, Case{4, 1, 2}, Case{12, 3, 4}, Case{13, 0, 5}, Case{16, 1, 6},
                       Case{0, 0, 1}, Case{-7, 0, 1}, Case{NaN, 0, 1}, Case{6.9, 1, 2}}) {
    EXPECT_EQ(fx::theme_index_for_wave(c.wave), c.theme) << c.wave;
    EXPECT_EQ(fx::theme_for_wave(c.wave).index, c.theme) << c.wave;
    EXPECT_EQ(fx::sector_of_wave(c.wave), c.sector) << c.wave;
  }
}
