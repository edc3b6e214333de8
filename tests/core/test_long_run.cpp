#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {

// Everything that must hold after any tick of any game.
void check_invariants(const Game& g, long long tick) {
  SCOPED_TRACE("tick " + std::to_string(tick) + " wave " + std::to_string(g.wave));
  ASSERT_LE(g.enemy_bullets.size(), 140u);
  ASSERT_LE(g.particles.size(), 300u);
  ASSERT_LE(g.hazards.size(), 10u);
  std::size_t debris = 0, beams = 0;
  for (const auto& h : g.hazards) {
    debris += h.kind == HazardKind::debris;
    beams += h.kind == HazardKind::beam;
    ASSERT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
  }
  ASSERT_LE(debris, 5u);
  ASSERT_LE(beams, 4u);
  ASSERT_GE(g.player.lives, 0);
  ASSERT_LE(g.player.lives, g.diff().max_lives);
  ASSERT_TRUE(std::isfinite(g.player.x) && std::isfinite(g.player.y));
  ASSERT_GE(g.score, 0);
  for (const auto& e : g.enemies) ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y)) << e.type;
  for (const auto& b : g.enemy_bullets) ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
  for (const auto& b : g.bullets) ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
  if (g.boss) {
    ASSERT_TRUE(std::isfinite(g.boss->x) && std::isfinite(g.boss->y));
  }
  ASSERT_EQ(g.over, g.state == GameState::over);
}

}  // namespace

// Scripted play (fire held, weaving, an EMP now and then) through several
// sectors on every difficulty: the caps hold and nothing turns NaN.
TEST(LongRun, InvariantsHoldThroughSeveralSectors) {
  for (const char* difficulty : {"CASUAL", "NORMAL", "HARDCORE"}) {
    for (int start : {1, 4, 7, 10, 13, 16}) {
      Game g(desktop_options({{"difficulty", difficulty}, {"start_wave", start}}), create_rng(start * 31));
      for (long long t = 0; t < 6000 && !g.over; ++t) {
        Input in;
        in.fire = true;
        in.dx = std::sin(static_cast<double>(t) * 0.05) > 0 ? 6.5 : -6.5;
        in.dy = (t / 120) % 2 ? 2 : -2;
        if (g.state == GameState::upgrade) in.pick = static_cast<double>(t % 3);
        if (t % 700 == 350) g.emp();
        g.step(in);
        check_invariants(g, t);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}
