#include "fx/sizing.hpp"

#include <gtest/gtest.h>

namespace fx = vextaris::fx;

TEST(FxSizes, SpritesSnapAndFonts) {
  const fx::SpriteSize s = fx::sprite_draw_size(64, 64, 44, 1, 4);
  EXPECT_EQ(s.k, 3);
  EXPECT_EQ(s.w, 48);
  EXPECT_EQ(s.h, 48);
  const fx::SpriteSize tall = fx::sprite_draw_size(56, 48, 10, 2, 4);  // art 14 x 12
  EXPECT_EQ(tall.k, 1);
  EXPECT_EQ(tall.w, 7);
  EXPECT_EQ(tall.h, 6);
  EXPECT_EQ(fx::sprite_draw_size(16, 8, 40, 1, 0).k, 3);  // art_px 0 counts as 1
  EXPECT_EQ(fx::sprite_draw_size(16, 8, 40, 1).w, 48);
  EXPECT_EQ(fx::sprite_draw_size(16, 16, 40, 1, 4).k, 10);
  EXPECT_EQ(fx::sprite_draw_size(16, 16, 42, 1, 4).k, 11);  // 10.5 rounds up

  EXPECT_EQ(fx::snap(3.25, 2), 3.5);
  EXPECT_EQ(fx::snap(-1.25, 2), -1);

  struct Case {
    double base;
    double hud;
    double vt;
  };
  for (const Case c : {Case{10, 16, 14}, Case{16, 16, 16}, Case{17, 24, 17}, Case{22, 24, 22}, Case{24, 24, 24},
                       Case{25, 32, 25}, Case{26, 32, 26}, Case{32, 32, 32}, Case{14.5, 16, 15}}) {
    EXPECT_EQ(fx::hud_font_px(c.base, 1, 1), c.hud) << c.base;
    EXPECT_EQ(fx::vt_font_px(c.base, 1, 1), c.vt) << c.base;
  }
  EXPECT_EQ(fx::hud_font_px(10, 2, 1), 16);  // at least 14 x 2 = 28 device px, up to 32
  EXPECT_EQ(fx::hud_font_px(10, 2, 2), 12);  // 20 device px, up to 24
  EXPECT_EQ(fx::hud_font_px(4, 1, 1, 4), 8);
  EXPECT_EQ(fx::vt_font_px(10, 2, 1), 14);  // 28 device px
}

// At other scales the wide font still lands on whole multiples of 8 device
// pixels and the label font on whole device pixels, halves going up.
TEST(FxSizes, FontsAtScalesWhereRoundingShows) {
  struct Case {
    double base, px_scale, css_scale;
    double hud_dev, vt_dev;  // device pixels
  } cases[] = {
      {10, 1.5, 1, 24, 21},                          // the 14 css px floor (21) rounds up to 24
      {15, 1.5, 1, 24, 23},                          // 22.5: the label goes up, not to the even 22
      {17, 1.5, 1, 32, 26},                          // 25.5
      {16, 1.5, 1, 24, 24},                          // an exact multiple stays
      {10, 1.5, 2, 16, 15},                          // css 2 lowers the floor to 10.5
      {14, 0.75, 1, 16, 11},                         // 10.5 up to 11
      {21, 0.5, 1, 16, 11},                          // 10.5 again, above the floor of 7
      {10, 1.25, 1, 24, 18},                         // the floor 17.5
      {22, 3.2, 1, 72, 70},                          // 70.4: the wide font's logical size is 22.5
      {25, 2.24, 1, 56, 56},                         // 25 x 2.24 is a hair above 56 and still counts as 56
      {10, 3, 2, 32, 30},    {8, 2.5, 0.5, 72, 70},  // css 0.5 raises the floor to 70
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " at " << c.px_scale << " / " << c.css_scale);
    EXPECT_DOUBLE_EQ(fx::hud_font_px(c.base, c.px_scale, c.css_scale) * c.px_scale, c.hud_dev);
    EXPECT_DOUBLE_EQ(fx::vt_font_px(c.base, c.px_scale, c.css_scale) * c.px_scale, c.vt_dev);
  }
}
