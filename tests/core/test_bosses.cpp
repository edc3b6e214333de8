/*
 * Plays the boss fights against fixed expectations: phases, movement, volleys, summons, beams and
 * the kill. Games start on a boss's wave with a `Script` that counts random draws and, where
 * events matter, an `EventLog`. Most tests call `_update_boss` directly, so the boss's timer
 * advances while the ship, bullets and adds stay put; `step()` is used where collisions or the
 * wave's end matter. The volley checks pair a table of due attacks with the bullets of a single
 * tick, in firing order, which is why the bullet list is emptied before each update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/bosses.hpp"
#include "core/waves.hpp"
#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {

constexpr double SM = 0.97;  // NORMAL speed_mult

// The boss wave of each sector slot.
long long boss_wave(std::string_view id) {
  // The wave is three times the one-based slot, so the second boss, mictlantecuhtli, is met on
  // wave 6. An id that isn't in the list falls through to wave 3.
  for (std::size_t i = 0; i < BOSS_IDS.size(); ++i)
    if (BOSS_IDS[i] == id) return 3 * static_cast<long long>(i + 1);
  return 3;
}

// The game's random source and event callback hold pointers to `s` and `log`, so both must outlive
// the returned game. Any `start_wave` in `extra` is overwritten, while other options such as the
// difficulty pass through. The log is cleared after construction so that tests see only what
// happens from then on.
Game boss_game(std::string_view id, Script& s, EventLog* log = nullptr, json extra = json::object()) {
  extra["start_wave"] = boss_wave(id);
  Game g(desktop_options(extra), s.rng(), log ? log->callback() : OnEvent{});
  if (log) log->clear();
  return g;
}

// A still bullet, as if it had just arrived there.
PlayerBullet shot_at(double x, double y) {
  PlayerBullet b;
  b.x = x, b.y = y;
  b.color = parse_color("#ffffff");
  return b;
}

}  // namespace

// A phase changes strictly below two thirds and one third of full health. With 75 hp, 50 is
// exactly two thirds and still phase 1, while 49 is phase 2; 25 is still phase 2 and 24 is phase
// 3. Health below zero counts as phase 3.
TEST(BossState, PhaseThresholdsAndEvents) {
  struct Case {
    double hp, max_hp;
    int phase;
  } cases[] = {{75, 75, 1}, {50, 75, 1}, {49, 75, 2}, {25, 75, 2}, {24, 75, 3}, {0, 75, 3}, {-3, 75, 3}};
  for (const auto& c : cases) EXPECT_EQ(boss_phase_for(c.hp, c.max_hp), c.phase) << c.hp;

  Script s;
  EventLog log;
  Game g = boss_game("tlaloc", s, &log);
  ASSERT_EQ(g.boss->hp, 75);
  g.boss->hp = 50;
  _check_boss_state(g);
  EXPECT_TRUE(log.events.empty());
  g.boss->hp = 49;
  _check_boss_state(g);
  _check_boss_state(g);  // no change, no second event
  g.boss->hp = 24;
  _check_boss_state(g);
  ASSERT_EQ(log.of("bossPhase"),
            (std::vector<json>{{{"phase", 2}, {"id", "tlaloc"}}, {{"phase", 3}, {"id", "tlaloc"}}}));
  EXPECT_EQ(g.boss->phase, 3);
  EXPECT_EQ(s.used, 0u);

  // A heavy blow skips a phase; a bullet hit reports the hit before the phase.
  log.clear();
  // The new game shares the script and the log with `g`, which isn't touched again, so the events
  // that follow are all from `h`.
  Game h = boss_game("tlaloc", s, &log);
  // Health is set without a state check, so the boss is still in phase 1 when the shot takes it
  // from 25 to 24. One check then jumps straight to phase 3 with a single event.
  h.boss->hp = 25;
  h.bullets.push_back(shot_at(h.boss->x, h.boss->y));
  h.step();
  ASSERT_EQ(log.types(), (std::vector<std::string>{"bossHit", "bossPhase"}));
  EXPECT_EQ(log.events[1].second, (json{{"phase", 3}, {"id", "tlaloc"}}));
  EXPECT_EQ(h.boss->hp, 24);
}

// The margin is tested after the move, so the boss overshoots and only its `vx` flips. Tlaloc
// starts at 480 and gains 2.6 * 0.97 = 2.522 a tick: tick 122 reaches 787.684, and tick 123 lands
// on 790.206, past 960 - 170 = 790.
TEST(BossMovement, BouncesPastTheMarginsAndTurnsOnTheNextStep) {
  struct Case {
    std::string_view id;
    bool mobile;
    double vx, margin, W;
  } cases[] = {
      {"tlaloc", false, 2.6, 170, 960},       {"mictlantecuhtli", false, 1.8, 170, 960},
      {"tezcatlipoca", false, 2.6, 170, 960}, {"huitzilopochtli", false, 2.2, 170, 960},
      {"tlaloc", true, 2.6, 110, 540},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.mobile ? " mobile" : " desktop"));
    Script s;
    // Without the desktop options the game uses its 540 pixel wide mobile field, where the margin
    // is 110 instead of 170.
    json extra = c.mobile ? json{{"start_wave", boss_wave(c.id)}} : desktop_options({{"start_wave", boss_wave(c.id)}});
    Game g(extra, s.rng());
    Boss& bo = *g.boss;
    // `vx` holds the speed before scaling; the difficulty and phase factors are applied to each
    // move and never stored back.
    EXPECT_EQ(bo.vx, c.vx);
    // Rightwards until it passes the right margin.
    int ticks = 0;
    // The tick limit keeps a boss that never reaches the margin from hanging the test; the
    // assertion after the loop then fails instead.
    while (bo.x <= c.W - c.margin && ticks < 1000) {
      const double before = bo.x;
      _update_boss(g);
      ++ticks;
      if (bo.x <= c.W - c.margin) {
        EXPECT_EQ(bo.vx, c.vx);
        EXPECT_EQ(bo.dx_last, bo.x - before);
      }
    }
    ASSERT_GT(bo.x, c.W - c.margin);
    EXPECT_EQ(bo.vx, -c.vx);  // turned, but not pulled back
    const double out = bo.x;
    _update_boss(g);
    EXPECT_DOUBLE_EQ(bo.x, out - c.vx * SM);
    EXPECT_LT(bo.dx_last, 0);
    // Leftwards until it passes the left margin, then back.
    while (bo.x >= c.margin && ticks < 3000) {
      _update_boss(g);
      ++ticks;
    }
    ASSERT_LT(bo.x, c.margin);
    EXPECT_EQ(bo.vx, c.vx);
    EXPECT_EQ(s.used, 0u);
  }
}

TEST(BossMovement, PhaseSpeedsAndTheDeathBossBob) {
  // The phase factor multiplies the move: in phase 3 one tick adds 2.2 * 0.97 * 1.6 = 3.4144 to x.
  // This boss doesn't bob, so y stays at 154.
  const double ps[] = {1.0, 1.3, 1.6};
  for (int ph = 1; ph <= 3; ++ph) {
    Script s;
    Game g = boss_game("huitzilopochtli", s);
    g.boss->phase = ph;
    _update_boss(g);
    EXPECT_EQ(g.boss->x, 480 + 2.2 * SM * ps[ph - 1]) << ph;
    EXPECT_EQ(g.boss->dx_last, g.boss->x - 480);
    EXPECT_EQ(g.boss->y, 154);
  }

  Script s;
  Game g = boss_game("mictlantecuhtli", s);
  EXPECT_EQ(g.boss->y, 200);
  double lo = 1e9, hi = -1e9;
  // At 0.02 radians a tick a full bob takes about 314 ticks, so 400 are enough to reach both ends,
  // 200 - 14 and 200 + 14.
  for (int k = 1; k <= 400; ++k) {
    _update_boss(g);
    // The bob reads the timer as it was before this tick's count.
    EXPECT_DOUBLE_EQ(g.boss->y, 80 + 74 + 46 + 14 * std::sin((k - 1) * 0.02)) << k;
    lo = std::min(lo, g.boss->y);
    hi = std::max(hi, g.boss->y);
  }
  EXPECT_NEAR(lo, 186, 0.01);
  EXPECT_NEAR(hi, 214, 0.01);
}

// The reach is the field's half-width less the margin: 480 - 170 = 310 on the desktop and 270 -
// 110 = 160 on mobile. Height swings at twice the angle of x, 22 pixels either side of 180.
TEST(BossMovement, SerpentSweepsTheWidthOnASinePath) {
  struct Case {
    int ph;
    bool mobile;
    double mid, reach, base;  // field centre, sweep half-width, field_top + 74
  } cases[] = {{1, false, 480, 310, 154}, {3, false, 480, 310, 154}, {1, true, 270, 160, 154}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ph) + (c.mobile ? " mobile" : " desktop"));
    Script s;
    const json wave{{"start_wave", boss_wave("quetzalcoatl")}};
    Game g(c.mobile ? wave : desktop_options(wave), s.rng());
    Boss& bo = *g.boss;
    bo.phase = c.ph;
    const double step = 0.016 * SM * (c.ph == 1 ? 1.0 : 1.6);
    double ang = 0, lo = 1e9, hi = -1e9, prev = bo.x;
    // In phase 1 the angle grows by 0.016 * 0.97 = 0.01552 a tick, so a full sweep takes about 405
    // ticks and 420 cover both ends. The expected angle is summed tick by tick, as the boss's is,
    // so that rounding builds up alike.
    for (int k = 1; k <= 420; ++k) {
      _update_boss(g);
      ang += step;
      ASSERT_DOUBLE_EQ(bo.ang, ang);
      ASSERT_DOUBLE_EQ(bo.x, c.mid + c.reach * std::sin(ang));
      ASSERT_DOUBLE_EQ(bo.y, c.base + 26 + 22 * std::sin(2 * ang));
      EXPECT_EQ(bo.dx_last, bo.x - prev);
      prev = bo.x;
      lo = std::min(lo, bo.x);
      hi = std::max(hi, bo.x);
    }
    EXPECT_EQ(bo.vx, 2.6);  // the serpent ignores vx
    EXPECT_NEAR(lo, c.mid - c.reach, 0.1);
    EXPECT_NEAR(hi, c.mid + c.reach, 0.1);
    EXPECT_EQ(s.used, 0u);
  }
}

TEST(BossMirror, DecoyMirrorsFiresAndSwapsInPhaseThree) {
  for (int ph = 1; ph <= 3; ++ph) {
    SCOPED_TRACE(ph);
    Script s;
    EventLog log;
    Game g = boss_game("tezcatlipoca", s, &log);
    Boss& bo = *g.boss;
    bo.phase = ph;
    std::vector<long long> swaps;
    for (long long t = 1; t <= 720; ++t) {
      const double x_before = bo.x, vx_before = bo.vx;
      // Bullets and events are emptied before the update, so what is found afterwards belongs to
      // this tick alone.
      g.enemy_bullets.clear();
      log.clear();
      _update_boss(g);
      ASSERT_TRUE(bo.decoy);
      ASSERT_EQ(bo.decoy->x, 960 - bo.x);
      ASSERT_EQ(bo.decoy->y, bo.y);
      const auto swap = log.of("bossSwap");
      if (!swap.empty()) {
        swaps.push_back(t);
        ASSERT_EQ(swap.size(), 1u);
        EXPECT_EQ(swap[0], (json{{"x", bo.x}, {"y", bo.y}, {"id", "tezcatlipoca"}}));
        // Took the decoy's place and heads the other way.
        EXPECT_DOUBLE_EQ(bo.x, 960 - (x_before + bo.dx_last));
        // A bounce at a margin happens before the swap, so the expected speed is first turned for
        // the bounce and then negated for the swap. `dx_last` still holds the ordinary move, not
        // the jump across the field, which lets the place before the swap be worked out.
        const double moved_vx = (x_before + bo.dx_last < 170 || x_before + bo.dx_last > 790) ? -vx_before : vx_before;
        EXPECT_EQ(bo.vx, -moved_vx);
      }
      if (t % 90 == 45) {
        // The decoy's three come last (an aimed burst may share the tick).
        const std::size_t n = g.enemy_bullets.size();
        // Phase 1 aims every 55 ticks, and 495 is both 9 * 55 and 5 * 90 + 45, the only such
        // meeting within 720 ticks. In phases 2 and 3 the aimed bursts come every 46 and 38 ticks,
        // always on even ticks, while the decoy fires on odd ones.
        ASSERT_EQ(n, t == 495 && ph == 1 ? 6u : 3u) << t;
        for (int k = -1; k <= 1; ++k) {
          // For k = -1 the cast wraps round and the unsigned sum wraps back, giving index n - 3; k
          // = 1 gives the last bullet.
          const EnemyBullet& b = g.enemy_bullets[n - 2 + static_cast<std::size_t>(k)];
          EXPECT_EQ(b.x, bo.decoy->x + 16 * k);
          EXPECT_EQ(b.y, bo.decoy->y + 34);
          EXPECT_EQ(b.vx, 0.8 * k);
          EXPECT_EQ(b.vy, 4.8 * SM);
        }
      }
    }
    EXPECT_EQ(swaps, ph == 3 ? (std::vector<long long>{180, 360, 540, 720}) : std::vector<long long>{});
  }
}

TEST(BossRain, CurtainsAlternateBetweenTwoOffsets) {
  Script s;
  Game g = boss_game("tlaloc", s);
  std::vector<std::vector<double>> curtains;
  for (long long t = 1; t <= 480; ++t) {
    g.enemy_bullets.clear();
    _update_boss(g);
    if (t % 120 != 0) continue;
    std::vector<double> xs;
    // A fan leaves 34 pixels below the boss, at y 188, so height 100 singles out the curtain.
    for (const EnemyBullet& b : g.enemy_bullets)
      if (b.y == 100) {
        EXPECT_EQ(b.vx, 0);
        EXPECT_EQ(b.vy, 3.6 * SM);
        xs.push_back(b.x);
      }
    curtains.push_back(xs);
  }
  // Four columns share the 804 pixels between 78 and 882, so they stand 201 apart. The odd
  // curtains are shifted by half a column, 100.5, which puts their drops in the gaps of the even
  // ones.
  const std::vector<double> odd{178.5, 379.5, 580.5, 781.5}, even{78, 279, 480, 681};
  EXPECT_EQ(curtains, (std::vector<std::vector<double>>{odd, even, odd, even}));

  Script hs;
  Game hard = boss_game("tlaloc", hs, nullptr, {{"difficulty", "HARDCORE"}});
  for (int t = 1; t <= 120; ++t) {
    hard.enemy_bullets.clear();
    _update_boss(hard);
  }
  // Tick 120 isn't a multiple of the fan's 46, so the curtain is alone in the list and its size
  // can be checked directly.
  ASSERT_EQ(hard.enemy_bullets.size(), 6u);  // six columns, 134 apart, shifted by 67
  EXPECT_EQ(hard.enemy_bullets[0].x, 78 + 67);
  EXPECT_EQ(hard.enemy_bullets[5].x, 78 + 5 * 134 + 67);
  EXPECT_EQ(hard.enemy_bullets[0].vy, 3.6 * 1.28);
}

namespace {

enum class Kind { fan, aimed, ring, curtain, decoy };

// A volley is due when `t % every == at`, with t the boss's timer after the tick's count. `n` is
// the number of bullets, and `spd` is their speed before the difficulty's factor.
struct Volley {
  Kind kind;
  long long every, at;
  int n;
  double spd;
  double a = 0, b = 0;  // fan: gap, side step; aimed: angle step; ring: turn per timer tick
};

// Rain, death, mirror, sun; per phase, in firing order.
std::vector<Volley> volleys(int set, int ph, int cols) {
  const Volley rain_fan{Kind::fan, 46, 0, 5, 5.2, 18, 1.35}, rain_aim{Kind::aimed, 70, 0, 3, 4.4, 0.18};
  const Volley decoy{Kind::decoy, 90, 45, 3, 4.8}, mirror_fan{Kind::fan, 90, 0, 5, 5.0, 18, 1.2};
  // The table depends on `cols`, which differs between difficulties (4 on NORMAL, 6 on HARDCORE).
  // Making it static would freeze the column count of the first call. Within a phase the order
  // matters, because bullets are matched by position in the list.
  const std::vector<Volley> table[4][3] = {
      {{rain_fan, {Kind::curtain, 120, 0, cols, 3.6}},
       {rain_fan, rain_aim, {Kind::curtain, 100, 0, cols, 3.6}},
       {{Kind::fan, 40, 0, 5, 5.2, 18, 1.35},
        rain_aim,
        {Kind::ring, 90, 0, 12, 3.2, 0.01},
        {Kind::curtain, 90, 0, cols, 3.6}}},
      {{{Kind::aimed, 80, 0, 3, 3.8, 0.2}, {Kind::fan, 90, 0, 3, 3.6, 26, 0.9}},
       {{Kind::aimed, 70, 0, 5, 3.8, 0.2}, {Kind::fan, 90, 0, 5, 3.6, 26, 0.9}},
       {{Kind::aimed, 55, 0, 5, 3.8, 0.2}, {Kind::fan, 70, 0, 5, 3.6, 26, 0.9}, {Kind::ring, 150, 0, 10, 2.6, 0.01}}},
      {{{Kind::aimed, 55, 0, 3, 4.6, 0.16}, decoy},
       {{Kind::aimed, 46, 0, 3, 4.6, 0.16}, mirror_fan, decoy},
       {{Kind::aimed, 38, 0, 3, 4.6, 0.16}, mirror_fan, decoy}},
      {{{Kind::ring, 100, 0, 10, 3.0, 0.013}},
       {{Kind::ring, 85, 0, 12, 3.0, 0.013}},
       {{Kind::ring, 65, 0, 14, 3.0, 0.013}, {Kind::fan, 40, 0, 5, 5.2, 18, 1.35}}},
  };
  return table[set][ph - 1];
}

// Checks one tick's bullets against the volleys due at timer t.
void expect_volleys(const Game& g, int set, int ph, long long t, bool swapped) {
  // Walks the due volleys and the bullet list side by side, with `i` at the first bullet not yet
  // matched. For example, on t 180 in the mirror boss's phase 3 the fan goes first and the swap
  // follows, so the fan is measured from 960 - x.
  const Boss& bo = *g.boss;
  // A swap comes after the volleys: they left from where the decoy is now.
  const double bx = swapped ? 960 - bo.x : bo.x, by = bo.y;
  const double sm = g.diff().speed_mult;
  std::size_t i = 0;
  for (const Volley& v : volleys(set, ph, g.content().drop_cols)) {
    // The serpent borrows the mirror set but has no decoy, so the decoy's volley must not be
    // expected from it.
    if (t % v.every != v.at || (v.kind == Kind::decoy && !bo.decoy)) continue;
    ASSERT_LE(i + static_cast<std::size_t>(v.n), g.enemy_bullets.size()) << "t " << t;
    const double spd = v.spd * sm;
    for (int k = 0; k < v.n; ++k) {
      const EnemyBullet& b = g.enemy_bullets[i + static_cast<std::size_t>(k)];
      // Offsets are centred on the middle bullet: five bullets give -2, -1, 0, 1, 2, and three
      // give -1, 0, 1.
      const double off = k - (v.n - 1) / 2.0;
      SCOPED_TRACE("t " + std::to_string(t) + " k " + std::to_string(k));
      switch (v.kind) {
        case Kind::fan:
          EXPECT_NEAR(b.x, bx + off * v.a, 1e-9);
          EXPECT_EQ(b.y, by + 34);
          EXPECT_DOUBLE_EQ(b.vx, off * v.b);
          EXPECT_EQ(b.vy, spd);
          break;
        case Kind::aimed: {
          // The aim is taken from the boss's own position, although the bullets start 30 pixels
          // lower; the outer bullets turn `v.a` radians to either side per step.
          const double a = std::atan2(g.player.y - by, g.player.x - bx) + off * v.a;
          EXPECT_NEAR(b.x, bx, 1e-9);
          EXPECT_EQ(b.y, by + 30);
          EXPECT_NEAR(b.vx, std::cos(a) * spd, 1e-9);
          EXPECT_NEAR(b.vy, std::sin(a) * spd, 1e-9);
          break;
        }
        case Kind::ring: {
          // The bullets split a full circle evenly, and the timer turns the whole ring so that
          // successive rings don't follow the same paths. A ring of 12 at 0.01 a tick has turned
          // 0.9 radians by t 90.
          const double a = static_cast<double>(k) / v.n * 2 * M_PI + static_cast<double>(t) * v.a;
          EXPECT_NEAR(b.x, bx, 1e-9);
          EXPECT_EQ(b.y, by);
          EXPECT_NEAR(b.vx, std::cos(a) * spd, 1e-9);
          EXPECT_NEAR(b.vy, std::sin(a) * spd, 1e-9);
          break;
        }
        // Only height and speed are compared here; the columns' x positions are covered by the
        // rain test.
        case Kind::curtain:
          EXPECT_EQ(b.y, 100);
          EXPECT_EQ(b.vx, 0);
          EXPECT_EQ(b.vy, spd);
          break;
        case Kind::decoy:
          EXPECT_EQ(b.x, bo.decoy->x + 16 * off);
          EXPECT_EQ(b.y, bo.decoy->y + 34);
          EXPECT_EQ(b.vy, spd);
          break;
      }
    }
    i += static_cast<std::size_t>(v.n);
  }
  // Every bullet of the tick must have been claimed by a volley, so an extra or mistimed attack
  // fails here even if the due ones are right.
  EXPECT_EQ(i, g.enemy_bullets.size()) << "stray bullets at t " << t;
}

// Runs a boss in a fixed phase; `set_for` names the attack set of each tick.
template <class SetFor>
void run_schedule(std::string_view id, int ph, json extra, SetFor set_for) {
  SCOPED_TRACE(std::string(id) + " phase " + std::to_string(ph));
  Script s;
  EventLog log;
  Game g = boss_game(id, s, &log, extra);
  g.boss->phase = ph;
  // Only the boss is updated, so the phase set by hand holds throughout and bullets are still
  // where they were fired when they are checked. 1800 ticks also take the serpent through four
  // whole sets and back to its first.
  for (long long t = 1; t <= 1800; ++t) {
    g.enemy_bullets.clear();
    log.clear();
    _update_boss(g);
    ASSERT_EQ(g.boss->shoot_timer, t);
    expect_volleys(g, set_for(t), ph, t, !log.of("bossSwap").empty());
    ASSERT_EQ(log.of("enemyShot").size(), g.enemy_bullets.size());
    // A failed assertion inside `expect_volleys` returns from that helper only. Stopping here
    // keeps one wrong volley from being reported again on later ticks.
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(s.used, 0u);
}

}  // namespace

TEST(BossAttacks, EachSetFiresItsVolleysOnTimeInEveryPhase) {
  struct Case {
    std::string_view id;
    int set;
  } cases[] = {{"tlaloc", 0}, {"mictlantecuhtli", 1}, {"tezcatlipoca", 2}, {"huitzilopochtli", 3}};
  for (const auto& c : cases)
    for (int ph = 1; ph <= 3; ++ph) run_schedule(c.id, ph, json::object(), [&](long long) { return c.set; });
  // Other difficulties scale the speeds and the rain's columns.
  for (const char* d : {"CASUAL", "HARDCORE"})
    run_schedule("tlaloc", 3, {{"difficulty", d}}, [](long long) { return 0; });
}

TEST(BossAttacks, SerpentCyclesTheFourSetsAPhaseApart) {
  // Phase 1: rain for t 1..359, death from 360, mirror from 720, sun from 1080,
  // rain again from 1440; each later phase starts one set further along.
  for (int ph = 1; ph <= 3; ++ph)
    run_schedule("quetzalcoatl", ph, json::object(),
                 [ph](long long t) { return static_cast<int>((t / 360 + ph - 1) % 4); });

  // Its death set never summons, and its mirror set has no decoy to swap.
  Script s;
  EventLog log;
  Game g = boss_game("quetzalcoatl", s, &log);
  // In phase 3 the serpent is in its mirror set up to t 359 and in its death set from 1080 to
  // 1439. A swap at 180 and a summon at 1200 would therefore both come due if the borrowed sets
  // brought them along.
  g.boss->phase = 3;
  for (int t = 1; t <= 1800; ++t) _update_boss(g);
  EXPECT_TRUE(g.enemies.empty());
  EXPECT_TRUE(log.of("bossSummon").empty());
  EXPECT_TRUE(log.of("bossSwap").empty());
}

TEST(BossSummon, PairsOfSkullsSlideIntoSlotsUpToTheCap) {
  for (int ph = 1; ph <= 3; ++ph) {
    SCOPED_TRACE(ph);
    Script s;
    EventLog log;
    Game g = boss_game("mictlantecuhtli", s, &log);
    g.boss->phase = ph;
    std::vector<long long> at;
    for (long long t = 1; t <= 1080; ++t) {
      // The log isn't cleared in this loop, so a summon shows up as a growing event count.
      const std::size_t before = log.of("bossSummon").size();
      _update_boss(g);
      if (log.of("bossSummon").size() > before) at.push_back(t);
      if (t == 300 && ph == 3) {
        ASSERT_EQ(g.enemies.size(), 2u);
        const Boss& bo = *g.boss;
        // The slots lie 90 pixels to either side of the boss, held between 98 and 862. The skulls
        // start at their slot's x but just below the boss, and `returning` has them travel to
        // `base_y` 280.
        const double slot_x[] = {clamp(bo.x - 90, 98, 862), clamp(bo.x + 90, 98, 862)};
        for (std::size_t k = 0; k < 2; ++k) {
          const Enemy& e = g.enemies[k];
          EXPECT_EQ(e.type, EnemyType::calavera);
          EXPECT_EQ(e.uid, static_cast<long long>(k + 1));
          EXPECT_TRUE(e.add);
          EXPECT_TRUE(e.returning);
          EXPECT_FALSE(e.diving);
          EXPECT_EQ(e.base_x, slot_x[k]);
          EXPECT_EQ(e.x, slot_x[k]);
          EXPECT_EQ(e.base_y, 280);
          EXPECT_EQ(e.y, bo.y + 40);
          EXPECT_EQ(e.phase, k == 0 ? 0 : 1.3);
          EXPECT_EQ(e.hp, enemy_stats(EnemyType::calavera, 6).hp);
        }
        EXPECT_EQ(log.of("bossSummon")[0], (json{{"id", "mictlantecuhtli"}, {"count", 2}}));
      }
    }
    // Phase 2 every 360, phase 3 every 300; the third pair is refused at 4 adds.
    const std::vector<long long> want[] = {{}, {360, 720}, {300, 600}};
    EXPECT_EQ(at, want[ph - 1]);
    EXPECT_EQ(s.used, 0u);
  }

  // The cap counts adds only: three adds and a plain skull still let a pair in.
  Script s;
  EventLog log;
  Game g = boss_game("mictlantecuhtli", s, &log);
  g.boss->x = 120;  // near the left pillar: the left slot is held inside the field
  // The cap is tested before a pair is added, not against the total afterwards: three adds are
  // below 4, so two more come in and make five. The next call finds five and adds none.
  for (int k = 0; k < 3; ++k) _add_enemy(g, _make_enemy(EnemyType::calavera, 300, 280, 6, {{"add", true}}));
  _add_enemy(g, _make_enemy(EnemyType::calavera, 400, 280, 6));
  _summon_adds(g, *g.boss);
  ASSERT_EQ(g.enemies.size(), 6u);
  EXPECT_EQ(g.enemies[4].x, 98);
  EXPECT_EQ(g.enemies[5].x, 210);
  EXPECT_EQ(g.enemies[5].uid, 6);
  _summon_adds(g, *g.boss);
  EXPECT_EQ(g.enemies.size(), 6u);
  EXPECT_EQ(log.of("bossSummon").size(), 1u);
}

// The count starts before the game is built, so starting on a boss wave must not draw either.
// Bullets are cleared so that the list doesn't fill up over 1500 ticks.
TEST(BossAttacks, NoBossDrawsARandomNumber) {
  for (std::string_view id : BOSS_IDS)
    for (int ph = 1; ph <= 3; ++ph) {
      Script s;
      Game g = boss_game(id, s);
      g.boss->phase = ph;
      for (int t = 0; t < 1500; ++t) {
        _update_boss(g);
        g.enemy_bullets.clear();
      }
      EXPECT_EQ(s.used, 0u) << id << " phase " << ph;
    }
}

TEST(BossKill, AwardsClearsTheFieldAndEndsTheWave) {
  Script s;
  EventLog log;
  Game g = boss_game("tlaloc", s, &log, {{"difficulty", "HARDCORE"}});
  g.combo = 5;  // x1.5, not raised or refreshed by the kill
  g.combo_timer = 100;
  g.max_boss_sector = 0;
  g.boss->hp = 1;
  g.bullets.push_back(shot_at(480, 154));
  _add_enemy(g, _make_enemy(EnemyType::calavera, 300, 280, 3, {{"add", true}}));
  g.enemy_bullets.push_back({100, 300, 0, 0, false});
  // The score and kill count are compared with their values before the step. The skull cleared
  // away with the boss must add neither points nor a kill.
  const long long score = g.score, kills = g.kills;
  g.step();

  // The boss moves before bullets are tested against it, so the kill is reported one step on, at
  // 480 + 3.328.
  const double x = 480 + 2.6 * 1.28;
  const auto types = log.types();
  ASSERT_GE(types.size(), 3u);  // the upgrade state follows
  EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 3),
            (std::vector<std::string>{"bossHit", "bossKill", "waveClear"}));
  EXPECT_EQ(log.events[1].second,
            (json{{"wave", 3}, {"pts", 2250}, {"x", x}, {"y", 154}, {"id", "tlaloc"}, {"sector", 1}}));
  EXPECT_EQ(log.events[2].second, (json{{"wave", 3}, {"boss", true}}));
  // The plain NORMAL kill further down pays 1000. Here the combo gives 1.5 times that and HARDCORE
  // another 1.5, which makes 2250; the hit itself pays nothing.
  EXPECT_EQ(g.score, score + 2250);
  EXPECT_EQ(g.kills, kills + 1);
  EXPECT_EQ(g.combo, 5);
  EXPECT_EQ(g.combo_timer, 99);
  EXPECT_FALSE(g.boss);
  EXPECT_TRUE(g.enemies.empty());
  EXPECT_TRUE(g.enemy_bullets.empty());
  EXPECT_EQ(g.bosses_killed, 1);
  EXPECT_EQ(g.max_boss_sector, 1);
  EXPECT_FALSE(g.boss_down);  // cleared by the wave's end
  EXPECT_EQ(g.state, GameState::upgrade);
  std::size_t gold = 0;
  for (const Particle& p : g.particles) gold += p.color == parse_color("#ffd600");
  EXPECT_EQ(gold, 35u);

  // A kill outside a bullet (the EMP's path) leaves boss_down for the next tick
  // and never lowers the best sector.
  Script s2;
  Game e = boss_game("tlaloc", s2);
  e.max_boss_sector = 7;
  e.boss->hp = -2;
  _add_enemy(e, _make_enemy(EnemyType::swarmer, 300, 280, 3));
  e.enemy_bullets.push_back({100, 300, 0, 0, false});
  // The state check alone performs the kill. The wave isn't closed until a step runs, so
  // `boss_down` stays set and carries the news to it.
  _check_boss_state(e);
  EXPECT_FALSE(e.boss);
  EXPECT_TRUE(e.enemies.empty());
  EXPECT_TRUE(e.enemy_bullets.empty());
  EXPECT_TRUE(e.boss_down);
  EXPECT_EQ(e.max_boss_sector, 7);
  EXPECT_EQ(e.score, 1000);
  _check_boss_state(e);  // no boss: nothing
  EXPECT_EQ(e.bosses_killed, 1);
}

TEST(BossKill, SkullHalvesFromEarlierInTheTickOutliveTheBoss) {
  Script s;
  EventLog log;
  Game g = boss_game("mictlantecuhtli", s, &log);
  g.boss->hp = 1;
  // The skull needs 1 hp so that a single shot splits it, and its shot must come first in the list
  // so that the split precedes the boss's fall.
  _add_enemy(g, _make_enemy(EnemyType::calavera, 300, 320, 6, {{"add", true}, {"hp", 1}}));
  g.bullets.push_back(shot_at(300, 320));              // kills the skull first
  g.bullets.push_back(shot_at(g.boss->x, g.boss->y));  // then the boss
  g.step();
  ASSERT_EQ(log.of("calaveraSplit").size(), 1u);
  ASSERT_EQ(log.of("bossKill").size(), 1u);
  // The wave can't end while the two halves live, even though the boss is gone.
  EXPECT_TRUE(log.of("waveClear").empty());
  ASSERT_EQ(g.enemies.size(), 2u);
  EXPECT_EQ(g.enemies[0].type, EnemyType::swarmer);
  EXPECT_EQ(g.enemies[1].type, EnemyType::swarmer);
  EXPECT_TRUE(g.boss_down);
  EXPECT_EQ(g.state, GameState::play);

  g.enemies.clear();  // the halves gone: the boss wave ends
  // With the field empty, this step ends the wave. It still reports a boss wave, although the boss
  // fell a step earlier.
  g.step();
  EXPECT_EQ(log.of("waveClear"), (std::vector<json>{{{"wave", 6}, {"boss", true}}}));
  EXPECT_EQ(g.state, GameState::upgrade);
}

TEST(BossBeams, LightningAndFlaresAtThePlayersLane) {
  struct Case {
    std::string_view id;
    int ph;
    long long t;
    double px;
    std::vector<double> xs;
  } cases[] = {
      {"tlaloc", 3, 180, 300, {300}},
      {"tlaloc", 2, 180, 300, {}},
      {"huitzilopochtli", 2, 260, 200, {200}},  // no twin before phase 3
      {"huitzilopochtli", 3, 200, 200, {200, 760}},
      {"huitzilopochtli", 3, 200, 480, {480}},  // |960 - 960| is not above 140
      {"huitzilopochtli", 3, 200, 400, {400, 560}},
      {"huitzilopochtli", 3, 200, 410, {410}},  // 140 apart is still too close
      {"huitzilopochtli", 1, 260, 200, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " phase " + std::to_string(c.ph) + " px " + std::to_string(c.px));
    Script s;
    EventLog log;
    Game g = boss_game(c.id, s, &log);
    g.boss->phase = c.ph;
    g.player.x = c.px;
    // Stops one tick short to show that no warning comes early; the single update after it must
    // raise the beams.
    for (long long t = 1; t < c.t; ++t) _update_boss(g);
    EXPECT_TRUE(log.of("hazardWarn").empty());
    _update_boss(g);
    const bool flare = c.id == "huitzilopochtli";
    std::vector<json> want;
    for (double x : c.xs)
      want.push_back({{"kind", "beam"},
                      {"x", x},
                      {"w", flare ? 56 : 34},
                      {"ticks", flare ? 60 : 45},
                      {"style", flare ? "flare" : "lightning"}});
    EXPECT_EQ(log.of("hazardWarn"), want);
    ASSERT_EQ(g.hazards.size(), c.xs.size());
    for (const Hazard& h : g.hazards) EXPECT_EQ(h.life, flare ? 30 : 14);
  }

  // Three beams up already: only the first of the pair fits under the cap of 4.
  Script s;
  Game g = boss_game("huitzilopochtli", s);
  g.boss->phase = 3;
  g.player.x = 200;
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(_spawn_beam(g, 600, 56, 60, 30, HazardStyle::flare));
  for (int t = 1; t <= 200; ++t) _update_boss(g);
  ASSERT_EQ(g.hazards.size(), 4u);
  // The ship's own lane is placed before its mirror at 760, so that is the one kept when there is
  // room for one beam.
  EXPECT_EQ(g.hazards[3].x, 200);
}
