#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "canvas.hpp"
#include "core/game.hpp"
#include "fx/colour.hpp"
#include "fx/names.hpp"
#include "fx/rounding.hpp"
#include "render/renderer.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

constexpr Uint32 GOLD_DEEP = palette_rgb(fx::PALETTE.gold_deep);
constexpr Uint32 DANGER = palette_rgb(fx::PALETTE.danger);
constexpr Uint32 TEXT = palette_rgb(fx::PALETTE.text);
constexpr Uint32 PINK = palette_rgb(fx::PALETTE.pink);
constexpr Uint32 JADE = palette_rgb(fx::PALETTE.jade_bright);

// A game on the desktop field with nothing on it, the player parked low.
core::Game empty_game() {
  core::Game g(core::desktop_options());
  g.enemies.clear();
  g.bullets.clear();
  g.enemy_bullets.clear();
  g.powerups.clear();
  g.particles.clear();
  g.hazards.clear();
  g.boss.reset();
  g.wind = 0;
  g.wind_dir = 0;
  g.wind_warn = 0;
  g.player.x = 480;
  g.player.y = 600;
  g.player.invuln_ticks = 0;
  return g;
}

class SceneTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    c.clear(BG);
  }
};

// A jaguar at (x, y) with `tele` ticks of its telegraph left, aiming down lock_x.
core::Enemy jaguar(double x, double y, int tele, double lock_x) {
  core::Enemy e;
  e.type = core::EnemyType::jaguar;
  e.x = x;
  e.y = y;
  e.tele = tele;
  e.lock_x = lock_x;
  return e;
}

// A beam lane of width w centred at x, from y - h / 2 to y + h / 2.
core::Hazard beam(core::HazardStyle style, double x, double w, double y, double h, int warn = 0) {
  core::Hazard b;
  b.kind = core::HazardKind::beam;
  b.style = style;
  b.x = x;
  b.w = w;
  b.y = y;
  b.h = h;
  b.warn = warn;
  return b;
}

// A boss at (x, y) with full health of hp points, in phase 1.
core::Boss boss_at(double x, double y, long long hp) {
  core::Boss b;
  b.x = x;
  b.y = y;
  b.hp = b.max_hp = hp;
  b.phase = 1;
  return b;
}

}  // namespace

TEST(SceneTables, TintsAndFixedMixes) {
  struct Case {
    std::string_view type, color;
  } cases[] = {{"commander", "#ffd600"}, {"striker", "#00e5ff"},  {"swarmer", "#22e57a"}, {"player", "#ff2a6d"},
               {"jaguar", "#ffab00"},    {"calavera", "#f0fdf4"}, {"espejo", "#ff2a6d"},  {"solar", "#ffab00"},
               {"emp", "#00e5ff"},       {"boss", "#ffd600"},     {"nadie", "#ffd600"},   {"", "#ffd600"}};
  for (const auto& k : cases) EXPECT_EQ(tint_for(k.type), k.color) << k.type;
  EXPECT_EQ(ENEMY_BULLET_CORE.view(), "#f6a1ae");
  EXPECT_EQ(FLARE_STRIPE.view(), "#f8ea7a");
  EXPECT_EQ(BOSS_BAR_BACK.view(), "#2c0a11");
  EXPECT_EQ(EMP_RING_FADED.view(), "#027783");
  EXPECT_EQ(EMP_RING_INNER.view(), "#028d9c");
}

TEST_F(SceneTest, BossBarFollowsHealthAndPhase) {
  core::Boss b;
  b.x = 480;
  b.y = 300;
  b.max_hp = 100;
  struct Case {
    long long hp;
    int phase;
    Uint32 line;  // the phase colour
    int fill_end;
  } cases[] = {
      {100, 1, DANGER, 659},
      {50, 2, GOLD_DEEP, 479},
      {10, 3, GOLD, 335},
      {0, 3, GOLD, 300},  // an empty bar still shows a one-pixel sliver
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.hp);
    c.clear(BG);
    b.hp = k.hp;
    b.phase = k.phase;
    RendererTestAccess::draw_boss(*r, "tlaloc", b);
    const Uint32 fill = palette_rgb(boss_bar_fill(k.phase));
    // The bar is 360 x 30 from (300, 78); a one-block line of the phase colour at its bottom.
    EXPECT_EQ(c.span(106, k.line, 300, 660), std::make_pair(300, k.fill_end));
    EXPECT_EQ(c.span(107, k.line, 300, 660), std::make_pair(300, k.fill_end));
    EXPECT_EQ(c.at(k.fill_end, 79), fill);
    if (k.fill_end < 659) {
      EXPECT_EQ(c.at(k.fill_end + 3, 79), palette_rgb(BOSS_BAR_BACK.view()));
    }
    EXPECT_EQ(c.at(659, 79), k.fill_end == 659 ? fill : palette_rgb(BOSS_BAR_BACK.view()));
    // Tenths are split by one-block dividers.
    for (int x : {336, 337, 624, 625}) EXPECT_EQ(c.at(x, 79), BG) << x;
    // The gold frame: (294, 72) to (666, 114) with a 4-pixel border and a bg fill.
    EXPECT_EQ(c.span(72, GOLD), std::make_pair(300, 659));
    EXPECT_EQ(c.at(480, 75), GOLD);
    EXPECT_EQ(c.at(480, 76), BG);
    EXPECT_EQ(c.at(294, 93), GOLD);
    EXPECT_EQ(c.at(665, 93), GOLD);
    EXPECT_EQ(c.at(293, 93), BG);
  }
}

namespace {

// WCAG's contrast ratio of two colours read off the screen.
double contrast(Uint32 a, Uint32 b) {
  auto luminance = [](Uint32 rgb) {
    auto lin = [](Uint32 v) {
      const double c = v / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(rgb >> 16) + 0.7152 * lin((rgb >> 8) & 0xff) + 0.0722 * lin(rgb & 0xff);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST_F(SceneTest, BossBarFillStandsOutInEveryPhase) {
  core::Boss b = boss_at(480, 300, 100);
  b.hp = 50;
  for (int phase : {1, 2, 3}) {
    SCOPED_TRACE(phase);
    c.clear(BG);
    b.phase = phase;
    RendererTestAccess::draw_boss(*r, "tlaloc", b);
    // The health part against the empty part of the bar, and the labels on the health part.
    const Uint32 fill = c.at(420, 100), back = c.at(500, 100);
    EXPECT_EQ(back, palette_rgb(BOSS_BAR_BACK.view()));
    EXPECT_GE(contrast(fill, back), 3.0);
    EXPECT_GE(contrast(fill, TEXT), 3.0);
  }
}

TEST_F(SceneTest, BossBarCoversTheShotsBelowIt) {
  write_sprite("boss_tlaloc", CYAN);
  core::Game g = empty_game();
  g.player.y = 900;
  g.boss = boss_at(480, 154, 100);
  // A player shot and an enemy shot right on the bar, and a shot beside it.
  core::PlayerBullet pb;
  pb.x = 400;
  pb.y = 95;
  pb.color = core::GOLD;
  core::PlayerBullet free_shot = pb;
  free_shot.x = 200;
  g.bullets = {pb, free_shot};
  core::EnemyBullet eb;
  eb.x = 560;
  eb.y = 95;
  g.enemy_bullets.push_back(eb);
  r->draw_scene(g);
  const Uint32 fill = palette_rgb(boss_bar_fill(1));
  EXPECT_EQ(c.at(400, 86), fill);  // where the shot's white tip would be
  EXPECT_EQ(c.at(398, 95), fill);
  EXPECT_EQ(c.at(560, 96), fill);
  EXPECT_EQ(c.at(200, 95), GOLD);  // away from the bar a shot shows
  EXPECT_EQ(c.at(200, 86), TEXT);
}

TEST_F(SceneTest, BossArtCyclesThroughItsFrames) {
  write_sprite("boss", GOLD);
  write_sprite("boss_tlaloc", CYAN);
  write_sprite("boss_tlaloc_f1", GOLD);
  write_sprite("boss_tlaloc_f2", PINK);
  write_sprite("boss_mictlantecuhtli", CYAN);
  write_sprite("boss_mictlantecuhtli_f1", PINK);
  core::Boss b = boss_at(480, 300, 10);
  struct Case {
    std::string_view id;
    long long tick;
    Uint32 color;
  } cases[] = {
      {"tlaloc", 0, CYAN},
      {"tlaloc", BOSS_FRAME_TICKS - 1, CYAN},
      {"tlaloc", BOSS_FRAME_TICKS, GOLD},
      {"tlaloc", 2 * BOSS_FRAME_TICKS, PINK},
      {"tlaloc", 3 * BOSS_FRAME_TICKS, CYAN},  // round again
      {"mictlantecuhtli", 0, CYAN},
      {"mictlantecuhtli", BOSS_FRAME_TICKS, PINK},
      {"mictlantecuhtli", 2 * BOSS_FRAME_TICKS, CYAN},  // two frames: there and round
      {"tezcatlipoca", BOSS_FRAME_TICKS, GOLD},         // no art of its own: the generic boss
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.id << " " << k.tick);
    c.clear(BG);
    r->set_tick(k.tick);
    RendererTestAccess::draw_boss(*r, k.id, b);
    EXPECT_EQ(c.at(480, 300), k.color);
  }
  // The decoy shows the same frame as the boss.
  c.clear(BG);
  b.decoy = core::Decoy{200, 300};
  r->set_tick(2 * BOSS_FRAME_TICKS);
  RendererTestAccess::draw_boss(*r, "tlaloc", b);
  EXPECT_GT(c.count(PINK, 136, 236, 264, 364), 0);
  EXPECT_EQ(c.count(CYAN) + c.count(GOLD, 136, 236, 264, 364), 0);
  r->set_tick(0);
}

TEST_F(SceneTest, BossSpritesLabelsAndDecoy) {
  write_sprite("boss", GOLD);
  write_sprite("boss_tlaloc", CYAN);
  core::Boss b = boss_at(480, 300, 10);
  // The labels sit on the bar in text colour; compare them with labels drawn alone.
  auto labels_alone = [&](const std::string& name, int phase) {
    Canvas ref;
    Renderer alone(ref.s.get(), &sprites, nullptr, nullptr, false);
    ref.clear(BG);
    alone.label(name, 304, 80, 26, fx::PALETTE.text);
    alone.label("FASE " + std::to_string(phase), 656, 80, 26, fx::PALETTE.text, Align::right);
    return ref.mask(TEXT);
  };
  struct Case {
    std::string_view id;
    Uint32 sprite;
    std::string label;
  } cases[] = {
      {"tlaloc", CYAN, fx::boss_name_by_id("tlaloc")},
      {"xolotl", GOLD, "XOLOTL"},  // unknown: the generic sprite and the id in capitals
      {"", GOLD, "JEFE"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    c.clear(BG);
    b.phase = 2;
    RendererTestAccess::draw_boss(*r, k.id, b);
    EXPECT_EQ(c.at(480, 300), k.sprite);
    // 2 art pixels at 128 wide: 128 x 128 centred on the boss.
    EXPECT_EQ(c.span(300, k.sprite, 0, 960), std::make_pair(416, 543));
    EXPECT_EQ(c.mask(TEXT), labels_alone(k.label, 2));
  }

  // The mirror boss's decoy is a see-through ghost drawn under the boss.
  c.clear(BG);
  b.decoy = core::Decoy{200, 300};
  RendererTestAccess::draw_boss(*r, "tlaloc", b);
  const int ghost = c.count(CYAN, 136, 236, 264, 364);
  EXPECT_GT(ghost, 0);
  EXPECT_LT(ghost, 128 * 128);
  EXPECT_EQ(c.count(CYAN, 416, 236, 544, 364), 128 * 128);

  // A game's boss is drawn by its own id.
  core::Game g = empty_game();
  g.boss = b;
  g.boss->decoy.reset();
  c.clear(BG);
  r->draw_scene(g);
  EXPECT_EQ(c.at(480, 300), CYAN);
}

TEST_F(SceneTest, BeamWarningBlinksDithersAndMarks) {
  // A flare lane 60 wide from y 80 to 680.
  core::Hazard h = beam(core::HazardStyle::flare, 480, 60, 380, 600);
  struct Case {
    int warn;
    bool box, dither;
  } cases[] = {{90, true, false}, {31, true, false}, {30, true, true},  {21, true, true},  {20, false, true},
               {19, true, true},  {16, true, true},  {15, false, true}, {12, false, true}, {11, true, true},
               {8, true, true},   {7, false, true},  {4, false, true},  {3, true, true},   {1, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.warn);
    c.clear(BG);
    h.warn = k.warn;
    r->draw_beam(h);
    // The box's left edge (x 450-453) carries a dash at rows 80-87; its top edge runs at rows 80-83.
    EXPECT_EQ(c.at(450, 84) == DANGER, k.box);
    EXPECT_EQ(c.at(467, 81) == DANGER, k.box);  // the second top dash
    EXPECT_EQ(c.at(509, 84) == DANGER, k.box);
    // The quarter dither: cells with x and y mod 4 below 2, two blocks in from each side.
    EXPECT_EQ(c.at(456, 300) == DANGER, k.dither);
    EXPECT_EQ(c.at(457, 301) == DANGER, k.dither);
    EXPECT_EQ(c.at(458, 300), BG);
    EXPECT_EQ(c.at(452, 300), BG);  // left of the narrowed rectangle
    // The marker: bars of 30, 18 and 6 from y 92, white once late.
    const Uint32 marker = k.warn <= 20 ? TEXT : GOLD_DEEP;
    EXPECT_EQ(c.span(93, marker), std::make_pair(465, 494));
    EXPECT_EQ(c.span(99, marker), std::make_pair(471, 488));
    EXPECT_EQ(c.span(105, marker), std::make_pair(477, 482));
  }
  // Lightning warns in the danger colour too: cyan is kept for what helps the player.
  h.style = core::HazardStyle::lightning;
  for (int warn : {19, 25, 60}) {
    SCOPED_TRACE(warn);
    c.clear(BG);
    h.warn = warn;
    r->draw_beam(h);
    if (warn != 19) {
      EXPECT_EQ(c.at(450, 84), DANGER);
    }
    if (warn <= 30) {
      EXPECT_EQ(c.at(456, 300), DANGER);
    }
    EXPECT_EQ(c.at(480, 93), warn <= 20 ? TEXT : DANGER);
    EXPECT_EQ(c.count(CYAN), 0);
  }
}

TEST_F(SceneTest, DashedBoxMarchesDownItsSides) {
  for (long long step : {0LL, 3LL, 11LL}) {
    SCOPED_TRACE(step);
    c.clear(BG);
    r->dashed_box(100, 100, 200, 300, fx::PALETTE.gold, step);
    const int off = static_cast<int>(step % 8) * 2;
    // Side dashes of 8 every 16, moved down 2 pixels a step, clipped to the box.
    for (int y = 90; y < 310; ++y) {
      const int phase = ((y - 100 - off) % 16 + 16) % 16;
      const bool on = y >= 100 && y < 300 && phase < 8;
      const bool top = y >= 100 && y < 104;
      for (int x : {100, 103, 196, 199}) ASSERT_EQ(c.at(x, y) == GOLD, on || top) << x << "," << y;
    }
    // The top dashes stand still; the last one is cut at x2; there is no bottom edge.
    EXPECT_EQ(c.span(101, GOLD, 104, 196).first, 104);
    EXPECT_EQ(c.at(108, 101), BG);
    EXPECT_EQ(c.at(116, 101), GOLD);
    EXPECT_EQ(c.at(150, 104), BG);
    EXPECT_EQ(c.span(299, GOLD, 104, 196), std::make_pair(-1, -1));
    EXPECT_EQ(c.at(200, 101), BG);
  }
}

TEST_F(SceneTest, LightningSegmentsShiftAndStopAtTheBottom) {
  core::Hazard h = beam(core::HazardStyle::lightning, 480, 40, 0, 0);
  struct Case {
    double y, h;
    long long tick;
    int segments;
  } cases[] = {{300, 600, 6, 50}, {130, 100, 0, 9}, {130, 100, 3, 9}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.h);
    c.clear(BG);
    h.y = k.y;
    h.h = k.h;
    r->set_tick(k.tick);
    r->draw_beam(h);
    const int y1 = static_cast<int>(k.y - k.h / 2), y2 = static_cast<int>(k.y + k.h / 2);
    for (int i = 0; i < k.segments; ++i) {
      const int shift = ((7 * i + 3 * static_cast<int>(k.tick / 2)) % 5 - 2) * 2;
      for (int y = y1 + 12 * i; y < std::min(y1 + 12 * i + 12, y2); ++y) {
        ASSERT_EQ(c.span(y, DANGER), std::make_pair(474 + shift, 485 + shift)) << i << " " << y;
        ASSERT_EQ(c.span(y, TEXT), std::make_pair(478 + shift, 481 + shift)) << i << " " << y;
      }
    }
    // Nothing below the beam's bottom edge.
    if (y2 < 680) {
      EXPECT_EQ(c.span(y2, DANGER), std::make_pair(-1, -1));
    }
    EXPECT_EQ(c.count(CYAN), 0);
  }
  r->set_tick(0);
}

TEST_F(SceneTest, ActiveFlareStripesAndCap) {
  core::Hazard h = beam(core::HazardStyle::flare, 480, 60, 380, 600);
  for (long long t : {0LL, 2LL}) {
    c.clear(BG);
    r->set_tick(t);
    r->draw_beam(h);
    const Uint32 stripe = t == 0 ? TEXT : palette_rgb(FLARE_STRIPE.view());
    EXPECT_EQ(c.span(300, GOLD_DEEP), std::make_pair(450, 509));
    EXPECT_EQ(c.at(453, 300), GOLD_DEEP);
    EXPECT_EQ(c.at(454, 300), GOLD);
    EXPECT_EQ(c.span(300, stripe), std::make_pair(470, 489));
    EXPECT_EQ(c.span(80, DANGER), std::make_pair(446, 513));
    EXPECT_EQ(c.span(87, DANGER), std::make_pair(446, 513));
    EXPECT_EQ(c.span(88, DANGER), std::make_pair(-1, -1));
  }
  r->set_tick(0);
}

TEST_F(SceneTest, WindCueBlinksMarchesAndPoints) {
  core::Game g = empty_game();
  const int side = static_cast<int>(r->side_w());
  // The left chevron of the top row is centred on x side + 12, y 260; blocks of 4.
  // Its point (row 2) is the right cell for a positive wind_dir.
  struct Case {
    int dir, warn;
    double wind;
    long long tick;
    Uint32 color;  // 0 when hidden
    int point;     // left edge of the point cell
  } cases[] = {
      {1, 45, 0, 0, 0, 0},
      {1, 40, 0, 0, 0, 0},
      {1, 39, 0, 0, GOLD, side + 16},
      {1, 32, 0, 0, GOLD, side + 16},
      {1, 31, 0, 0, 0, 0},
      {1, 24, 0, 0, 0, 0},
      {1, 23, 0, 4, GOLD, side + 16},  // still during the warning
      {1, 16, 0, 0, GOLD, side + 16},
      {1, 15, 0, 0, 0, 0},
      {1, 8, 0, 0, 0, 0},
      {-1, 7, 0, 0, GOLD, side + 8},
      {-1, 1, 0, 0, GOLD, side + 8},
      {1, 0, 2.5, 0, CYAN, side + 16},
      {1, 0, 2.5, 4, CYAN, side + 20},  // blowing: one cell further every 4 ticks, in 3 steps
      {1, 0, 2.5, 8, CYAN, side + 24},
      {1, 0, 2.5, 12, CYAN, side + 16},
      {-1, 0, -2.5, 4, CYAN, side + 4},
      {0, 0, 2.5, 0, 0, 0},  // no direction, no cue
      {0, 30, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0},  // calm
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dir << " " << k.warn << " " << k.wind << " " << k.tick);
    c.clear(BG);
    g.wind_dir = k.dir;
    g.wind_warn = k.warn;
    g.wind = k.wind;
    r->set_tick(k.tick);
    r->draw_wind(g);
    if (!k.color) {
      EXPECT_EQ(c.count(BG), 960 * 680);
      continue;
    }
    // The point cell alone in its row: the next chevron's point is 12 pixels on.
    for (int x = k.point - 1; x <= k.point + 4; ++x)
      EXPECT_EQ(c.at(x, 261) == k.color, x >= k.point && x < k.point + 4) << x;
    // Three rows, four chevrons each, five blocks of 16 pixels per chevron.
    EXPECT_EQ(c.count(k.color), 3 * 4 * 5 * 16);
    for (int y : {356, 452}) EXPECT_NE(c.span(y + 1, k.color, 0, 120).first, -1) << y;
    EXPECT_NE(c.span(261, k.color, 840, 960).first, -1);
  }
  r->set_tick(0);
}

TEST_F(SceneTest, JaguarTelegraphDashesDownToThePlayer) {
  core::Game g = empty_game();
  g.enemies.push_back(jaguar(300, 100, 12, 200));
  struct Case {
    double enemy_y;
    int tele;
    long long tick;
    int first;  // top of the first dash, -1 for none
  } cases[] = {{100, 12, 0, 124}, {100, 12, 2, 126}, {100, 12, 6, 130},
               {100, 12, 8, 124}, {100, 0, 0, -1},   {620, 12, 0, -1}};  // below the player: nothing
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.enemy_y << " " << k.tele << " " << k.tick);
    c.clear(BG);
    g.enemies[0].y = k.enemy_y;
    g.enemies[0].tele = k.tele;
    r->set_tick(k.tick);
    r->draw_scene(g);
    if (k.first < 0) {
      EXPECT_EQ(c.count(DANGER), 0);
      continue;
    }
    for (int y = 0; y < 680; ++y) {
      const bool on = y >= k.first && (y - k.first) % 16 < 8 && (y - (y - k.first) % 16) < 600;
      ASSERT_EQ(c.at(198, y) == DANGER, on) << y;
      ASSERT_EQ(c.at(201, y) == DANGER, on) << y;
    }
    EXPECT_EQ(c.at(197, k.first), BG);
    EXPECT_EQ(c.at(202, k.first), BG);
  }
  r->set_tick(0);
}

TEST_F(SceneTest, TelegraphingEnemiesFlashWhite) {
  write_sprite("jaguar", GOLD);
  core::Game g = empty_game();
  g.enemies.push_back(jaguar(300, 200, 0, 600));
  for (int tele = 0; tele <= 20; ++tele) {
    c.clear(BG);
    g.enemies[0].tele = tele;
    r->draw_scene(g);
    const bool white =
        tele == 19 || tele == 18 || tele == 17 || tele == 16 || (tele >= 8 && tele <= 11) || (tele >= 1 && tele <= 3);
    // 44 wide, centred.
    EXPECT_EQ(c.span(200, white ? TEXT : GOLD), std::make_pair(278, 321)) << tele;
  }
}

TEST_F(SceneTest, PlayerBlinksAndFlysItsShip) {
  write_sprite("player", GOLD);
  write_sprite("ship_colibri", CYAN);
  write_sprite("ship_jaguar", GOLD);
  write_sprite("ship_jaguar_overdrive", PINK);
  core::Game g = empty_game();
  g.player.y = 500;
  // Hidden two ticks in six while invulnerable, and once the game is over.
  struct Blink {
    int invuln;
    long long tick;
    bool over, shown;
  } blinks[] = {{0, 4, false, true},   {30, 0, false, true}, {30, 3, false, true}, {30, 4, false, false},
                {30, 5, false, false}, {30, 6, false, true}, {0, 0, true, false}};
  for (const auto& k : blinks) {
    c.clear(BG);
    g.player.invuln_ticks = k.invuln;
    g.over = k.over;
    r->set_tick(k.tick);
    r->draw_scene(g);
    EXPECT_EQ(c.at(480, 500) == GOLD, k.shown) << k.invuln << " " << k.tick;
  }
  g.over = false;
  g.player.invuln_ticks = 0;
  r->set_tick(0);

  // The overdrive sprite where there is one, else the ship's own.
  struct Ship {
    core::ShipId ship;
    int overdrive;
    Uint32 color;
  } ships[] = {{core::ShipId::quetzal, 0, GOLD},
               {core::ShipId::quetzal, 30, GOLD},
               {core::ShipId::colibri, 30, CYAN},
               {core::ShipId::jaguar_ship, 0, GOLD},
               {core::ShipId::jaguar_ship, 30, PINK}};
  for (const auto& k : ships) {
    c.clear(BG);
    g.player.ship = k.ship;
    g.player.overdrive_ticks = k.overdrive;
    r->draw_scene(g);
    EXPECT_EQ(c.span(500, k.color), std::make_pair(452, 507)) << k.ship << " " << k.overdrive;
  }
}

TEST_F(SceneTest, DronesFromWeaponLevelThreeBobOppositeWays) {
  write_sprite("player", GOLD);
  write_sprite("ship_colibri", CYAN);
  core::Game g = empty_game();
  g.player.y = 500;
  g.tick = 13;  // sin(1.56) x 6 is 6 to four places
  g.player.weapon_level = 2;
  r->draw_scene(g);
  EXPECT_EQ(c.count(GOLD, 0, 0, 451, 680), 0);
  EXPECT_EQ(c.count(GOLD, 509, 0, 960, 680), 0);

  g.player.weapon_level = 3;
  c.clear(BG);
  r->draw_scene(g);
  // 26 wide at x -42 and +42: the left one 6 lower, the right one 6 higher.
  EXPECT_EQ(c.span(500, GOLD, 0, 451), std::make_pair(425, 450));
  EXPECT_EQ(c.span(500, GOLD, 509, 960), std::make_pair(509, 534));
  EXPECT_EQ(c.column(430, GOLD), std::make_pair(493, 518));
  EXPECT_EQ(c.column(530, GOLD), std::make_pair(481, 506));
  // Half a bob later the game's clock has them level.
  g.tick = 0;
  c.clear(BG);
  r->draw_scene(g);
  EXPECT_EQ(c.column(430, GOLD), std::make_pair(487, 512));
  EXPECT_EQ(c.column(530, GOLD), std::make_pair(487, 512));
  // A ship's drones are that ship.
  g.player.ship = core::ShipId::colibri;
  c.clear(BG);
  r->draw_scene(g);
  EXPECT_EQ(c.column(430, CYAN), std::make_pair(487, 512));
}

TEST_F(SceneTest, ShieldRingDithersInEightTickPhases) {
  core::Game g = empty_game();
  g.player.y = 340;
  g.player.shield = true;
  for (long long t : {0LL, 7LL, 8LL, 16LL}) {
    c.clear(BG);
    r->set_tick(t);
    r->draw_scene(g);
    const bool dithered = (t / 8) % 2 == 0;
    // Radius 18 blocks of 2 around (480, 340): block (18, 0) at x 515, block (18, 1) below it.
    EXPECT_EQ(c.at(515, 339), CYAN) << t;
    EXPECT_EQ(c.at(516, 340), CYAN) << t;
    EXPECT_EQ(c.at(515, 341) == CYAN, !dithered) << t;
    EXPECT_EQ(c.at(517, 339), BG) << t;
    EXPECT_EQ(c.at(441, 339), BG) << t;  // left of block (-18, 0) at 443
    EXPECT_EQ(c.at(443, 339), CYAN) << t;
  }
  r->set_tick(0);
}

TEST_F(SceneTest, BulletsAndParticles) {
  core::Game g = empty_game();
  g.player.y = 900;  // out of the way
  core::PlayerBullet pb;
  pb.x = 100;
  pb.y = 200;
  pb.color = core::GOLD;
  g.bullets.push_back(pb);
  core::EnemyBullet eb;
  eb.x = 300;
  eb.y = 200;
  g.enemy_bullets.push_back(eb);
  core::Particle fresh, old;
  fresh.x = 500, fresh.y = 200, fresh.life = 11, fresh.color = core::CYAN;
  old.x = 520, old.y = 200, old.life = 10, old.color = core::CYAN;
  g.particles = {fresh, old};
  r->draw_scene(g);
  // A 6 x 18 bolt from (97, 190) with a 2 x 4 white tip at its top.
  EXPECT_EQ(c.span(195, GOLD), std::make_pair(97, 102));
  EXPECT_EQ(c.column(97, GOLD), std::make_pair(190, 207));
  EXPECT_EQ(c.span(190, TEXT), std::make_pair(99, 100));
  EXPECT_EQ(c.column(99, TEXT), std::make_pair(190, 193));
  // A danger body of 8 x 12 from (296, 196) on a one-pixel bg outline, a 3 x 5 core.
  EXPECT_EQ(c.span(200, DANGER, 280, 320), std::make_pair(296, 303));
  EXPECT_EQ(c.column(296, DANGER), std::make_pair(196, 207));
  const Uint32 core_c = palette_rgb(ENEMY_BULLET_CORE.view());
  EXPECT_EQ(c.span(200, core_c), std::make_pair(299, 301));
  EXPECT_EQ(c.column(300, core_c), std::make_pair(199, 203));
  // Sparks dim to half once their life is 10 or less.
  EXPECT_EQ(c.span(199, CYAN), std::make_pair(499, 500));
  EXPECT_EQ(c.span(199, palette_rgb(fx::mix_hex(fx::PALETTE.cyan, fx::PALETTE.bg, 0.5))), std::make_pair(519, 520));
}

TEST_F(SceneTest, EmpRingsGrowWithTheirBlockCount) {
  core::Game g = empty_game();
  g.player.y = 900;
  // The blocks of a ring of radius rad and n blocks of size s, edges rounded half up.
  auto ring_mask = [](double cx, double cy, double rad, int n, double s) {
    std::vector<bool> m(960 * 680);
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * k / n;
      const double x = cx + std::cos(a) * rad - s / 2, y = cy + std::sin(a) * rad - s / 2;
      const int x0 = static_cast<int>(fx::js_round(x)), y0 = static_cast<int>(fx::js_round(y));
      const int x1 = static_cast<int>(fx::js_round(x + s)), y1 = static_cast<int>(fx::js_round(y + s));
      for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
          if (px >= 0 && px < 960 && py >= 0 && py < 680) m[static_cast<std::size_t>(py * 960 + px)] = true;
    }
    return m;
  };
  struct Case {
    double age;
    double rad;
    int n;
    Uint32 outer;
    bool inner;
  } cases[] = {
      {0, 20, 24, CYAN, true},                                    // the least number of blocks
      {3, 98, 103, CYAN, true},                                   // about one block in three along the ring
      {10, 280, 240, CYAN, true},                                 // the most
      {14, 384, 240, palette_rgb(EMP_RING_FADED.view()), true},   // fading
      {18, 488, 240, palette_rgb(EMP_RING_FADED.view()), false},  // the inner ring is gone
      {29, 774, 240, palette_rgb(EMP_RING_FADED.view()), false},  // off the screen
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.age);
    c.clear(BG);
    r->effects().clear();
    r->effects().add_ring(Ring{480, 340, k.age});
    r->draw_scene(g);
    EXPECT_EQ(c.mask(k.outer), ring_mask(480, 340, k.rad, k.n, 4));
    const Uint32 inner = palette_rgb(EMP_RING_INNER.view());
    if (k.inner) {
      EXPECT_EQ(c.mask(inner), ring_mask(480, 340, k.rad - 8, k.n, 2));
    } else {
      EXPECT_EQ(c.count(inner), 0);
    }
  }
  r->effects().clear();
}

TEST_F(SceneTest, FloatsRiseStayBetweenTheColumnsAndBlinkOut) {
  core::Game g = empty_game();
  g.player.y = 900;
  const double side = r->side_w();
  const double w = r->measure("+150", 10);
  const std::string wide(60, '8');
  const double wide_w = r->measure(wide, 10);
  ASSERT_GT(wide_w, 960 - 2 * side);
  struct Case {
    double x, age;
    std::string main;
    double left;  // -1 when hidden
    double rise;
  } cases[] = {
      {480, 0, "+150", 480 - w / 2, 0},
      {480, 9, "+150", 480 - w / 2, 4},
      {10, 0, "+150", side + 4, 0},             // pushed right off the left column
      {955, 0, "+150", 960 - side - 4 - w, 0},  // and left off the right one
      {480, 0, wide, side + 4, 0},              // wider than the field: the left bound wins
      {480, 27, "+150", 480 - w / 2, 12},
      {480, 28, "+150", -1, 0},
      {480, 31, "+150", -1, 0},
      {480, 32, "+150", 480 - w / 2, 16},
      {480, 35, "+150", 480 - w / 2, 16},
      {480, 36, "+150", -1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.age << " " << k.main.size());
    c.clear(BG);
    r->effects().clear();
    r->effects().add_float(FloatingText{k.x, 300, k.age, k.main, std::string(fx::PALETTE.gold)});
    r->draw_scene(g);
    Canvas ref;
    ref.clear(BG);
    if (k.left >= 0) {
      Renderer alone(ref.s.get(), &sprites, nullptr, nullptr, false);
      alone.text(k.main, k.left, 300 - k.rise, 10, fx::PALETTE.gold);
    }
    EXPECT_EQ(c.mask(GOLD), ref.mask(GOLD));
    EXPECT_EQ(c.count(GOLD) > 0, k.left >= 0);
  }
  r->effects().clear();
}

TEST_F(SceneTest, ExplosionFrames) {
  // Probes along the right-hand axis of an explosion at (480, 340); the shards
  // are turned off the axis by their spin.
  struct Probe {
    int x;
    Uint32 color;
  };
  struct Case {
    double age;
    bool big;
    std::string tint;
    std::vector<Probe> probes;
  };
  const Uint32 pink_half = palette_rgb(fx::mix_hex(fx::PALETTE.pink, fx::PALETTE.bg, 0.5));
  const std::vector<Case> cases = {
      // Frame 0: a white core of 6 under ring 1 in gold_deep.
      {0, false, "#ff2a6d", {{479, TEXT}, {480, TEXT}, {481, GOLD_DEEP}, {482, GOLD_DEEP}, {483, BG}}},
      // Frame 1: ring 1 hot (gold), ring 2 gold_deep.
      {4, false, "#ff2a6d", {{479, TEXT}, {481, GOLD}, {483, GOLD_DEEP}, {485, BG}}},
      // A cyan tint makes the hot colour cyan.
      {4, false, "#00e5ff", {{481, CYAN}, {483, GOLD_DEEP}}},
      // Frame 2: ring 4 gold_deep and ring 1 hot; no core.
      {8, false, "#ff2a6d", {{479, BG}, {481, GOLD}, {483, BG}, {487, GOLD_DEEP}, {489, BG}}},
      // Frame 3: ring 6 in the tint (even blocks only).
      {12, false, "#ff2a6d", {{481, BG}, {491, PINK}, {493, BG}}},
      // Frame 4: ring 7 half-dimmed; (7, 0) is an odd block, (7, 1) is even.
      {16, false, "#ff2a6d", {{493, BG}}},
      // A big explosion holds each frame 5 ticks, in blocks of 4.
      {4, true, "#ff2a6d", {{475, GOLD_DEEP}, {478, TEXT}, {481, TEXT}, {482, GOLD_DEEP}, {485, GOLD_DEEP}, {486, BG}}},
      // Done: nothing.
      {24, false, "#ff2a6d", {{479, BG}, {481, BG}, {491, BG}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.age << " " << k.big << " " << k.tint);
    c.clear(BG);
    r->draw_explosion(Explosion{480, 340, k.age, k.big, k.tint, 0.3});
    for (const auto& p : k.probes) EXPECT_EQ(c.at(p.x, 340), p.color) << p.x;
  }
  // Frame 4's ring: block (7, 1) at (493, 341), half-dimmed tint.
  c.clear(BG);
  r->draw_explosion(Explosion{480, 340, 16, false, "#ff2a6d", 0.3});
  EXPECT_EQ(c.at(493, 341), pink_half);

  // Shards: 8 (12 when big) at the shard distance, with hot trails up to frame 3.
  struct Shards {
    double age;
    bool big;
    int n, dist;
    Uint32 color;
    bool trail;
  } shards[] = {{8, false, 8, 5, PINK, true},
                {16, false, 8, 9, PINK, false},
                {20, false, 8, 10, palette_rgb(fx::mix_hex(fx::PALETTE.pink, fx::PALETTE.bg, 0.55)), false},
                {10, true, 12, 5, PINK, true}};
  for (const auto& k : shards) {
    SCOPED_TRACE(k.age);
    c.clear(BG);
    const double spin = 0.3;
    r->draw_explosion(Explosion{480, 340, k.age, k.big, "#ff2a6d", spin});
    const double qe = k.big ? 4 : 2;
    for (int i = 0; i < k.n; ++i) {
      const double a = 2 * std::numbers::pi * i / k.n + spin;
      const int sx = static_cast<int>(std::floor(480 + std::cos(a) * k.dist * qe));
      const int sy = static_cast<int>(std::floor(340 + std::sin(a) * k.dist * qe));
      EXPECT_EQ(c.at(sx, sy), k.color) << i;
      const int tx = static_cast<int>(std::floor(480 + std::cos(a) * (k.dist - 1) * qe));
      const int ty = static_cast<int>(std::floor(340 + std::sin(a) * (k.dist - 1) * qe));
      EXPECT_EQ(c.at(tx, ty) == GOLD, k.trail) << i;
    }
  }
}

TEST_F(SceneTest, BorderBandsByModeStayStill) {
  struct Case {
    int level;
    std::string_view mode;
  } cases[] = {{0, "solid"}, {1, "dither"}, {2, "sparse"}, {0, "sparse"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.level << " " << k.mode);
    c.clear(BG);
    RendererTestAccess::set_offset(*r, 2, -2);  // the playfield's shake does not move the bands
    r->draw_border_band(k.level, fx::PALETTE.danger, k.mode);
    RendererTestAccess::set_offset(*r, 0, 0);
    const int in = k.level * 4;
    auto across = [&](int ix) { return k.mode == "solid" || (k.mode == "dither" ? ix % 2 == 0 : ix % 4 == 0); };
    auto down = [&](int iy) { return k.mode == "solid" || (k.mode == "dither" ? iy % 2 == 1 : iy % 4 == 2); };
    for (int x = 12; x < 948; ++x) {
      ASSERT_EQ(c.at(x, in) == DANGER, across(x / 4)) << x;
      ASSERT_EQ(c.at(x, in + 3) == DANGER, across(x / 4)) << x;
      ASSERT_EQ(c.at(x, 679 - in) == DANGER, across(x / 4)) << x;
      ASSERT_EQ(c.at(x, in + 4), BG) << x;
    }
    for (int y = 12; y < 668; ++y) {
      ASSERT_EQ(c.at(in, y) == DANGER, down(y / 4)) << y;
      ASSERT_EQ(c.at(959 - in, y) == DANGER, down(y / 4)) << y;
      ASSERT_EQ(c.at(in + 4, y), BG) << y;
    }
    if (k.level > 0) {
      EXPECT_EQ(c.at(480, 0), BG);
    }
  }
}

TEST_F(SceneTest, SceneDrawsItsLayersInOrder) {
  write_sprite("swarmer", JADE);
  write_sprite("core", CYAN);
  write_sprite("hazard_debris", PINK);
  core::Game g = empty_game();
  g.player.y = 900;
  core::Enemy e;
  e.type = core::EnemyType::swarmer;
  e.x = 200;
  e.y = 200;
  g.enemies.push_back(e);
  core::Pickup p;
  p.type = core::PickupType::core;
  p.x = 400;
  p.y = 200;
  g.powerups.push_back(p);
  core::Hazard debris;
  debris.kind = core::HazardKind::debris;
  debris.x = 600;
  debris.y = 200;
  debris.w = 40;
  g.hazards = {debris, beam(core::HazardStyle::flare, 200, 60, 380, 600)};
  // An enemy bullet over the pick-up, an explosion over the bullet.
  core::EnemyBullet eb;
  eb.x = 400;
  eb.y = 200;
  g.enemy_bullets.push_back(eb);
  r->effects().clear();
  r->effects().explode(Explosion{700, 200, 0, false, "#ff2a6d", 0});
  r->draw_scene(g);
  EXPECT_EQ(c.span(180, JADE, 150, 250), std::make_pair(178, 221));  // the enemy over the beam
  EXPECT_EQ(c.at(171, 180), GOLD_DEEP);                              // the beam beside it
  EXPECT_EQ(c.span(190, CYAN), std::make_pair(384, 415));            // pick-up 32 wide
  EXPECT_EQ(c.at(400, 200), palette_rgb(ENEMY_BULLET_CORE.view()));  // bullet over it
  EXPECT_EQ(c.span(200, PINK), std::make_pair(578, 621));            // debris at w + 4
  EXPECT_EQ(c.at(700, 200), TEXT);                                   // the explosion's core
}
