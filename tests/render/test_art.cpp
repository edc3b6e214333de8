// The game's own sprite art, as the build draws it, against the rules the
// player's eye needs: the ship never wears an enemy's colour, and no boss is
// hidden under its health bar.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "core/color.hpp"
#include "core/game.hpp"
#include "fx/colour.hpp"
#include "fx/names.hpp"
#include "render/renderer.hpp"
#include "render/sprites.hpp"

using namespace vextaris;
using namespace vextaris::render;

namespace {

struct Lab {
  double L, a, b;
};

// sRGB (D65) to CIE L*a*b*.
Lab to_lab(Uint32 rgb) {
  auto lin = [](Uint32 v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = lin(rgb >> 16), g = lin((rgb >> 8) & 0xff), b = lin(rgb & 0xff);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deg(double rad) { return rad * 180 / std::numbers::pi; }
double rad(double deg) { return deg * std::numbers::pi / 180; }

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double delta_e2000(Lab p, Lab q) {
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double cm7 = std::pow((c1 + c2) / 2, 7);
  const double gf = 0.5 * (1 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7))));
  const double a1 = (1 + gf) * p.a, a2 = (1 + gf) * q.a;
  const double C1 = std::hypot(a1, p.b), C2 = std::hypot(a2, q.b);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dL = q.L - p.L, dC = C2 - C1;
  double dh = 0;
  if (C1 * C2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(C1 * C2) * std::sin(rad(dh / 2));
  const double Lm = (p.L + q.L) / 2, Cm = (C1 + C2) / 2;
  double hm = h1 + h2;
  if (C1 * C2 != 0) {
    hm = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2 : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
  }
  const double T = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) + 0.32 * std::cos(rad(3 * hm + 6)) -
                   0.20 * std::cos(rad(4 * hm - 63));
  const double dtheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
  const double Cm7 = std::pow(Cm, 7);
  const double RC = 2 * std::sqrt(Cm7 / (Cm7 + std::pow(25.0, 7)));
  const double SL = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
  const double SC = 1 + 0.045 * Cm, SH = 1 + 0.015 * Cm * T;
  const double RT = -std::sin(rad(2 * dtheta)) * RC;
  const double l = dL / SL, c = dC / SC, h = dH / SH;
  return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

double delta_e(Uint32 a, Uint32 b) { return delta_e2000(to_lab(a), to_lab(b)); }

// Two colours closer than this read as one colour at a glance on the dark field.
// CIEDE2000 rather than CIE76: the plain Lab distance overstates the gaps
// between bright yellows and greens and understates those between blues, so
// one bound would not hold across the wheel. 25 lies above the pairs that a
// player takes for one colour (the colibri's old teal against the striker's
// cyan, 21; jade against bright jade, 20) and below the ship's nearest foes.
constexpr double APART = 25;

const std::filesystem::path SPRITE_DIR = std::filesystem::path(VEXTARIS_BUILD_DIR) / "assets" / "sprites";

// The outline every sprite is drawn inside.
constexpr Uint32 OUTLINE = palette_rgb(fx::PALETTE.bg);
constexpr Uint32 KEY = 0xff00ff;

Uint32 art_pixel(SDL_Surface* s, int x, int y) {
  Uint32 v;
  std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, 4);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

// A sprite's main colour: the one most of its art pixels wear, the key and the
// dark outline aside (on a tie, the lower value, so the answer never wavers).
Uint32 main_colour(Sprites& sprites, const std::string& name) {
  SDL_Surface* art = sprites.load(name);
  if (!art) {
    ADD_FAILURE() << name << ".png is missing from " << SPRITE_DIR;
    return 0;
  }
  std::map<Uint32, int> count;
  for (int y = 0; y < art->h; ++y)
    for (int x = 0; x < art->w; ++x) {
      const Uint32 c = art_pixel(art, x, y);
      if (c != KEY && c != OUTLINE) ++count[c];
    }
  Uint32 best = 0;
  int most = -1;
  for (const auto& [c, n] : count)
    if (n > most) best = c, most = n;
  return best;
}

const std::vector<std::string> SHIPS{"player",      "player_overdrive",     "ship_colibri", "ship_colibri_overdrive",
                                     "ship_jaguar", "ship_jaguar_overdrive"};
const std::vector<std::string> ENEMIES{"commander", "striker", "swarmer", "jaguar", "calavera", "espejo", "solar"};

std::string hex(Uint32 c) { return core::color_text(core::Color{c}); }

}  // namespace

TEST(ArtColourMath, MatchesPublishedFigures) {
  // sRGB white and red in Lab.
  const Lab white = to_lab(0xffffff), red = to_lab(0xff0000);
  EXPECT_NEAR(white.L, 100, 1e-3);
  EXPECT_NEAR(white.a, 0, 1e-3);
  EXPECT_NEAR(red.L, 53.24, 0.01);
  EXPECT_NEAR(red.a, 80.09, 0.01);
  EXPECT_NEAR(red.b, 67.20, 0.01);
  // Pairs from Sharma, Wu and Dalal's test data for CIEDE2000.
  struct Pair {
    Lab p, q;
    double de;
  } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
               {{50, 0, 0}, {50, -1, 2}, 2.3669},
               {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
               {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
               {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373}};
  for (const auto& k : pairs) EXPECT_NEAR(delta_e2000(k.p, k.q), k.de, 1e-4) << k.de;
  // The bound tells apart what a player tells apart, and no more.
  EXPECT_LT(delta_e(0x00c0a2, 0x00e5ff), APART);  // teal against cyan
  EXPECT_LT(delta_e(0x009a44, 0x22e57a), APART);  // jade against bright jade
  EXPECT_GT(delta_e(0xffab00, 0x00e5ff), APART);
}

TEST(ArtColours, NoShipSharesItsColourWithAFoeAShotOrAPickUp) {
  Sprites sprites(SPRITE_DIR);
  struct Named {
    std::string name;
    Uint32 colour;
  };
  std::vector<Named> others;
  for (const auto& n : ENEMIES) others.push_back({n, main_colour(sprites, n)});
  for (const auto id : fx::KNOWN_BOSSES) {
    const std::string n = fx::boss_sprite_key(id);
    others.push_back({n, main_colour(sprites, n)});
  }
  for (const char* n : {"boss", "hazard_debris", "core", "shield", "emp", "life"})
    others.push_back({n, main_colour(sprites, n)});
  others.push_back({"enemy shot", palette_rgb(fx::PALETTE.danger)});
  others.push_back({"enemy shot core", palette_rgb(ENEMY_BULLET_CORE.view())});

  for (const auto& ship : SHIPS) {
    const Uint32 mine = main_colour(sprites, ship);
    for (const auto& o : others)
      EXPECT_GE(delta_e(mine, o.colour), APART)
          << ship << " " << hex(mine) << " against " << o.name << " " << hex(o.colour);
  }
  // The first shot's green is no enemy's colour either, so a shot is never taken for a foe.
  for (const auto& n : ENEMIES) {
    const Uint32 foe = main_colour(sprites, n);
    EXPECT_GE(delta_e(core::JADE_BRIGHT.rgb, foe), APART) << n << " " << hex(foe);
  }
}

TEST(ArtOutline, EveryShipSitsInADarkOutline) {
  Sprites sprites(SPRITE_DIR);
  for (const auto& ship : SHIPS) {
    SDL_Surface* art = sprites.load(ship);
    ASSERT_NE(art, nullptr) << ship;
    auto see_through = [&](int x, int y) {
      return x < 0 || y < 0 || x >= art->w || y >= art->h || art_pixel(art, x, y) == KEY;
    };
    for (int y = 0; y < art->h; ++y)
      for (int x = 0; x < art->w; ++x) {
        if (see_through(x, y)) continue;
        const bool edge =
            see_through(x - 1, y) || see_through(x + 1, y) || see_through(x, y - 1) || see_through(x, y + 1);
        if (edge) {
          EXPECT_EQ(art_pixel(art, x, y), OUTLINE) << ship << " at " << x << "," << y;
        }
      }
  }
}

TEST(BossArt, EveryFrameClearsTheBarAtEveryHeightTheBossTakes) {
  Sprites sprites(SPRITE_DIR);
  for (std::size_t i = 0; i < fx::KNOWN_BOSSES.size(); ++i) {
    const std::string id(fx::KNOWN_BOSSES[i]);
    SCOPED_TRACE(id);
    // The boss of sector i + 1 in its own wave, stepped long enough to sweep its whole path.
    core::Game g(core::desktop_options({{"start_wave", 3 * (i + 1)}}));
    ASSERT_TRUE(g.boss);
    ASSERT_EQ(core::name(g.boss->id), id);
    double top_y = g.boss->y;
    for (int t = 0; t < 900 && g.boss; ++t) {
      g.player.invuln_ticks = 100;  // nothing ends the game while the boss moves
      g.step(core::Input{});
      if (g.boss) top_y = std::min(top_y, g.boss->y);
    }
    ASSERT_TRUE(g.boss);
    core::Boss b = *g.boss;
    b.x = 480;
    b.y = top_y;
    b.decoy.reset();

    Canvas bar;
    bar.clear(BG);
    Renderer rb(bar.s.get(), &sprites, nullptr, nullptr, false);
    RendererTestAccess::draw_boss_bar(rb, id, b);
    int bar_bottom = -1;
    for (int y = 0; y < 680; ++y)
      if (bar.count(BG, 0, y, 960, y + 1) < 960) bar_bottom = y;

    for (int frame = 0; frame < MAX_BOSS_FRAMES; ++frame) {
      SCOPED_TRACE(frame);
      Canvas alone, full;
      alone.clear(BG);
      full.clear(BG);
      Renderer ra(alone.s.get(), &sprites, nullptr, nullptr, false);
      Renderer rf(full.s.get(), &sprites, nullptr, nullptr, false);
      ra.set_tick(frame * BOSS_FRAME_TICKS);
      rf.set_tick(frame * BOSS_FRAME_TICKS);
      ASSERT_TRUE(ra.sprite(ra.boss_frame_key(fx::boss_sprite_key(id)), b.x, b.y, SPRITE_W.boss));
      RendererTestAccess::draw_boss(rf, id, b);
      int art_top = -1;
      for (int y = 0; y < 680 && art_top < 0; ++y)
        if (alone.count(BG, 0, y, 960, y + 1) < 960) art_top = y;
      // The whole crown shows below the bar and its frame, and nothing of the art is covered.
      EXPECT_GT(art_top, bar_bottom) << "boss y " << top_y;
      int covered = 0;
      for (int y = 0; y < 680; ++y)
        for (int x = 0; x < 960; ++x)
          if (alone.at(x, y) != BG && full.at(x, y) != alone.at(x, y)) ++covered;
      EXPECT_EQ(covered, 0);
    }
  }
}
