#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "core/game.hpp"
#include "core/story_data.hpp"
#include "fx/rounding.hpp"
#include "render/renderer.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

constexpr Uint32 JADE = 0x009a44;
constexpr Uint32 JADE_BRIGHT = 0x22e57a;
constexpr Uint32 MUTED = 0x9bbfa8;
constexpr Uint32 DIM = 0x6d9a7c;
constexpr Uint32 TEXT = 0xf0fdf4;

// The pixels that differ between two canvases inside [x0, x1) x [y0, y1).
int differences(const Canvas& a, const Canvas& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class HudTest : public ::testing::Test {
 protected:
  TempDir dir;
  Canvas c, ref;
  Sprites sprites{dir.path()};
  std::unique_ptr<Renderer> r;
  core::Game g{core::desktop_options()};

  void SetUp() override {
    ASSERT_TRUE(c.s);
    ASSERT_TRUE(ref.s);
    r = std::make_unique<Renderer>(c.s.get(), &sprites, nullptr, nullptr, false);
    c.clear(BG);
    ref.clear(BG);
  }
  // The HUD of g on a fresh canvas, beside an empty reference.
  void fresh_hud() {
    c.clear(BG);
    ref.clear(BG);
    r->draw_hud(g);
  }
  // Draws what the HUD should show into the reference canvas.
  template <class F>
  void expect(F draw) {
    r->set_surface(ref.s.get());
    draw();
    r->set_surface(c.s.get());
  }
  // A square sprite of 6 x 6 art pixels (24 wide at k 4) in one colour.
  void write_sprite(const char* name, Uint32 color) {
    platform::SurfacePtr img(SDL_CreateRGBSurfaceWithFormat(0, 24, 24, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(img.get(), nullptr, SDL_MapRGBA(img->format, color >> 16, (color >> 8) & 0xff, color & 0xff, 255));
    ASSERT_EQ(IMG_SavePNG(img.get(), (dir.path() / (std::string(name) + ".png")).c_str()), 0);
  }
};

}  // namespace

TEST_F(HudTest, ScoreIsPaddedToSixDigits) {
  struct Case {
    long long score;
    const char* shown;
  } cases[] = {{0, "000000"}, {1234, "001234"}, {1234567, "1234567"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    g.score = k.score;
    fresh_hud();
    expect([&] {
      const double w = r->label("SCORE", 75, 50, 28, "#9bbfa8", Align::left, Baseline::alphabetic);
      r->text(k.shown, 75 + w + 10, 50, 14, "#ffd600", Align::left, GOLD_SHADOW, Baseline::alphabetic);
    });
    EXPECT_GT(c.count(GOLD, 70, 24, 320, 66), 0);
    EXPECT_EQ(differences(c, ref, 70, 24, 320, 66), 0);
  }
}

TEST_F(HudTest, SectorNameAndCodeSitInTheCentre) {
  struct Case {
    long long wave, sector;  // sector 0: the wave's own
    const char* code;
    double name_of;
  } cases[] = {{1, 1, "1-1", 1}, {2, 0, "1-2", 1}, {3, 1, "1-B", 1}, {5, 2, "2-2", 2}, {16, 6, "6-1", 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    g.wave = k.wave;
    g.sector = k.sector;
    fresh_hud();
    const std::string_view name = core::sector_entry(k.name_of).name;
    // The code's room is that of the widest code, whatever it reads.
    const double gw = r->measure_label(name, 28) + 10 + r->measure("00-B", 14);
    expect([&] {
      r->label(name, 480 - gw / 2, 50, 28, "#9bbfa8", Align::left, Baseline::alphabetic);
      r->text(k.code, 480 + gw / 2, 50, 14, "#22e57a", Align::right, {}, Baseline::alphabetic);
    });
    EXPECT_GT(c.count(JADE_BRIGHT, 330, 24, 630, 66), 0);
    EXPECT_EQ(differences(c, ref, 330, 24, 630, 66), 0);
  }
}

TEST_F(HudTest, LongSectorCodesNeverRunIntoTheName) {
  struct Case {
    long long wave, sector;
  } cases[] = {{295, 99}, {298, 100}, {300, 100}, {2998, 1000}, {29998, 10000}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sector);
    g.wave = k.wave;
    g.sector = k.sector;
    fresh_hud();
    // Between the score and the lives: the name in muted, the code in bright jade.
    int name_left = 960, name_right = -1, code_left = 960, code_right = -1;
    for (int y = 24; y < 66; ++y)
      for (int x = 260; x < 700; ++x) {
        const Uint32 p = c.at(x, y);
        if (p == MUTED) name_left = std::min(name_left, x), name_right = std::max(name_right, x);
        if (p == JADE_BRIGHT) code_left = std::min(code_left, x), code_right = std::max(code_right, x);
      }
    ASSERT_GE(name_right, 0);
    ASSERT_GE(code_right, 0);
    EXPECT_GE(code_left - name_right, 10) << "name ends at " << name_right << ", code starts at " << code_left;
    // The group stays centred.
    EXPECT_LE(std::abs((name_left + code_right) / 2 - 480), 8) << name_left << " " << code_right;
  }
}

TEST_F(HudTest, LivesAndEmpAreBuiltFromTheRight) {
  g.player.lives = 4;
  g.player.emp_count = 3;
  r->draw_hud(g);
  expect([&] {
    double x = 885 - r->text("3", 885, 50, 14, "#00e5ff", Align::right, {}, Baseline::alphabetic) - 10;
    x -= r->label("EMP", x, 50, 28, "#9bbfa8", Align::right, Baseline::alphabetic) + 28;
    x -= r->text("4", x, 50, 14, "#f0fdf4", Align::right, {}, Baseline::alphabetic) + 10;
    r->label("VIDAS", x, 50, 28, "#9bbfa8", Align::right, Baseline::alphabetic);
  });
  EXPECT_GT(c.count(CYAN, 640, 24, 890, 66), 0);
  EXPECT_EQ(differences(c, ref, 640, 24, 890, 66), 0);
  // The frame's border is the theme's accent.
  EXPECT_EQ(c.at(480, 12), JADE);
  EXPECT_EQ(c.at(480, 71), JADE);
  EXPECT_EQ(c.at(480, 16), BG);
}

TEST_F(HudTest, ComboLineFromTwoAndTimerBarWhileItRuns) {
  struct Case {
    int combo, timer;
    const char* mult;  // empty: no combo line
    Uint32 color;
    int bar_end;  // last pixel of the timer bar, -1 for none
  } cases[] = {
      {0, 60, "", MUTED, -1},            // no combo, no timer
      {1, 60, "", MUTED, 60 + 420 - 1},  // a lone kill: the bar but no line
      {2, 30, "x1", MUTED, 60 + 210 - 1},
      {5, 120, "x1.5", JADE_BRIGHT, 60 + 840 - 1},
      {12, 90, "x2.0", JADE_BRIGHT, 60 + 630 - 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.combo);
    g.combo = k.combo;
    g.combo_timer = k.timer;
    fresh_hud();
    for (int y : {76, 77})
      EXPECT_EQ(c.span(y, k.color), k.bar_end < 0 ? std::make_pair(-1, -1) : std::make_pair(60, k.bar_end));
    EXPECT_EQ(c.span(78, k.color), std::make_pair(-1, -1));
    const std::string mult = k.mult;
    if (!mult.empty())
      expect([&] {
        const std::string_view col = k.color == MUTED ? "#9bbfa8" : "#22e57a";
        const double w = r->text(mult, 60, 86, 12, col);
        r->label("COMBO " + std::to_string(k.combo), 60 + w + 10, 84, 26, "#9bbfa8");
      });
    EXPECT_EQ(c.count(BG, 40, 80, 400, 120) < (360 * 40), !mult.empty());
    EXPECT_EQ(differences(c, ref, 40, 80, 400, 120), 0);
  }
}

TEST_F(HudTest, UpgradeRowInTableOrderFromTheRight) {
  write_sprite("up_spread", GOLD);
  write_sprite("up_plating", CYAN);
  write_sprite("up_rapid", DIM);
  c.clear(0);
  r->draw_upgrade_row(g);
  EXPECT_EQ(c.count(0, 600, 70, 960, 130), 360 * 60) << "nothing taken, nothing drawn";

  // The 44-pixel side column of the background puts the rightmost at 892.
  View wide;
  wide.pillar = 44;
  r->set_view(wide);
  g.player.upgrade_ref(core::UpgradeId::plating) = 3;
  g.player.upgrade_ref(core::UpgradeId::spread) = 1;
  r->draw_upgrade_row(g);
  EXPECT_EQ(c.span(90, CYAN), std::make_pair(880, 903));
  EXPECT_EQ(c.span(90, GOLD), std::make_pair(842, 865));
  EXPECT_EQ(c.count(DIM, 0, 0, 960, 680), 0);
  // Each icon stands on a 30 x 30 backdrop square.
  EXPECT_EQ(c.at(877, 79), BG);
  EXPECT_EQ(c.at(906, 108), BG);
  EXPECT_EQ(c.at(876, 79), 0u);
  // "x3" beside plating only, drawn over its lower right.
  expect([&] {
    ref.clear(0);
    r->label("x3", 902, 94, 20, "#f0fdf4");
  });
  EXPECT_GT(c.count(TEXT, 902, 94, 930, 120), 0);
  EXPECT_EQ(c.count(TEXT, 902, 94, 930, 120), ref.count(TEXT, 902, 94, 930, 120));
  EXPECT_EQ(c.count(TEXT, 864, 94, 880, 120), 0);

  // The whole HUD draws the row too.
  c.clear(0);
  r->draw_hud(g);
  EXPECT_EQ(c.at(892, 94), CYAN);
}

TEST_F(HudTest, CardTimingsAndSkips) {
  struct Case {
    bool slide;
    double D, typed_at, out_at;
  } cases[] = {{true, 213, 161, 201}, {false, 189, 149, 189}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.slide);
    r->set_policy(!k.slide);
    r->_start_banner(1);
    Banners& b = r->banners();
    EXPECT_EQ(b.duration(), k.D);
    EXPECT_EQ(b.t(), 0);
    EXPECT_EQ(b.wave(), 1);
    EXPECT_TRUE(b.hold());
    EXPECT_TRUE(r->card_holding());

    b.seek(k.typed_at - 1);
    EXPECT_FALSE(r->banner_layout().done);
    b.seek(k.typed_at);
    EXPECT_TRUE(r->banner_layout().done);
    b.seek(k.out_at - 1);
    EXPECT_EQ(r->banner_layout().cx, 480);
    if (k.slide) {
      b.seek(k.out_at);
      EXPECT_GT(r->banner_layout().cx, 480);
    }

    // A first key shows all the text, a second closes the card.
    b.seek(50);
    EXPECT_TRUE(r->skip_card());
    EXPECT_EQ(b.t(), k.typed_at);
    EXPECT_TRUE(r->skip_card());
    EXPECT_EQ(b.t(), k.out_at);
    if (k.slide) {
      // Twelve ticks of slide-out, which more keys do not cut short.
      for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(r->card_holding()) << i;
        if (i == 5) {
          EXPECT_TRUE(r->skip_card());
          EXPECT_EQ(b.t(), k.out_at + 5);
        }
        b.seek(b.t() + 1);
      }
    }
    EXPECT_FALSE(r->card_holding());
    EXPECT_FALSE(r->skip_card());
  }
}

TEST_F(HudTest, SkipAndEndLeavePlainBannersAlone) {
  Banners& b = r->banners();
  // Nothing showing.
  EXPECT_FALSE(r->card_holding());
  EXPECT_FALSE(r->skip_card());
  EXPECT_EQ(b.t(), 100);
  r->end_card();
  EXPECT_EQ(b.t(), 100);

  // A plain wave banner never holds the game.
  r->_start_banner(2);
  EXPECT_FALSE(b.hold());
  EXPECT_EQ(b.duration(), 100);
  b.seek(30);
  EXPECT_FALSE(r->card_holding());
  EXPECT_FALSE(r->skip_card());
  r->end_card();
  EXPECT_EQ(b.t(), 30);

  // The autopilot ends a boss card at once, slide-out and all.
  r->_start_banner(3);
  EXPECT_TRUE(r->card_holding());
  EXPECT_EQ(b.duration(), 113);
  b.seek(20);
  r->end_card();
  EXPECT_EQ(b.t(), 113);
  EXPECT_FALSE(r->card_holding());
  EXPECT_FALSE(r->banner_layout().visible);

  r->_start_banner(4);
  r->reset();
  EXPECT_FALSE(r->card_holding());
}

TEST_F(HudTest, BannerBoxGeometry) {
  using K = Renderer::BannerRowKind;
  struct Row {
    K kind;
    double height;
  };
  struct Case {
    long long wave;
    std::vector<Row> rows;
    double height, top;
  } cases[] = {
      {2, {{K::title, 24}, {K::sub, 30}}, 94, 293},
      {1,
       {{K::title, 24}, {K::name, 16}, {K::sub, 30}, {K::gap, 6}, {K::line, 28}, {K::line, 28}, {K::line, 28}},
       254,
       213},
      {3, {{K::eyebrow, 30}, {K::title, 24}, {K::name, 16}, {K::gap, 6}, {K::line, 28}}, 186, 288},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wave);
    r->_start_banner(k.wave);
    r->banners().seek(40);
    const auto L = r->banner_layout();
    ASSERT_TRUE(L.visible);
    EXPECT_EQ(L.width, 960 - 2 * r->side_w() - 8);
    EXPECT_EQ(L.inner_w, L.width - 24);
    EXPECT_EQ(L.cx, 480);
    EXPECT_EQ(L.height, k.height);
    EXPECT_EQ(L.top, k.top);
    ASSERT_EQ(L.rows.size(), k.rows.size());
    // Rows start 7 blocks down and stand 3 blocks apart, the gap row aside.
    double y = k.top + 14;
    for (std::size_t i = 0; i < k.rows.size(); ++i) {
      EXPECT_EQ(L.rows[i].kind, k.rows[i].kind) << i;
      EXPECT_EQ(L.rows[i].height, k.rows[i].height) << i;
      EXPECT_EQ(L.rows[i].top, y) << i;
      y += k.rows[i].height + (k.rows[i].kind == K::gap ? 0 : 6);
    }

    // The box and its accent bands; side bands only on cards with lines.
    c.clear(0);
    r->draw_banner();
    const int left = static_cast<int>(480 - L.width / 2), right = static_cast<int>(480 + L.width / 2) - 1;
    const int top = static_cast<int>(k.top), bottom = static_cast<int>(k.top + k.height) - 1;
    for (int row : {top, top + 3, bottom - 3, bottom}) EXPECT_EQ(c.span(row, JADE), std::make_pair(left, right)) << row;
    EXPECT_EQ(c.at(left + 10, top - 1), 0u);
    EXPECT_EQ(c.at(left + 10, bottom + 1), 0u);
    const bool sides = k.wave != 2;
    EXPECT_EQ(c.at(left, top + 10), sides ? JADE : BG);
    EXPECT_EQ(c.at(right - 3, top + 10), sides ? JADE : BG);
    EXPECT_EQ(c.at(left + 4, top + 10), BG);
  }
}

TEST_F(HudTest, TallCardsStayBelowTheHudAndLongTextsShrink) {
  Banners& b = r->banners();
  r->_start_banner(1);
  fx::BannerPlan tall = b.plan();
  tall.lines.assign(14, "UNA LINEA MAS");
  b.play(tall, 400);
  b.seek(100);
  EXPECT_EQ(r->banner_layout().top, 88);
  tall.kind = "boss";
  b.play(tall, 400);
  b.seek(100);
  EXPECT_EQ(r->banner_layout().top, 88);

  // A sub line too wide for the box shrinks itself, and the lines with it.
  r->_start_banner(2);
  fx::BannerPlan wide = b.plan();
  wide.sub = std::string(120, 'W');
  b.play(wide, b.duration());
  const auto L = r->banner_layout();
  EXPECT_LT(L.sub_size, 30);
  EXPECT_EQ(L.line_size, L.sub_size);
  EXPECT_EQ(L.rows[1].height, L.sub_size);
}

TEST_F(HudTest, FitLabelShrinksByTwoDownToSixteen) {
  const std::string line = "TLALOCAN: GRANJA DE SERVIDORES.";
  ASSERT_LT(r->measure_label(line, 22), r->measure_label(line, 24));
  struct Case {
    double base, max_w, size;
  } cases[] = {
      {28, 840, 28},
      {28, r->measure_label(line, 28), 28},
      {28, r->measure_label(line, 22), 22},
      {28, r->measure_label(line, 22) - 1, 20},
      {28, 10, 16},  // never below 16, fitting or not
      {50, 10, 26},  // at most twelve steps
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.max_w);
    EXPECT_EQ(r->fit_label({"AB", line, ""}, k.base, k.max_w), k.size);
  }
}

TEST_F(HudTest, TypingGrowsToTheRightWithCursorAndHint) {
  r->_start_banner(1);
  Banners& b = r->banners();
  const std::string line = b.plan().lines[0];
  auto row0 = [&] {
    const auto L = r->banner_layout();
    return std::make_pair(static_cast<int>(L.rows[4].top), static_cast<int>(L.rows[4].top + 28));
  };
  const auto [y0, y1] = row0();
  auto draw_at = [&](double t) {
    b.seek(t);
    c.clear(0);
    r->draw_banner();
  };

  // 7 characters at tick 24 and a cursor in an even 4-tick phase; none at 28.
  draw_at(24);
  ASSERT_EQ(r->banner_layout().shown[0], "TLALOCA");
  const int typing_left = c.first_column(y0, y1, TEXT);
  // One block after the typed part, 3 blocks wide, 0.6 x 28 high from 0.2 x 28 down.
  const double line_left = fx::js_round(480 - r->measure_label(line, 28) / 2);
  const int x_cursor = static_cast<int>(line_left + r->measure_label("TLALOCA", 28) + 2);
  EXPECT_EQ(c.at(x_cursor, y0 + 6), GOLD);
  EXPECT_EQ(c.count(GOLD, x_cursor, y0, x_cursor + 6, y1), 6 * 16);
  EXPECT_EQ(c.count(GOLD, 0, y0, 960, y1), 6 * 16);
  EXPECT_EQ(c.count(DIM, 0, y0, 960, y1), 0);
  draw_at(28);
  EXPECT_EQ(c.count(GOLD, 0, y0, 960, y1), 0);

  // The complete line starts where its first letters stood.
  draw_at(176);
  EXPECT_EQ(c.first_column(y0, y1, TEXT), typing_left);
  EXPECT_EQ(c.count(GOLD, 0, y0, 960, y1), 0);

  // The hint blinks in 16-tick phases once everything is typed.
  const auto L = r->banner_layout();
  const int hx0 = static_cast<int>(480 + L.width / 2 - 12 - r->measure_label("PULSA UNA TECLA", 24));
  const int hy0 = static_cast<int>(L.top + L.height - 4 - 24);
  EXPECT_EQ(c.count(DIM, hx0, hy0, hx0 + 200, hy0 + 30), 0);
  draw_at(192);
  EXPECT_GT(c.count(DIM, hx0, hy0, hx0 + 200, hy0 + 30), 0);
  EXPECT_EQ(c.count(DIM, 0, 0, hx0, 680), 0);
  draw_at(128);  // an even phase, but still typing: no hint
  EXPECT_EQ(c.count(DIM, 0, 0, 960, 680), 0);
  // After a pad was used the hint names its button, right-aligned at the same edge.
  r->set_pad_hints(true);
  draw_at(192);
  const int px0 = static_cast<int>(480 + L.width / 2 - 12 - r->measure_label("PULSA A", 24));
  EXPECT_GT(c.count(DIM, px0, hy0, px0 + 200, hy0 + 30), 0);
  EXPECT_EQ(c.count(DIM, 0, 0, px0, 680), 0);
}

// Writes the HUD and three banners, drawn with the game's own sprites, into
// the build folder for the eye.
TEST(HudPictures, FramesOfAGameInPlay) {
  Canvas c;
  Renderer r(c.s.get(), nullptr, nullptr, nullptr, false);
  core::Game g{core::desktop_options()};
  g.wave = 5;
  g.sector = 2;
  g.score = 48250;
  g.combo = 12;
  g.combo_timer = 80;
  g.player.lives = 2;
  g.player.emp_count = 3;
  g.player.upgrade_ref(core::UpgradeId::spread) = 1;
  g.player.upgrade_ref(core::UpgradeId::rapid) = 2;
  g.player.upgrade_ref(core::UpgradeId::plating) = 3;

  // Without the HUD option neither HUD nor banner is drawn.
  r._start_banner(2);
  r.banners().seek(50);
  r.render(&g, {false, false});
  EXPECT_EQ(c.at(480, 12), BG);
  EXPECT_EQ(c.at(480, 293), BG);

  struct Shot {
    const char* file;
    long long wave;
    double t;
  } shots[] = {{"hud_game.png", 0, 0},
               {"hud_sector_card.png", 1, 88},
               {"hud_wave_banner.png", 2, 50},
               {"hud_boss_card.png", 3, 100}};
  for (const auto& s : shots) {
    SCOPED_TRACE(s.file);
    if (s.wave > 0) {
      r._start_banner(s.wave);
      r.banners().seek(s.t);
    } else {
      r.reset();
    }
    r.render(&g, {true, false});
    EXPECT_EQ(c.at(480, 12), JADE);
    if (s.wave > 0) {
      EXPECT_EQ(c.at(480, static_cast<int>(r.banner_layout().top)), JADE);
    }
    const auto out = std::filesystem::path(VEXTARIS_BUILD_DIR) / s.file;
    EXPECT_EQ(IMG_SavePNG(c.s.get(), out.string().c_str()), 0) << IMG_GetError();
  }
}

TEST_F(HudTest, ABannerCanBeLeftOutOfTheFrame) {
  // Under the pause panel the banner waits: the frame is the one without it.
  r->_start_banner(2);
  r->banners().seek(40);
  r->render(&g, {.hud = true}, c.s.get());
  r->render(&g, {.hud = true, .banner = false}, ref.s.get());
  ASSERT_TRUE(r->banner_layout().visible);  // left out of a frame, not ended
  EXPECT_GT(differences(c, ref, 0, 0, 960, 680), 0);
  Canvas gone;
  r->banners().reset();
  r->render(&g, {.hud = true}, gone.s.get());
  EXPECT_EQ(differences(gone, ref, 0, 0, 960, 680), 0);
}
