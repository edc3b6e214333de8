/*
 * Checks the small pure functions behind explosions, score texts and capped lists, each against
 * literal results. An age selects an explosion frame and its shapes, a multiplier selects a colour
 * and a second line of text, and numbers become strings in the JavaScript style. Inputs such as
 * NaN, zero and negative values have defined results and are pinned too.
 */
#include "fx/effects.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fx/colour.hpp"

namespace fx = vextaris::fx;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FxEffects, ExplosionFrames) {
  struct Case {
    double age;
    bool big;
    int frame;
    bool visible;
    bool done;
  };
  // There are six frames of 4 ticks, or 5 when big: 23 / 4 and 29 / 5 both give frame 5. A
  // negative age is not yet visible, but not done either; past the end the frame stays at 6.
  for (const Case c : {Case{-1, false, -1, false, false}, Case{0, false, 0, true, false},
                       Case{23, false, 5, true, false}, Case{24, false, 6, false, true}, Case{29, true, 5, true, false},
                       Case{30, true, 6, false, true}, Case{1e9, false, 6, false, true}}) {
    const fx::ExplosionFrame f = fx::explosion_frame(c.age, c.big);
    EXPECT_EQ(f.frame, c.frame) << c.age;
    EXPECT_EQ(f.visible, c.visible) << c.age;
    EXPECT_EQ(f.done, c.done) << c.age;
  }
  const std::vector<int> ring{0, 2, 4, 6, 7, 8}, shards{0, 0, 5, 7, 9, 10};
  for (int i = 0; i < 6; ++i) {
    // i * 4 + 3 is the last tick of frame i, so a frame that ends early fails.
    const fx::ExplosionFrame f = fx::explosion_frame(i * 4 + 3);
    EXPECT_EQ(f.frame, i);
    EXPECT_EQ(f.core, i <= 1);
    EXPECT_EQ(f.dither, i >= 3);
    EXPECT_EQ(f.ring, ring[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f.shards, shards[static_cast<std::size_t>(i)]);
  }
}

TEST(FxEffects, ScoreColoursAndFloats) {
  struct Case {
    double mult;
    std::string_view colour;
  };
  // The colour changes by 1.5, 2.5 and 3.5; values below 1 and NaN get the plain text colour.
  for (const Case c : {Case{1, fx::PALETTE.text}, Case{1.5, fx::PALETTE.jade_bright}, Case{2, fx::PALETTE.jade_bright},
                       Case{2.5, fx::PALETTE.gold}, Case{3, fx::PALETTE.gold}, Case{3.5, fx::PALETTE.gold_deep},
                       Case{NaN, fx::PALETTE.text}, Case{0, fx::PALETTE.text}, Case{-2, fx::PALETTE.text}})
    EXPECT_EQ(fx::score_color(c.mult), c.colour) << c.mult;

  fx::FloatText a = fx::float_text(150, 1.5);
  EXPECT_EQ(a.main, "+150");
  EXPECT_EQ(a.sub, "x1.5");
  // Without a multiplier there is no second line, and 149.5 rounds up.
  fx::FloatText b = fx::float_text(149.5);
  EXPECT_EQ(b.main, "+150");
  EXPECT_EQ(b.sub, "");
  EXPECT_EQ(fx::float_text(500, 4).sub, "x4.0");
  EXPECT_EQ(fx::float_text(500, 0).sub, "");
  EXPECT_EQ(fx::float_text(500, NaN).sub, "");
  // 1e20 does not fit in 64 bits, so the digits cannot come from an integer cast.
  EXPECT_EQ(fx::float_text(1e20).main, "+100000000000000000000");
}

TEST(FxEffects, NumberTexts) {
  struct Case {
    double v;
    std::string_view text;
  };
  // As in JavaScript, negative zero loses its sign, fractions keep the shortest digits that read
  // back equal, and exponents start at 1e21.
  for (const Case c : {Case{0, "0"}, Case{-0.0, "0"}, Case{150, "150"}, Case{-7, "-7"}, Case{1.5, "1.5"},
                       Case{0.1, "0.1"}, Case{0.1 + 0.2, "0.30000000000000004"}, Case{1e20, "100000000000000000000"},
                       Case{1e21, "1e+21"}, Case{NaN, "NaN"}})
    EXPECT_EQ(fx::num_str(c.v), c.text);
}

TEST(FxEffects, PushCappedKeepsTheNewest) {
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  fx::push_capped(list, 9, 8);
  EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<int> over{1, 2, 3, 4, 5};
  // Five items plus one at a cap of 3 drops three from the front, not just one.
  EXPECT_EQ(fx::push_capped(over, 6, 3), (std::vector<int>{4, 5, 6}));
  std::vector<int> room{1};
  EXPECT_EQ(fx::push_capped(room, 2, 3), (std::vector<int>{1, 2}));
  std::vector<int> zero{1, 2};
  // The new item stays even with a cap of 0.
  EXPECT_EQ(fx::push_capped(zero, 3, 0), (std::vector<int>{3}));
}

TEST(FxEffects, ComboMultiplierIsTheSimulations) {
  EXPECT_EQ(fx::combo_multiplier(29), 3.5);
  EXPECT_EQ(fx::combo_multiplier(30), 4);
}
