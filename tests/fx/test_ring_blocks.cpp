#include "fx/ring_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace fx = vextaris::fx;

TEST(FxEffects, RingBlocks) {
  EXPECT_EQ(fx::ring_blocks(0), (std::vector<fx::Block>{{0, 0}}));
  EXPECT_EQ(fx::ring_blocks(-3), (std::vector<fx::Block>{{0, 0}}));
  const std::vector<std::size_t> counts{8, 12, 16, 32, 28, 48, 40, 64, 52, 56};
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(fx::ring_blocks(r).size(), counts[static_cast<std::size_t>(r - 1)]) << r;

  // Ring 1 is the 3 x 3 square without its centre, row by row.
  EXPECT_EQ(fx::ring_blocks(1),
            (std::vector<fx::Block>{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  // Ring 2 is the 5 x 5 outline without its four corners.
  for (const fx::Block& b : fx::ring_blocks(2)) {
    EXPECT_EQ(std::max(std::abs(b.i), std::abs(b.j)), 2);
    EXPECT_FALSE(std::abs(b.i) == 2 && std::abs(b.j) == 2);
  }
  // The cache hands out the same list again.
  EXPECT_EQ(&fx::ring_blocks(7), &fx::ring_blocks(7));
}
