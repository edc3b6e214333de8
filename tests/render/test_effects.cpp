/*
 * Drives a Renderer with game events and ticks and checks the short-lived effects that follow:
 * explosions, floating texts, rings, the vignette, the hit stop, the banner and the backdrop's
 * change of sector. Events enter through on_event(), some with its quiet flag set, update() ages
 * what they created, and effects() gives the lists to read. Some tests run several cases on one
 * renderer, calling reset() between them so that nothing carries over, and set_policy() turns
 * reduced effects on or off. Several lifetimes are checked both one tick before the end and at the
 * end.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/game.hpp"
#include "fx/effects.hpp"
#include "render/bg.hpp"
#include "render/renderer.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::render;
using json = nlohmann::json;
using E = core::EventType;

namespace {

// Without data the event carries NoData, which is how a test sends a player hit that has no place.
core::GameEvent event(E type, core::EventData data = core::NoData{}) { return {type, std::move(data)}; }

// Members are built in this order and destroyed in reverse, so the surface and the sprites, whose
// addresses the renderer is given, outlive it.
class EffectsTest : public ::testing::Test {
 protected:
  TempDir dir;  // no sprites: effects never need them
  platform::SurfacePtr s{SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888)};
  Sprites sprites{dir.path()};
  Renderer r{s.get(), &sprites, nullptr, nullptr, false};

  // Takes the place before the points, whereas EnemyKill wants the points first.
  void kill(double x, double y, long long pts, core::EnemyType type = core::EnemyType::swarmer) {
    r.on_event(event(E::enemy_kill, core::EnemyKill{type, pts, x, y, 1}));
  }
  // Passes no game, since effects age without one; tests of the banner and theme call update()
  // with a game themselves.
  void ticks(int n, UpdateOptions o = {}) {
    for (int i = 0; i < n; ++i) r.update(nullptr, o);
  }
};

}  // namespace

TEST_F(EffectsTest, KillsExplodeWithTheirOwnSpinAndFloatTheirPoints) {
  struct Case {
    double x, y, pts;
    double spin;
    std::size_t floats;
  };
  // The expected spins are exact numbers, so a random spin would fail, and one case has a negative
  // x. A kill worth 0 points explodes but floats no text.
  for (const Case& c : {Case{100.7, 200.2, 0, 6, 0}, Case{-10.5, 1, 150, -2, 1}, Case{6, 1, 50, 0, 1}}) {
    SCOPED_TRACE(c.x);
    r.reset();
    kill(c.x, c.y, c.pts);
    ASSERT_EQ(r.effects().explosions().size(), 1u);
    EXPECT_EQ(r.effects().explosions()[0].spin, c.spin);
    EXPECT_FALSE(r.effects().explosions()[0].big);
    EXPECT_EQ(r.effects().explosions()[0].tint, tint_for("swarmer"));
    ASSERT_EQ(r.effects().floats().size(), c.floats);
    if (c.floats) {
      EXPECT_EQ(r.effects().floats()[0].main, "+" + fx::num_str(c.pts));
      EXPECT_EQ(r.effects().floats()[0].x, c.x);
    }
  }
}

TEST_F(EffectsTest, EveryListKeepsOnlyItsNewestEntries) {
  // One more than the list holds: with x running from 0 to 28, the entry at 0 is dropped and the
  // one at 1 becomes the front.
  for (int i = 0; i < 29; ++i)
    r.on_event(event(E::hazard_break, core::HazardPlace{core::HazardKind::debris, double(i), 300}));
  ASSERT_EQ(r.effects().explosions().size(), 28u);
  EXPECT_EQ(r.effects().explosions().front().x, 1);  // the first one made room
  // The spots lie 120 apart across and 60 apart down, so no text lands on another. Nine go in,
  // eight stay, and the front is the second one, at 100 + 120 = 220.
  for (int i = 0; i < 9; ++i) r.add_float(100 + 120 * (i % 7), 300 + 60 * (i / 7), "+10", "#ffd600");
  ASSERT_EQ(r.effects().floats().size(), 8u);
  EXPECT_EQ(r.effects().floats().front().x, 220);
  for (int i = 0; i < 5; ++i) r.on_event(event(E::emp, core::EmpFired{1, double(i), 500}));
  ASSERT_EQ(r.effects().rings().size(), 4u);
  EXPECT_EQ(r.effects().rings().front().x, 1);
}

TEST_F(EffectsTest, ABossKillFreezesThePlayedGameOnly) {
  struct Case {
    bool reduced, quiet;
    int hit_stop;
  };
  // Only the full policy with a game that is not quiet gives the three frames of hit stop; either
  // flag alone brings it to 0.
  for (const Case& c : {Case{false, false, 3}, Case{false, true, 0}, Case{true, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.reduced) + std::to_string(c.quiet));
    r.reset();
    r.set_policy(c.reduced);
    r.on_event(event(E::boss_kill, core::BossKill{5, 5000, 480, 200, core::BossId::tlaloc, 1}), c.quiet);
    EXPECT_EQ(r.effects().hit_stop(), c.hit_stop);
    ASSERT_EQ(r.effects().explosions().size(), 5u);  // the same explosions and float either way
    ASSERT_EQ(r.effects().floats().size(), 1u);
    EXPECT_EQ(r.effects().floats()[0].main, "+5000");
    // The text starts 40 above the boss, at 200 - 40.
    EXPECT_EQ(r.effects().floats()[0].y, 160);
    ticks(5);
    EXPECT_EQ(r.effects().hit_stop(), c.hit_stop);  // the per-tick update never counts it down
    // Each call to consume_hit_stop() uses up one frame and returns true until none is left, so
    // the caller of the renderer, not update(), decides how long the freeze lasts.
    for (int i = 0; i < c.hit_stop; ++i) EXPECT_TRUE(r.consume_hit_stop());
    EXPECT_FALSE(r.consume_hit_stop());
  }
}

TEST_F(EffectsTest, BossKillExplosionsStartLateAndRunOut) {
  // Worth 0 points, so that no text floats and only the explosions are left to check.
  r.on_event(event(E::boss_kill, core::BossKill{5, 0, 480, 200, core::BossId::tlaloc, 1}));
  ASSERT_EQ(r.effects().explosions().size(), 5u);
  EXPECT_TRUE(r.effects().explosions()[0].big);
  std::vector<double> ages;
  for (std::size_t i = 1; i < 5; ++i) ages.push_back(r.effects().explosions()[i].age);
  // A negative age is a delay: each tick adds one, and the explosion starts on reaching 0. The
  // delays grow by 5, from 6 to 21.
  EXPECT_EQ(ages, (std::vector<double>{-6, -11, -16, -21}));
  EXPECT_EQ(r.effects().explosions()[1].tint, fx::PALETTE.gold_deep);
  EXPECT_EQ(r.effects().explosions()[2].tint, fx::PALETTE.jade_bright);
  EXPECT_TRUE(r.effects().floats().empty());
  // The big one lasts 30 ticks, as does the first delayed one (6 + 24); the
  // last starts after 21 ticks and runs 24 more.
  ticks(29);
  EXPECT_EQ(r.effects().explosions().size(), 5u);
  ticks(1);
  EXPECT_EQ(r.effects().explosions().size(), 3u);
  // The middle two end at 11 + 24 = 35 and 16 + 24 = 40, so at tick 44 only the last remains, and
  // it ends at 21 + 24 = 45.
  ticks(44 - 30);
  EXPECT_EQ(r.effects().explosions().size(), 1u);
  ticks(1);
  EXPECT_TRUE(r.effects().explosions().empty());
}

TEST_F(EffectsTest, HitsAndEmpsFollowThePolicy) {
  r.on_event(event(E::player_hit, core::PlayerHit{2, false, 400, 600}));
  EXPECT_EQ(r.effects().vignette(), 24);
  r.on_event(event(E::player_hit, core::PlayerHit{2, false, 400, 600}), true);  // the attract game hurts nobody
  r.reset();
  r.on_event(event(E::player_hit));  // no place: no explosion, still the vignette
  EXPECT_TRUE(r.effects().explosions().empty());
  EXPECT_EQ(r.effects().vignette(), 24);
  r.reset();
  r.set_policy(true);
  r.on_event(event(E::player_hit, core::PlayerHit{2, false, 400, 600}));
  // Reduced effects drop the vignette but keep the explosion.
  EXPECT_EQ(r.effects().vignette(), 0);
  EXPECT_EQ(r.effects().explosions().size(), 1u);
  r.on_event(event(E::emp, core::EmpFired{1, 400, 600}));
  EXPECT_EQ(r.effects().emp_outline(), 14);
  // The outline loses one per tick. It has to reach 0 here, or the last check could not tell that
  // an EMP under the full policy sets none.
  ticks(14);
  EXPECT_EQ(r.effects().emp_outline(), 0);
  r.set_policy(false);
  r.on_event(event(E::emp, core::EmpFired{1, 400, 600}));
  EXPECT_EQ(r.effects().emp_outline(), 0);
}

TEST_F(EffectsTest, AnEmpShowsTheTotalOfItsOwnKillsOnce) {
  // The kills are reported before the EMP that caused them, so their points are summed until the
  // emp event shows the total, 100 + 250, and clears it. Without the clearing, the next EMP would
  // show +390 instead of +40.
  for (long long pts : {100, 250})
    r.on_event(event(E::emp_kill, core::EmpKill{core::EnemyType::striker, pts, 300, 300}));
  EXPECT_EQ(r.effects().explosions().back().tint, fx::PALETTE.cyan);
  EXPECT_TRUE(r.effects().floats().empty());
  r.on_event(event(E::emp, core::EmpFired{1, 480, 600}));
  ASSERT_EQ(r.effects().floats().size(), 1u);
  EXPECT_EQ(r.effects().floats()[0].main, "+350");
  // The total appears 70 above the place where the EMP fired.
  EXPECT_EQ(r.effects().floats()[0].y, 530);
  r.on_event(event(E::emp_kill, core::EmpKill{core::EnemyType::swarmer, 40, 300, 300}));
  r.on_event(event(E::emp, core::EmpFired{1, 480, 600}));
  EXPECT_EQ(r.effects().floats().back().main, "+40");
  r.on_event(event(E::emp, core::EmpFired{1, 480, 600}));  // nothing killed: nothing shown
  EXPECT_EQ(r.effects().floats().size(), 2u);
}

TEST_F(EffectsTest, LifePickupsFloatWhatTheyGave) {
  // The flag decides the text: true floats the extra life, false floats 250 points instead. A
  // shield floats nothing, which is why three pickups leave two texts.
  r.on_event(event(E::powerup, core::PowerupTaken{core::PickupType::life, 200, 400, true}));
  r.on_event(event(E::powerup, core::PowerupTaken{core::PickupType::life, 600, 400, false}));
  r.on_event(event(E::powerup, core::PowerupTaken{core::PickupType::shield, 200, 400, false}));
  ASSERT_EQ(r.effects().floats().size(), 2u);
  EXPECT_EQ(r.effects().floats()[0].main, "+1 VIDA");
  EXPECT_EQ(r.effects().floats()[0].y, 376);
  EXPECT_EQ(r.effects().floats()[1].main, "+250");
  EXPECT_EQ(r.effects().floats()[1].color, fx::PALETTE.jade_bright);
}

TEST_F(EffectsTest, FloatsAtOneSpotStackUpwardsAndStayBelowTheHud) {
  // The x values differ by one pixel, near enough to count as the same spot. The update between
  // kills ages the earlier texts, so each new one is placed against texts that already have an
  // age.
  for (int i = 0; i < 3; ++i) {
    kill(400 + i, 300, 100);
    r.update(nullptr);
  }
  ASSERT_EQ(r.effects().floats().size(), 3u);
  const double fs = r.font(10);
  // Each one clears the one before it as that one stands now.
  for (std::size_t i = 1; i < 3; ++i) {
    const FloatingText &a = r.effects().floats()[i - 1], &b = r.effects().floats()[i];
    // A text rises 2 pixels every 4 ticks, so its drawn height is y less that rise. The new one
    // must be higher still by the font size plus 4.
    EXPECT_LE(b.y, a.y - std::floor(a.age / 4) * 2 - fs - 4) << i;
  }
  // A text asked for at 20 is moved down to 90, the highest place allowed.
  r.add_float(480, 20, "+10", "#ffd600");
  EXPECT_EQ(r.effects().floats().back().y, 90);
  // Far apart, nothing moves.
  r.reset();
  r.add_float(100, 300, "+10", "#ffd600");
  r.add_float(700, 300, "+10", "#ffd600");
  EXPECT_EQ(r.effects().floats()[1].y, 300);
}

TEST_F(EffectsTest, EffectsAgeAndDie) {
  r.on_event(event(E::emp, core::EmpFired{1, 400, 600}));
  r.add_float(300, 300, "+10", "#ffd600");
  r.on_event(event(E::player_hit, core::PlayerHit{2, false, 400, 600}));
  const long long t0 = r.tick();
  // Frozen updates hold the tick counter as well as the ages, so the lifetimes below count from
  // t0.
  ticks(10, {.frozen = true});  // paused: nothing at all moves
  EXPECT_EQ(r.tick(), t0);
  EXPECT_EQ(r.effects().rings()[0].age, 0);
  EXPECT_EQ(r.effects().floats()[0].age, 0);
  EXPECT_EQ(r.effects().vignette(), 24);
  ticks(24);
  EXPECT_EQ(r.tick(), t0 + 24);
  EXPECT_EQ(r.effects().vignette(), 0);
  EXPECT_EQ(r.effects().rings()[0].age, 24);
  ticks(6);
  EXPECT_TRUE(r.effects().rings().empty());  // at age 30
  // The float is at 24 + 6 + 9 = 39 ticks here, one short of its end.
  ticks(9);
  EXPECT_EQ(r.effects().floats().size(), 1u);
  ticks(1);
  EXPECT_TRUE(r.effects().floats().empty());  // at age 40
}

TEST_F(EffectsTest, TheBannerAndThemeFollowTheWave) {
  core::Game g;
  g.wave = 4;  // a game that starts in sector 2
  // The update that starts a banner does not advance it, so t is 0 after this call and 1 after the
  // next.
  r.update(&g, {.banner = true});
  EXPECT_EQ(r.theme().name, "TEAL");
  EXPECT_EQ(r.banners().wave(), 4);
  EXPECT_EQ(r.banners().t(), 0);  // a fresh banner is drawn from its first tick
  r.update(&g, {.banner = true});
  EXPECT_EQ(r.banners().t(), 1);
  g.wave = 5;
  // The theme is still set from the wave when no banner is asked for. Waves 4 and 5 share a
  // sector, and wave 7 is in the next.
  r.update(&g);  // no banners asked for: none starts
  EXPECT_EQ(r.banners().wave(), 4);
  EXPECT_EQ(r.theme().name, "TEAL");
  g.wave = 7;
  r.update(&g);
  EXPECT_EQ(r.theme().name, "MAGENTA");
}

TEST(EffectsBackdrop, ANewGameSetsItsSectorAtOnceAndLaterOnesDissolve) {
  TempDir dir;
  platform::SurfacePtr s{SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888)};
  Sprites sprites{dir.path()};
  Renderer r{s.get(), &sprites};
  // Stops the test here if there is no backdrop, because the checks below dereference bg().
  ASSERT_TRUE(r.bg());
  core::Game g;
  g.wave = 4;
  r.update(&g);
  EXPECT_EQ(r.bg()->sector(), "TEAL");
  EXPECT_FALSE(r.bg()->swapping());
  g.wave = 7;
  r.update(&g);
  EXPECT_EQ(r.bg()->sector(), "MAGENTA");
  EXPECT_TRUE(r.bg()->swapping());
  // After reset() the next update counts as the first again, so the sector is replaced at once
  // even though a dissolve was under way.
  r.reset();  // a new game: the first update cuts over
  g.wave = 1;
  r.update(&g);
  EXPECT_EQ(r.bg()->sector(), "JADE");
  EXPECT_FALSE(r.bg()->swapping());
  r.set_policy(true);  // reduced effects always cut
  g.wave = 4;
  r.update(&g);
  EXPECT_FALSE(r.bg()->swapping());
}
