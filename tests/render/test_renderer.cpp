#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "canvas.hpp"
#include "core/game.hpp"
#include "render/renderer.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

class RendererTest : public RenderFixture {};

}  // namespace

TEST_F(RendererTest, RectanglesSnapBothEdges) {
  r->rect(10.4, 20.6, 5.2, 0, "#ffd600");
  EXPECT_EQ(c.span(21, GOLD), std::make_pair(10, 15));
  EXPECT_EQ(c.span(20, GOLD), std::make_pair(-1, -1));
  EXPECT_EQ(c.span(22, GOLD), std::make_pair(-1, -1));
  // Neighbours meet without a gap.
  c.clear();
  r->rect(0.5, 40, 3.3, 1, "#ffd600");
  r->rect(3.8, 40, 3.3, 1, "#ffd600");
  EXPECT_EQ(c.span(40, GOLD), std::make_pair(1, 6));
}

TEST_F(RendererTest, SteppedShapesAndFrames) {
  r->stepped_shape(0, 0, 40, 20, 6, "#ffd600");
  struct Row {
    int y, lo, hi;
  } rows[] = {{0, 6, 33},  {1, 6, 33},  {2, 4, 35},  {4, 2, 37},  {5, 2, 37}, {6, 0, 39},
              {13, 0, 39}, {14, 2, 37}, {16, 4, 35}, {18, 6, 33}, {19, 6, 33}};
  for (const auto& row : rows) EXPECT_EQ(c.span(row.y, GOLD), std::make_pair(row.lo, row.hi)) << row.y;
  EXPECT_EQ(c.span(20, GOLD), std::make_pair(-1, -1));

  c.clear();
  r->frame(100, 100, 200, 160, 14, "#ffd600", "#00e5ff");
  // Straight edges are 4 pixels of border; 7 steps per corner.
  for (int y = 114; y < 146; ++y) {
    EXPECT_EQ(c.at(100, y), GOLD);
    EXPECT_EQ(c.at(103, y), GOLD);
    EXPECT_EQ(c.at(104, y), y < 118 || y >= 142 ? GOLD : CYAN) << y;
  }
  EXPECT_EQ(c.span(100, GOLD), std::make_pair(114, 185));
  EXPECT_EQ(c.at(150, 104), CYAN);
  EXPECT_EQ(c.at(150, 103), GOLD);
}

TEST_F(RendererTest, DitherFillsAreAnchoredToTheScreen) {
  r->fill_dither(13, 7, 21, 17, "#ffd600", "quarter");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 13 && x < 34 && y >= 7 && y < 24;
      const bool on = inside && x % 4 < 2 && y % 4 < 2;
      ASSERT_EQ(c.at(x, y) == GOLD, on) << x << "," << y;
    }
  c.clear();
  r->fill_dither(0, 0, 8, 8, "#ffd600", "half");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool on = (x % 4 < 2 && y % 4 < 2) || (x % 4 >= 2 && y % 4 >= 2);
      ASSERT_EQ(c.at(x, y) == GOLD, on) << x << "," << y;
    }
  // The shake moves the pattern with the playfield.
  c.clear();
  RendererTestAccess::set_offset(*r, 1, 0);
  r->fill_dither(0, 0, 8, 8, "#ffd600", "quarter");
  RendererTestAccess::set_offset(*r, 0, 0);
  EXPECT_EQ(c.at(0, 0), 0u);
  EXPECT_EQ(c.at(1, 0), GOLD);
  EXPECT_EQ(c.at(2, 0), GOLD);
  EXPECT_EQ(c.at(3, 0), 0u);
}

TEST_F(RendererTest, OtherPixelScales) {
  // Both edges land on the device grid: 9.9 and 12.1 snap to 10 and 12, five
  // device pixels apart at 2.5 (the size, 2.2, would give 5.5).
  r->set_view(at_scale(2.5));
  r->rect(9.9, 20.1, 2.2, 1.9, "#ffd600");
  for (int y : {50, 54}) EXPECT_EQ(c.span(y, GOLD), std::make_pair(25, 29)) << y;
  EXPECT_EQ(c.span(49, GOLD), std::make_pair(-1, -1));
  EXPECT_EQ(c.span(55, GOLD), std::make_pair(-1, -1));
  // Neighbours meet exactly: 33.6 + 6.8 ends where 40.4 begins, at device 101
  // (6.8 x 2.5 is a hair below 17 in doubles).
  c.clear();
  r->rect(33.6, 0, 6.8, 1, "#ffd600");
  r->rect(40.4, 0, 2, 1, "#ffd600");
  EXPECT_EQ(c.span(0, GOLD), std::make_pair(84, 105));
  // Nothing wide or high, or less than nothing, still fills one device pixel.
  for (double w : {0.0, 0.1, -3.0}) {
    c.clear();
    r->rect(10, 20, w, w, "#ffd600");
    EXPECT_EQ(c.span(50, GOLD), std::make_pair(25, 25)) << w;
    EXPECT_EQ(c.span(51, GOLD), std::make_pair(-1, -1)) << w;
  }

  // Dither cells are tile-scale blocks: js_round(2 x px_scale), never below 2.
  struct Case {
    double px_scale;
    int block;
  } cases[] = {{0.5, 2}, {0.6, 2}, {1.25, 3}, {2.5, 5}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.px_scale);
    r->set_view(at_scale(k.px_scale));
    c.clear();
    r->fill_dither(0, 0, 12 / k.px_scale, 12 / k.px_scale, "#ffd600", "quarter");
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const bool on = x < 12 && y < 12 && x % (2 * k.block) < k.block && y % (2 * k.block) < k.block;
        ASSERT_EQ(c.at(x, y) == GOLD, on) << x << "," << y;
      }
  }

  // Font sizes follow the view's scale: 72 and 70 device pixels at 3.2.
  r->set_view(at_scale(3.2));
  EXPECT_DOUBLE_EQ(r->font(22), 22.5);
  EXPECT_DOUBLE_EQ(r->vt_font(22), 21.875);
}

TEST_F(RendererTest, TextShadowsAndBaselines) {
  const double w = r->text("A", 100, 100, 14, "#ffd600");
  EXPECT_GT(w, 0);
  // Find the first gold and first shadow pixel: the shadow sits 2 px right and down.
  auto first = [&](Uint32 col) {
    for (int y = 90; y < 140; ++y)
      for (int x = 90; x < 140; ++x)
        if (c.at(x, y) == col) return std::make_pair(x, y);
    return std::make_pair(-1, -1);
  };
  c.clear();
  r->text("I", 100, 100, 14, "#ffd600", Align::left, "#00e5ff");
  auto g = first(GOLD), s = first(CYAN);
  ASSERT_GE(g.first, 0);
  ASSERT_GE(s.first, 0);
  EXPECT_EQ(s.second - g.second, 2);
  c.clear();
  r->text("I", 100, 100, 22, "#ffd600", Align::left, "#00e5ff");
  g = first(GOLD), s = first(CYAN);
  EXPECT_EQ(s.second - g.second, 3);
  EXPECT_EQ(r->font(14), 16);
  EXPECT_EQ(r->font(22), 24);

  // The alphabetic baseline lifts the text by the font's ascent.
  c.clear();
  r->text("I", 100, 120, 14, "#ffd600");
  const int top_plain = first(GOLD).second;
  c.clear();
  r->text("I", 100, 120, 14, "#ffd600", Align::left, {}, Baseline::alphabetic);
  const int top_alpha = first(GOLD).second;
  EXPECT_EQ(top_plain - top_alpha, r->fonts()->ascent("ps2p", 16));

  // Labels always shadow by 2 pixels in the backdrop colour; centring halves the width.
  c.clear();
  const double lw = r->label("HOLA", 480, 300, 20, "#ffd600", Align::centre);
  EXPECT_EQ(lw, r->measure_label("HOLA", 20));
  const auto span = c.span(300 + 10, GOLD);
  if (span.first >= 0) {
    EXPECT_NEAR((span.first + span.second) / 2.0, 480, lw / 2);
  }
}

TEST_F(RendererTest, SpritesCentreAndFallBack) {
  write_sprite("gem");
  EXPECT_FALSE(r->sprite("nothing", 100, 100, 8));
  const auto sz = r->sprite("gem", 100, 100, 8);
  ASSERT_TRUE(sz);
  EXPECT_EQ(sz->k, 4);  // 2 art pixels drawn 8 wide
  EXPECT_EQ(c.span(97, GOLD), std::make_pair(96, 103));
  EXPECT_EQ(c.span(95, GOLD), std::make_pair(-1, -1));
  c.clear();
  EXPECT_TRUE(r->sprite_or("nothing", "gem", 200, 200, 8));
  EXPECT_EQ(c.at(200, 200), GOLD);
  EXPECT_FALSE(r->sprite_or("nothing", "neither", 200, 200, 8));
}

TEST_F(RendererTest, FrameOrderShakeAndFlash) {
  core::Game g(core::json{{"W", 960}, {"H", 680}, {"is_mobile", false}});
  g.shake_ticks = 16;
  EXPECT_EQ(r->shake_offset(g, {true, true}), std::make_pair(0, 2));
  EXPECT_EQ(r->shake_offset(g, {true, false}), std::make_pair(0, 0));
  g.shake_ticks = 0;
  EXPECT_EQ(r->shake_offset(g, {true, true}), std::make_pair(0, 0));
  g.shake_ticks = 15;
  r->set_policy(true);
  EXPECT_EQ(r->shake_offset(g, {true, true}), std::make_pair(0, 0));
  r->set_policy(false);

  // The backdrop first; the sparse cyan flash only while the flash is young.
  g.emp_flash_ticks = 13;
  r->render(&g, {true, true});
  EXPECT_EQ(c.at(0, 0), CYAN);
  EXPECT_EQ(c.at(2, 0), BG);
  EXPECT_EQ(c.at(2, 2), BG);
  g.emp_flash_ticks = 12;
  r->render(&g, {true, true});
  EXPECT_EQ(c.at(0, 0), BG);
  g.emp_flash_ticks = 18;
  r->set_policy(true);
  r->render(&g, {true, true});
  EXPECT_EQ(c.at(0, 0), BG);
  r->render(nullptr, {true, true});
  EXPECT_EQ(c.at(480, 340), BG);
  // A shaken frame leaves no offset behind for what is drawn after it.
  r->set_policy(false);
  g.shake_ticks = 16;
  g.emp_flash_ticks = 0;
  r->render(&g, {true, true});
  r->rect(100, 100, 1, 1, "#ffd600");
  EXPECT_EQ(c.at(100, 100), GOLD);
  EXPECT_EQ(c.at(100, 102), BG);
}

TEST_F(RendererTest, ResetAndViewAndThemeDefaults) {
  r->effects().show_vignette(9);
  r->set_tick(40);
  r->effects().explode({});
  r->banners().seek(3);
  r->reset();
  EXPECT_EQ(r->effects().vignette(), 0);
  EXPECT_TRUE(r->effects().explosions().empty());
  EXPECT_EQ(r->banners().t(), 100);
  EXPECT_EQ(r->tick(), 40);  // the renderer's own clock keeps running
  View v;
  v.field_top = 90;
  r->set_view(v);
  EXPECT_EQ(r->view().field_top, 90);
  EXPECT_EQ(r->view().W, core::LOGICAL_W);
  EXPECT_EQ(r->u(), 2);
  EXPECT_EQ(r->tile_scale(), 2);
  EXPECT_EQ(r->side_w(), 38);
  EXPECT_EQ(r->theme().name, "JADE");
  EXPECT_EQ(GOLD_SHADOW, "#8e7903");
}

TEST_F(RendererTest, TheEmpFlashIsTheSparsePatternOverTheFrame) {
  // Without the HUD, which is drawn over the flash.
  core::Game g(core::desktop_options());
  g.emp_flash_ticks = 0;
  r->render(&g, {false, false});
  Canvas want;
  SDL_BlitSurface(c.s.get(), nullptr, want.s.get(), nullptr);
  SDL_BlitSurface(r->dither_pattern("sparse"), nullptr, want.s.get(), nullptr);
  g.emp_flash_ticks = 14;
  r->render(&g, {false, false});
  long long differ = 0;
  for (int y = 0; y < 680; ++y)
    for (int x = 0; x < 960; ++x) differ += c.at(x, y) != want.at(x, y);
  EXPECT_EQ(differ, 0);
}
