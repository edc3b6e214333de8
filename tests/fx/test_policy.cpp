#include "fx/policy.hpp"

#include <gtest/gtest.h>

namespace fx = vextaris::fx;

TEST(FxPolicy, ReducedEffects) {
  const fx::FxPolicy n = fx::fx_policy(false), r = fx::fx_policy(true);
  EXPECT_TRUE(n.shake && n.emp_flash && !n.emp_outline && n.vignette && n.banner_slide);
  EXPECT_EQ(n.hit_stop, 3);
  EXPECT_EQ(n.parallax, 1);
  EXPECT_TRUE(!r.shake && !r.emp_flash && r.emp_outline && !r.vignette && !r.banner_slide);
  EXPECT_EQ(r.hit_stop, 0);
  EXPECT_EQ(r.parallax, 0.5);
}
