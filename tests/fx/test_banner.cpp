/*
 * Checks the wave banner from its content to its motion. banner_plan turns a wave number into
 * titles and lines, banner_length turns those lines into a duration, and banner_timeline uses a
 * duration to place the banner at time t. banner_chars and typed_lines work together as well: the
 * first gives how many characters are due at a time, the second cuts the lines to that number.
 */
#include "fx/banner.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace fx = vextaris::fx;

namespace {
// Used as an input only: NaN equals nothing, itself included, so EXPECT_EQ could not match it as a
// result.
const double NaN = std::numeric_limits<double>::quiet_NaN();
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

  const fx::BannerPlan w = fx::banner_plan(2);
  EXPECT_EQ(w.kind, "wave");
  EXPECT_EQ(w.k, 2);
  EXPECT_EQ(w.title, "SECTOR 1");
  EXPECT_EQ(w.name, "");
  // The 2/3 is the place within the sector, the same number as k, not the wave number.
  EXPECT_EQ(w.sub, "TLALOCAN - OLEADA 2/3");
  EXPECT_TRUE(w.lines.empty());

  const fx::BannerPlan b = fx::banner_plan(3);
  EXPECT_EQ(b.kind, "boss");
  EXPECT_EQ(b.eyebrow, "JEFE - SECTOR 1");
  EXPECT_EQ(b.title, "TLALOC");
  EXPECT_EQ(b.name, "TLALOCAN");
  EXPECT_EQ(b.sub, "");
  EXPECT_EQ(b.lines, std::vector<std::string>{"LA SEQUÍA ME VOLVIÓ TORMENTA."});

  // Zero, negative and NaN waves get the title of wave 1.
  for (double bad : {0.0, -4.0, NaN}) EXPECT_EQ(fx::banner_plan(bad).title, "SECTOR 1");
}

TEST(FxBanner, LoopingSectorsOpenWithTheLoopLines) {
  for (double wave : {16.0, 28.0}) {  // sectors 6 and 10
    // Both laps give the same four lines: two for the loop, then two for the sector, where sector
    // 7 below has three of its own.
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
  EXPECT_EQ(fx::banner_plan(18).eyebrow, "JEFE - SECTOR 6");
  EXPECT_EQ(fx::banner_plan(18).title, "MICTLANTECUHTLI");
}

TEST(FxBanner, LengthsWithAndWithoutTheSlide) {
  const fx::BannerPlan s1 = fx::banner_plan(1);
  EXPECT_EQ(fx::count_chars(s1.lines), 89);
  // The lengths fit 0.6 characters a tick plus 40 ticks: 89 characters take 149, so 189 in all,
  // and a 12-tick slide at each end makes 213.
  EXPECT_EQ(fx::banner_length(s1), 213);
  EXPECT_EQ(fx::banner_length(s1, false), 189);
  const fx::BannerPlan b1 = fx::banner_plan(3);
  EXPECT_EQ(fx::count_chars(b1.lines), 29);
  EXPECT_EQ(fx::banner_length(b1), 113);
  EXPECT_EQ(fx::banner_length(b1, false), 89);
  EXPECT_EQ(fx::banner_length(fx::banner_plan(2)), 100);
  EXPECT_EQ(fx::banner_length(nullptr), 100);
  fx::BannerPlan empty = s1;
  empty.lines.clear();
  EXPECT_EQ(fx::banner_length(empty), 100);
  fx::BannerPlan huge = s1;
  // 800 characters would need far more than 420 ticks, so the cap decides.
  huge.lines.assign(20, std::string(40, 'A'));
  EXPECT_EQ(fx::banner_length(huge), 420);
  for (int wave = 1; wave <= 40; ++wave) EXPECT_LE(fx::banner_length(fx::banner_plan(wave)), 420);
}

TEST(FxBanner, TypingCountsCharacters) {
  EXPECT_EQ(fx::banner_chars(12, true), 0);
  // Typing waits for the 12-tick slide: (17 - 12) * 0.6 = 3, the same as t = 5 without a slide.
  EXPECT_EQ(fx::banner_chars(17, true), 3);
  EXPECT_EQ(fx::banner_chars(5, false), 3);
  EXPECT_EQ(fx::banner_chars(0, true), 0);
  EXPECT_EQ(fx::banner_chars(NaN), 0);

  const std::vector<std::string> lines{"ABC", "DE"};
  EXPECT_EQ(fx::typed_lines(lines, 4), (std::vector<std::string>{"ABC", "D"}));
  // The count is cut down to 2, and a line not yet reached stays as an empty string, so the number
  // of lines is constant.
  EXPECT_EQ(fx::typed_lines(lines, 2.9), (std::vector<std::string>{"AB", ""}));
  EXPECT_EQ(fx::typed_lines(lines, 99), lines);
  for (double none : {0.0, -3.0, NaN}) EXPECT_EQ(fx::typed_lines(lines, none), (std::vector<std::string>{"", ""}));
  // Accented letters are one character each, never cut in half.
  const std::vector<std::string> accented{"AÑO", "ÚÉ"};
  // Counting UTF-8 bytes would give 8 here.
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
  for (const Case c :
       {Case{0, true, -1}, Case{2, true, -1}, Case{3, true, -0.75}, Case{5, true, -0.75}, Case{6, true, -0.5},
        Case{9, true, -0.25}, Case{11, true, -0.25}, Case{12, true, 0}, Case{87, true, 0}, Case{88, true, 0.25},
        Case{90, true, 0.25}, Case{91, true, 0.5}, Case{94, true, 0.75}, Case{97, true, 1}, Case{99, true, 1},
        Case{100, false, 0}, Case{-1, false, 0}, Case{NaN, false, 0}}) {
    // Each slide takes four steps of 3 ticks. Entering, t = 5 is in step 1: -1 + 0.25 = -0.75.
    // Leaving starts at 100 - 12 = 88. Quarters are exact in binary, so EXPECT_EQ is enough.
    const fx::BannerPos p = fx::banner_timeline(c.t, 100, true);
    EXPECT_EQ(p.visible, c.visible) << c.t;
    EXPECT_EQ(p.offset, c.offset) << c.t;
  }
  EXPECT_EQ(fx::banner_timeline(50).visible, true);
  EXPECT_EQ(fx::banner_timeline(100).visible, false);  // absent duration is 100
  EXPECT_EQ(fx::banner_timeline(200, 213).offset, 0);
  // Leaving starts at 213 - 12 = 201.
  EXPECT_EQ(fx::banner_timeline(201, 213).offset, 0.25);
  const fx::BannerPos still = fx::banner_timeline(1, 100, false);
  EXPECT_TRUE(still.visible);
  EXPECT_EQ(still.offset, 0);
}
