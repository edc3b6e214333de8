/*
 * Checks the drawing helpers as plain functions from numbers and ids to values, with no drawing
 * involved. A wave number leads to a sector, a theme and a banner plan; the plan's lines then set
 * the banner's length, and time sets its position and typed text. Other tests cover sizes in
 * device pixels, explosion frames, score texts and the blocks of a ring. Many cases sit on both
 * sides of a boundary, so moving a threshold or changing a rounding rule shows up here.
 */
#include "fx/fx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/numbers.hpp"

namespace fx = vextaris::fx;

namespace {
// Fed to functions that must still give a defined result. Where NaN is itself the result, the
// check needs std::isnan, because NaN never equals NaN.
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(FxNumbers, JsRoundGoesUpOnHalvesAndDiffersFromTheSimulation) {
  EXPECT_EQ(fx::js_round(2.5), 3);
  // Halves go towards positive infinity, not away from zero, so -2.5 gives -2 where std::round
  // would give -3.
  EXPECT_EQ(fx::js_round(-2.5), -2);
  EXPECT_EQ(fx::js_round(-2.6), -3);
  const double below_half = std::nextafter(0.5, 0.0);
  // Adding 0.5 to the largest double below 0.5 rounds to exactly 1.0, so a floor of the sum gives
  // 1. The core function returns 0 for the same input, so the two cannot replace each other.
  EXPECT_EQ(fx::js_round(below_half), 1);
  EXPECT_EQ(vextaris::core::_js_round(below_half), 0);
  EXPECT_EQ(fx::js_round(1e300), 1e300);
  EXPECT_TRUE(std::isnan(fx::js_round(NaN)));
  EXPECT_EQ(fx::clamp(5, 0, 3), 3);
  // With the bounds crossed, the lower one wins: min(5, 3) = 3, then max(3, 7) = 7. std::clamp has
  // undefined behaviour for such bounds.
  EXPECT_EQ(fx::clamp(5, 7, 3), 7);
}

TEST(FxNumbers, HexColours) {
  EXPECT_EQ(fx::hex_to_rgb("#ff2a6d"), (fx::Rgb{255, 42, 109}));
  // Every leading # is skipped and both letter cases are read.
  EXPECT_EQ(fx::hex_to_rgb("##0A0b0c"), (fx::Rgb{10, 11, 12}));
  EXPECT_EQ(fx::hex_to_rgb("#zz10"), (fx::Rgb{0, 16, 0}));
  EXPECT_EQ(fx::mix_hex("#040807", "#00e5ff", 0.5), "#027783");
  // Red is 255 + (4 - 255) * 0.45 = 142.05, which becomes 142, hex 8e.
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 0.45), "#8e7903");
  // Weights are clamped to the range 0 to 1, so 1.5 gives the second colour whole and -1 the
  // first. NaN acts as 0.
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 1.5), "#040807");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", -1), "#ffd600");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", 0), "#ffd600");
  EXPECT_EQ(fx::mix_hex("#ffd600", "#040807", NaN), "#ffd600");
}

TEST(FxThemes, AccentsAndWaveMapping) {
  EXPECT_EQ(fx::THEMES[0].accent, "#009a44");
  // Pinned twice, as a mix of two palette colours and as a literal, so a palette change that moves
  // this accent is noticed.
  EXPECT_EQ(fx::THEMES[1].accent, fx::mix_hex(fx::PALETTE.jade, fx::PALETTE.cyan, 0.5));
  EXPECT_EQ(fx::THEMES[1].accent, "#00c0a2");
  EXPECT_EQ(fx::THEMES[2].accent, "#ff2a6d");
  EXPECT_EQ(fx::THEMES[3].accent, "#ffab00");
  // Each theme's index must be its place in the array, since the loop below expects
  // theme_for_wave(w).index to equal theme_index_for_wave(w).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fx::THEMES[static_cast<std::size_t>(i)].index, i);
  EXPECT_EQ(fx::THEMES[2].name, "MAGENTA");

  struct Case {
    double wave;
    int theme;
    long long sector;
  };
  // The theme is (sector - 1) % 4: wave 13 is in sector 5 and returns to theme 0. Wave 6.9 still
  // belongs to sector 2; rounded to 7 it would be in sector 3. Zero, negative and NaN waves act as
  // wave 1.
  for (const Case c : {Case{1, 0, 1}, Case{3, 0, 1}, Case{4, 1, 2}, Case{12, 3, 4}, Case{13, 0, 5},
                       Case{16, 1, 6}, Case{0, 0, 1}, Case{-7, 0, 1}, Case{NaN, 0, 1}, Case{6.9, 1, 2}}) {
    EXPECT_EQ(fx::theme_index_for_wave(c.wave), c.theme) << c.wave;
    EXPECT_EQ(fx::theme_for_wave(c.wave).index, c.theme) << c.wave;
    EXPECT_EQ(fx::sector_of_wave(c.wave), c.sector) << c.wave;
  }
}

TEST(FxNames, BossesShipsAndIcons) {
  EXPECT_EQ(fx::boss_name_by_id(""), "");
  EXPECT_EQ(fx::boss_name_by_id("tezcatlipoca"), "TEZCATLIPOCA");
  EXPECT_EQ(fx::boss_name_by_id("xolotl"), "XOLOTL");
  EXPECT_EQ(fx::boss_sprite_key("quetzalcoatl"), "boss_quetzalcoatl");
  // This id still has a name, its own in capitals, but shares the general sprite key.
  EXPECT_EQ(fx::boss_sprite_key("xolotl"), "boss");
  EXPECT_EQ(fx::ship_sprite_key("jaguar_ship", true), "ship_jaguar_overdrive");
  EXPECT_EQ(fx::ship_sprite_key("colibri"), "ship_colibri");
  // An id without its own ship sprite falls back to player, and the overdrive suffix is added to
  // that key as well.
  EXPECT_EQ(fx::ship_sprite_key("quetzal"), "player");
  EXPECT_EQ(fx::ship_sprite_key("quetzal", true), "player_overdrive");
  EXPECT_EQ(fx::ship_sprite_key("unknown"), "player");
  EXPECT_EQ(fx::upgrade_icon("emp_plus"), "up_emp");
  // An unknown upgrade gives an empty string, not a default icon.
  EXPECT_EQ(fx::upgrade_icon("nope"), "");
  // The last step up comes at exactly 30, so both sides of it are checked.
  EXPECT_EQ(fx::combo_multiplier(29), 3.5);
  EXPECT_EQ(fx::combo_multiplier(30), 4);
}

TEST(FxBanner, PlansOfTheThreeWavesOfASector) {
  const fx::BannerPlan s = fx::banner_plan(1);
  EXPECT_EQ(s.kind, "sector");
  EXPECT_EQ(s.title, "SECTOR 1");
  EXPECT_EQ(s.name, "TLALOCAN");
  EXPECT_EQ(s.sub, "EL PARAÍSO DE LA LLUVIA");
  EXPECT_EQ(s.eyebrow, "");
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0], "TLALOCAN: GRANJA DE SERVIDORES.");

  // A sector's middle wave has no lines, which makes its banner length the fixed 100 checked
  // further down.
  const fx::BannerPlan w = fx::banner_plan(2);
  EXPECT_EQ(w.kind, "wave");
  EXPECT_EQ(w.k, 2);
  EXPECT_EQ(w.title, "SECTOR 1");
  EXPECT_EQ(w.name, "");
  EXPECT_EQ(w.sub, "TLALOCAN - OLEADA 2/3");
  EXPECT_TRUE(w.lines.empty());

  const fx::BannerPlan b = fx::banner_plan(3);
  EXPECT_EQ(b.kind, "boss");
  EXPECT_EQ(b.eyebrow, "JEFE - SECTOR 1");
  // On a boss wave the title is the boss and the sector's name moves to name.
  EXPECT_EQ(b.title, "TLALOC");
  EXPECT_EQ(b.name, "TLALOCAN");
  EXPECT_EQ(b.sub, "");
  EXPECT_EQ(b.lines, std::vector<std::string>{"LA SEQUÍA ME VOLVIÓ TORMENTA."});

  // These inputs must not lead to sector 0 or a negative one.
  for (double bad : {0.0, -4.0, NaN}) EXPECT_EQ(fx::banner_plan(bad).title, "SECTOR 1");
}

TEST(FxBanner, LoopingSectorsOpenWithTheLoopLines) {
  // The loop lines come at the first sector of each lap of four: 2 + 4 = 6, then 10.
  for (double wave : {16.0, 28.0}) {  // sectors 6 and 10
    const fx::BannerPlan p = fx::banner_plan(wave);
    EXPECT_EQ(p.kind, "sector");
    ASSERT_EQ(p.lines.size(), 4u);
    EXPECT_EQ(p.lines[0], "OTRO CICLO DE 52 AÑOS.");
    EXPECT_EQ(p.lines[1], "LOS ECOS VUELVEN MÁS FUERTES.");
    EXPECT_EQ(p.lines[2], "MICTLAN: SECTORES SIN SEÑAL.");
    EXPECT_EQ(p.lines[3], "CUIDADO CON LA CHATARRA ERRANTE.");
  }
  EXPECT_EQ(fx::banner_plan(16).title, "SECTOR 6");
  // Sector 7 is not a lap's first: three intro lines of its entry.
  const fx::BannerPlan p7 = fx::banner_plan(19);
  EXPECT_EQ(p7.title, "SECTOR 7");
  EXPECT_EQ(p7.name, "TEOTIHUACAN");
  EXPECT_EQ(p7.lines.size(), 3u);
  // Wave 18 is the third of its sector, 18 / 3 = 6, so it gets a boss plan.
  EXPECT_EQ(fx::banner_plan(18).eyebrow, "JEFE - SECTOR 6");
  EXPECT_EQ(fx::banner_plan(18).title, "MICTLANTECUHTLI");
}

TEST(FxBanner, LengthsWithAndWithoutTheSlide) {
  const fx::BannerPlan s1 = fx::banner_plan(1);
  EXPECT_EQ(fx::count_chars(s1.lines), 89);
  // The two lengths differ by 24, which is 12 ticks of slide at each end.
  EXPECT_EQ(fx::banner_length(s1), 213);
  EXPECT_EQ(fx::banner_length(s1, false), 189);
  const fx::BannerPlan b1 = fx::banner_plan(3);
  // At 0.6 characters a tick, 29 characters need 49 ticks; with 40 more and both slides that makes
  // 113.
  EXPECT_EQ(fx::count_chars(b1.lines), 29);
  EXPECT_EQ(fx::banner_length(b1), 113);
  EXPECT_EQ(fx::banner_length(b1, false), 89);
  EXPECT_EQ(fx::banner_length(fx::banner_plan(2)), 100);
  // No plan and a plan without lines share the same default of 100.
  EXPECT_EQ(fx::banner_length(nullptr), 100);
  fx::BannerPlan empty = s1;
  empty.lines.clear();
  EXPECT_EQ(fx::banner_length(empty), 100);
  fx::BannerPlan huge = s1;
  huge.lines.assign(20, std::string(40, 'A'));
  EXPECT_EQ(fx::banner_length(huge), 420);
  // The shipped texts must stay within the cap too, over several laps of sectors.
  for (int wave = 1; wave <= 40; ++wave) EXPECT_LE(fx::banner_length(fx::banner_plan(wave)), 420);
}

TEST(FxBanner, TypingCountsCharacters) {
  // At t = 12 the slide has just ended and nothing is typed yet.
  EXPECT_EQ(fx::banner_chars(12, true), 0);
  EXPECT_EQ(fx::banner_chars(17, true), 3);
  EXPECT_EQ(fx::banner_chars(5, false), 3);
  // During the slide the typing time is negative, which must give 0 characters.
  EXPECT_EQ(fx::banner_chars(0, true), 0);
  EXPECT_EQ(fx::banner_chars(NaN), 0);

  const std::vector<std::string> lines{"ABC", "DE"};
  // The count is spent line by line: three characters fill the first, and the fourth starts the
  // second.
  EXPECT_EQ(fx::typed_lines(lines, 4), (std::vector<std::string>{"ABC", "D"}));
  EXPECT_EQ(fx::typed_lines(lines, 2.9), (std::vector<std::string>{"AB", ""}));
  EXPECT_EQ(fx::typed_lines(lines, 99), lines);
  for (double none : {0.0, -3.0, NaN}) EXPECT_EQ(fx::typed_lines(lines, none), (std::vector<std::string>{"", ""}));
  // Accented letters are one character each, never cut in half.
  const std::vector<std::string> accented{"AÑO", "ÚÉ"};
  // Ñ, Ú and É take two bytes each in UTF-8, so cutting by bytes could split a letter.
  EXPECT_EQ(fx::count_chars(accented), 5);
  EXPECT_EQ(fx::typed_lines(accented, 2), (std::vector<std::string>{"AÑ", ""}));
  EXPECT_EQ(fx::typed_lines(accented, 4), (std::vector<std::string>{"AÑO", "Ú"}));
}

TEST(FxBanner, TimelineSteps) {
  struct Case {
    double t;
    bool visible;
    double offset;
  };
  // The cases stand at the edges of the 3-tick steps: 2 and 3, 5 and 6, 11 and 12 on the way in,
  // 87 and 88, 90 and 91 on the way out. The duration itself is already outside, so t = 100 is
  // hidden.
  for (const Case c : {Case{0, true, -1}, Case{2, true, -1}, Case{3, true, -0.75}, Case{5, true, -0.75},
                       Case{6, true, -0.5}, Case{9, true, -0.25}, Case{11, true, -0.25}, Case{12, true, 0},
                       Case{87, true, 0}, Case{88, true, 0.25}, Case{90, true, 0.25}, Case{91, true, 0.5},
                       Case{94, true, 0.75}, Case{97, true, 1}, Case{99, true, 1}, Case{100, false, 0},
                       Case{-1, false, 0}, Case{NaN, false, 0}}) {
    const fx::BannerPos p = fx::banner_timeline(c.t, 100, true);
    EXPECT_EQ(p.visible, c.visible) << c.t;
    EXPECT_EQ(p.offset, c.offset) << c.t;
  }
  EXPECT_EQ(fx::banner_timeline(50).visible, true);
  EXPECT_EQ(fx::banner_timeline(100).visible, false);  // absent duration is 100
  // With 213 ticks the way out begins at 213 - 12 = 201, so 200 is the last tick at rest.
  EXPECT_EQ(fx::banner_timeline(200, 213).offset, 0);
  EXPECT_EQ(fx::banner_timeline(201, 213).offset, 0.25);
  // Without the slide the banner stands at 0 from the start, where the slide would have it at -1.
  const fx::BannerPos still = fx::banner_timeline(1, 100, false);
  EXPECT_TRUE(still.visible);
  EXPECT_EQ(still.offset, 0);
}

TEST(FxPolicy, ReducedEffects) {
  const fx::FxPolicy n = fx::fx_policy(false), r = fx::fx_policy(true);
  // Exactly one of emp_flash and emp_outline is on in each mode: the outline takes the flash's
  // place when effects are reduced.
  EXPECT_TRUE(n.shake && n.emp_flash && !n.emp_outline && n.vignette && n.banner_slide);
  EXPECT_EQ(n.hit_stop, 3);
  EXPECT_EQ(n.parallax, 1);
  EXPECT_TRUE(!r.shake && !r.emp_flash && r.emp_outline && !r.vignette && !r.banner_slide);
  EXPECT_EQ(r.hit_stop, 0);
  EXPECT_EQ(r.parallax, 0.5);
}

TEST(FxSizes, SpritesSnapAndFonts) {
  // 64 / 4 = 16 art pixels; 44 / 16 = 2.75 rounds to a whole scale of 3, and 16 * 3 = 48. The size
  // drawn can therefore differ from the size asked for.
  const fx::SpriteSize s = fx::sprite_draw_size(64, 64, 44, 1, 4);
  EXPECT_EQ(s.k, 3);
  EXPECT_EQ(s.w, 48);
  EXPECT_EQ(s.h, 48);
  // The wanted 10 is 20 device pixels at ratio 2; 20 / 14 rounds to 1, and dividing by the ratio
  // again gives 14 / 2 = 7.
  const fx::SpriteSize tall = fx::sprite_draw_size(56, 48, 10, 2, 4);  // art 14 x 12
  EXPECT_EQ(tall.k, 1);
  EXPECT_EQ(tall.w, 7);
  EXPECT_EQ(tall.h, 6);
  EXPECT_EQ(fx::sprite_draw_size(16, 8, 40, 1, 0).k, 3);  // art_px 0 counts as 1
  EXPECT_EQ(fx::sprite_draw_size(16, 8, 40, 1).w, 48);
  EXPECT_EQ(fx::sprite_draw_size(16, 16, 40, 1, 4).k, 10);
  EXPECT_EQ(fx::sprite_draw_size(16, 16, 42, 1, 4).k, 11);  // 10.5 rounds up

  // Rounding happens in device pixels: 3.25 * 2 = 6.5 becomes 7, then 7 / 2 = 3.5. Halves go up
  // for negatives too, so -2.5 becomes -2.
  EXPECT_EQ(fx::snap(3.25, 2), 3.5);
  EXPECT_EQ(fx::snap(-1.25, 2), -1);

  struct Case {
    double base;
    double hud;
    double vt;
  };
  // The first font goes up to a multiple of 8, so 17 becomes 24; the second only to a whole pixel,
  // so 14.5 becomes 15. Both start from a minimum of 14, which is why base 10 does not give 10.
  for (const Case c : {Case{10, 16, 14}, Case{16, 16, 16}, Case{17, 24, 17}, Case{22, 24, 22},
                       Case{24, 24, 24}, Case{25, 32, 25}, Case{26, 32, 26}, Case{32, 32, 32},
                       Case{14.5, 16, 15}}) {
    EXPECT_EQ(fx::hud_font_px(c.base, 1, 1), c.hud) << c.base;
    EXPECT_EQ(fx::vt_font_px(c.base, 1, 1), c.vt) << c.base;
  }
  EXPECT_EQ(fx::hud_font_px(10, 2, 1), 16);  // at least 14 x 2 = 28 device px, up to 32
  EXPECT_EQ(fx::hud_font_px(10, 2, 2), 12);  // 20 device px, up to 24
  // The last argument lowers the minimum to 4, and 4 still goes up to the next multiple of 8.
  EXPECT_EQ(fx::hud_font_px(4, 1, 1, 4), 8);
  EXPECT_EQ(fx::vt_font_px(10, 2, 1), 14);      // 28 device px
}

TEST(FxEffects, ExplosionFrames) {
  struct Case {
    double age;
    bool big;
    int frame;
    bool visible;
    bool done;
  };
  // The pairs 23 and 24, and 29 and 30, are the last visible tick and the first finished one for
  // the small and the big explosion.
  for (const Case c : {Case{-1, false, -1, false, false}, Case{0, false, 0, true, false},
                       Case{23, false, 5, true, false}, Case{24, false, 6, false, true},
                       Case{29, true, 5, true, false}, Case{30, true, 6, false, true},
                       Case{1e9, false, 6, false, true}}) {
    const fx::ExplosionFrame f = fx::explosion_frame(c.age, c.big);
    EXPECT_EQ(f.frame, c.frame) << c.age;
    EXPECT_EQ(f.visible, c.visible) << c.age;
    EXPECT_EQ(f.done, c.done) << c.age;
  }
  // Expected values by frame: shards stay at 0 for the first two frames, the same two that show
  // the core, while the ring grows from frame 1.
  const std::vector<int> ring{0, 2, 4, 6, 7, 8}, shards{0, 0, 5, 7, 9, 10};
  for (int i = 0; i < 6; ++i) {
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
  // NaN fails every >= test, so it ends at the plain colour, as do values below the first
  // threshold.
  for (const Case c : {Case{1, fx::PALETTE.text}, Case{1.5, fx::PALETTE.jade_bright},
                       Case{2, fx::PALETTE.jade_bright}, Case{2.5, fx::PALETTE.gold},
                       Case{3, fx::PALETTE.gold}, Case{3.5, fx::PALETTE.gold_deep}, Case{NaN, fx::PALETTE.text},
                       Case{0, fx::PALETTE.text}, Case{-2, fx::PALETTE.text}})
    EXPECT_EQ(fx::score_color(c.mult), c.colour) << c.mult;

  fx::FloatText a = fx::float_text(150, 1.5);
  EXPECT_EQ(a.main, "+150");
  EXPECT_EQ(a.sub, "x1.5");
  fx::FloatText b = fx::float_text(149.5);
  EXPECT_EQ(b.main, "+150");
  EXPECT_EQ(b.sub, "");
  // The multiplier is written with one decimal even when whole; 0 and NaN leave the second line
  // empty.
  EXPECT_EQ(fx::float_text(500, 4).sub, "x4.0");
  EXPECT_EQ(fx::float_text(500, 0).sub, "");
  EXPECT_EQ(fx::float_text(500, NaN).sub, "");
  EXPECT_EQ(fx::float_text(1e20).main, "+100000000000000000000");
}

TEST(FxEffects, NumberTexts) {
  struct Case {
    double v;
    std::string_view text;
  };
  // 0.1 + 0.2 needs 17 digits to read back as the same double; a shorter fixed format would hide
  // the difference from 0.3.
  for (const Case c : {Case{0, "0"}, Case{-0.0, "0"}, Case{150, "150"}, Case{-7, "-7"}, Case{1.5, "1.5"},
                       Case{0.1, "0.1"}, Case{0.1 + 0.2, "0.30000000000000004"}, Case{1e20, "100000000000000000000"},
                       Case{1e21, "1e+21"}, Case{NaN, "NaN"}})
    EXPECT_EQ(fx::num_str(c.v), c.text);
}

TEST(FxEffects, PushCappedKeepsTheNewest) {
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  // The list is changed in place, as the next check reads the argument and not the return value.
  fx::push_capped(list, 9, 8);
  EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<int> over{1, 2, 3, 4, 5};
  EXPECT_EQ(fx::push_capped(over, 6, 3), (std::vector<int>{4, 5, 6}));
  std::vector<int> room{1};
  EXPECT_EQ(fx::push_capped(room, 2, 3), (std::vector<int>{1, 2}));
  std::vector<int> zero{1, 2};
  // The oldest items go first, so the item just added survives even this cap.
  EXPECT_EQ(fx::push_capped(zero, 3, 0), (std::vector<int>{3}));
}

TEST(FxEffects, RingBlocks) {
  // A radius of 0 or less gives just the centre block, not an empty list.
  EXPECT_EQ(fx::ring_blocks(0), (std::vector<fx::Block>{{0, 0}}));
  EXPECT_EQ(fx::ring_blocks(-3), (std::vector<fx::Block>{{0, 0}}));
  // The counts do not rise steadily, 32 for ring 4 but 28 for ring 5, so each is pinned.
  const std::vector<std::size_t> counts{8, 12, 16, 32, 28, 48, 40, 64, 52, 56};
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(fx::ring_blocks(r).size(), counts[static_cast<std::size_t>(r - 1)]) << r;

  // Ring 1 is the 3 x 3 square without its centre, row by row.
  EXPECT_EQ(fx::ring_blocks(1),
            (std::vector<fx::Block>{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  // Ring 2 is the 5 x 5 outline without its four corners.
  for (const fx::Block& b : fx::ring_blocks(2)) {
    // The full outline has 16 blocks and 16 - 4 = 12 agrees with the count above, so these two
    // conditions settle the shape.
    EXPECT_EQ(std::max(std::abs(b.i), std::abs(b.j)), 2);
    EXPECT_FALSE(std::abs(b.i) == 2 && std::abs(b.j) == 2);
  }
  // The cache hands out the same list again.
  EXPECT_EQ(&fx::ring_blocks(7), &fx::ring_blocks(7));
}
