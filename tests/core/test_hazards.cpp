/*
 * Checks the field hazards (falling debris, burning beams and wind) for when they appear, how they
 * move, what they hit and when they vanish. Most tests set sector_tick and the cooldowns by hand
 * and run a single _update_hazards, so one timer expires at a known moment; the others step whole
 * games to check timing and the order against enemy hits. Scripted draws fix positions and gaps,
 * and the count of draws used is checked as well, since an extra draw would shift every later
 * random result. Start waves choose the sector, three waves each: 4 is sector 2, 7 is sector 3, 10
 * is sector 4 and 13 is sector 5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game_fixture.hpp"

using namespace vextaris::core;
using namespace testing_core;

namespace {

// The next draws the game will get, after whatever creation used up.
void next_draws(Script& s, std::vector<double> d) {
  // Reading goes on at index used, so the script is cut or padded to that length first. Values
  // placed anywhere else would be skipped or come too late.
  s.draws.resize(s.used, 0.5);
  s.draws.insert(s.draws.end(), d.begin(), d.end());
}

// Two hit points match what the game itself spawns; tests that want it to break on the first
// bullet pass 1.
Hazard debris_at(double x, double y, int hp = 2) {
  Hazard h;
  h.kind = HazardKind::debris;
  h.style = HazardStyle::debris;
  h.x = x;
  h.y = y;
  h.w = 30;
  h.h = 30;
  h.hp = hp;
  return h;  // dx and vy 0: it stays where it is put
}

// The beam is still in its warning phase, so it takes up a place in the hazard limits without
// harming the player. Tests that need it burning set warn to 0.
Hazard warning_beam(double x) {
  Hazard h;
  h.kind = HazardKind::beam;
  h.style = HazardStyle::flare;
  h.x = x;
  h.w = 56;
  h.warn = 50;
  h.life = 30;
  return h;
}

// No velocity is set, so the bullet stays on its spot even when a whole step runs.
PlayerBullet still_bullet(double x, double y) {
  PlayerBullet b;
  b.x = x;
  b.y = y;
  b.color = parse_color("#ffffff");
  return b;
}

// Each comparison adds 0 or 1 to the count.
std::size_t count_kind(const Game& g, HazardKind kind) {
  std::size_t n = 0;
  for (const Hazard& h : g.hazards) n += h.kind == kind;
  return n;
}

// Keeps the player out of every harm but the one a test looks at.
void shelter(Game& g) { g.player.invuln_ticks = 100000; }

}  // namespace

TEST(HazardTimeline, FirstWindDebrisAndFlareOnTheDesktopField) {
  // The sector tick at which `seen` first holds, stepping a fresh game.
  auto first_tick = [](long long start_wave, auto seen) -> std::optional<long long> {
    EventLog log;
    Game g(desktop_options({{"start_wave", start_wave}}), create_rng(11), log.callback());
    shelter(g);
    while (g.sector_tick < 400) {
      // Cleared before each step, so the predicate sees the events of that tick alone and not
      // those from creation or earlier ticks.
      log.clear();
      g.step();
      if (seen(g, log)) return g.sector_tick;
    }
    // 400 ticks go past every first appearance expected below, so an empty result means that this
    // kind did not show up in the sector.
    return std::nullopt;
  };
  auto warned = [](const char* kind) {
    return [kind](const Game&, const EventLog& log) {
      for (const json& e : log.of("hazardWarn"))
        if (e["kind"] == kind) return true;
      return false;
    };
  };
  // The warning leads the wind by 45 ticks: 240 - 45 = 195.
  EXPECT_EQ(first_tick(7, warned("wind")), 195);
  EXPECT_EQ(first_tick(7, [](const Game& g, const EventLog&) { return g.wind != 0; }), 240);
  // The debris cooldown starts at 60 and first counts down on tick 240, so it reaches zero on tick
  // 299. The flare cooldown of 90 reaches zero on 329 in the same way.
  EXPECT_EQ(first_tick(4, [](const Game& g, const EventLog&) { return count_kind(g, HazardKind::debris) > 0; }), 299);
  EXPECT_EQ(first_tick(10, warned("beam")), 329);
  // Nothing of the other kinds in a debris sector.
  EXPECT_EQ(first_tick(4, warned("wind")), std::nullopt);
  EXPECT_EQ(first_tick(4, warned("beam")), std::nullopt);
}

// The expected gaps fit 150 plus the whole part of 120 x d3, divided by a factor and cut again.
// The factor is 1.35 on HARDCORE and 0.7 on CASUAL, times 0.6 in the later sectors tested here.
// For CASUAL with 0.9999 that is 150 + 119 = 269, and 269 / 0.7 gives 384.
TEST(HazardDebris, SpawnRecordAndGapsByDifficultyAndSector) {
  struct Case {
    long long start_wave;
    const char* difficulty;
    double d3;
    int want_cool;
  } cases[] = {
      {4, "NORMAL", 0.0, 150},      {4, "NORMAL", 0.9999, 269},  {4, "HARDCORE", 0.0, 111},
      {4, "HARDCORE", 0.9999, 199}, {4, "CASUAL", 0.0, 214},     {4, "CASUAL", 0.9999, 384},
      {13, "NORMAL", 0.0, 250},     {13, "NORMAL", 0.9999, 448}, {16, "HARDCORE", 0.0, 185},
  };
  for (const Case& c : cases) {
    Script s;
    Game g(desktop_options({{"start_wave", c.start_wave}, {"difficulty", c.difficulty}}), s.rng());
    // Well past the 240 ticks of grace, so the cooldown counts; with 1 left it runs out in the
    // single update below.
    g.sector_tick = 1000;
    g.debris_cool = 1;
    g.beam_cool = 1000;  // keep flares out of the draws from sector 5 on
    // The draws are taken in the order position, sideways drift, next gap. Swapping them would
    // change both the spawn and the cooldown checked below.
    next_draws(s, {0.25, 0.75, c.d3});
    const std::size_t before = s.used;
    _update_hazards(g);
    EXPECT_EQ(s.used - before, 3u) << c.start_wave << c.difficulty;
    EXPECT_EQ(g.debris_cool, c.want_cool) << c.start_wave << " " << c.difficulty << " " << c.d3;
    ASSERT_EQ(g.hazards.size(), 1u);
    const Hazard& h = g.hazards[0];
    const double speed = g.diff().speed_mult;
    EXPECT_EQ(h.kind, HazardKind::debris);
    EXPECT_EQ(h.style, HazardStyle::debris);
    EXPECT_EQ(h.hp, 2);
    EXPECT_EQ(h.w, 30);
    EXPECT_EQ(h.h, 30);
    EXPECT_DOUBLE_EQ(h.dx, 0.4);
    EXPECT_DOUBLE_EQ(h.vy, 2.2 * speed);
    // Spawned at 62 + 0.25 * 836 = 271, y 108, and already moved once.
    EXPECT_DOUBLE_EQ(h.x, 271 + 0.4);
    EXPECT_DOUBLE_EQ(h.y, 108 + 2.2 * speed);
  }
}

// A blocked spawn is not dropped or tried again each tick: its cooldown is set to 30. No draw may
// be used meanwhile, or the random sequence would depend on how full the field is.
TEST(HazardDebris, FullListOrLiveBeamWaitsThirtyTicksWithoutDraws) {
  Script s;
  Game g(desktop_options({{"start_wave", 13}}), s.rng());
  g.sector_tick = 1000;
  // Five pieces are the limit for debris, and one beam on the field is enough to hold back the
  // next ambient flare, even during its warning.
  for (int i = 0; i < 5; ++i) g.hazards.push_back(debris_at(200 + 100 * i, 200));
  g.hazards.push_back(warning_beam(600));
  g.debris_cool = 1;
  g.beam_cool = 1;
  next_draws(s, {});
  const std::size_t before = s.used;
  _update_hazards(g);
  EXPECT_EQ(s.used, before);
  EXPECT_EQ(g.debris_cool, 30);
  EXPECT_EQ(g.beam_cool, 30);
  EXPECT_EQ(count_kind(g, HazardKind::debris), 5u);
  EXPECT_EQ(count_kind(g, HazardKind::beam), 1u);

  // Ten hazards block debris even with fewer than five of them.
  Script s2;
  Game full(desktop_options({{"start_wave", 4}}), s2.rng());
  full.sector_tick = 1000;
  for (int i = 0; i < 4; ++i) full.hazards.push_back(debris_at(200 + 100 * i, 200));
  // Pushed in directly, which skips the limit of four beams in _spawn_beam. Four debris and six
  // beams make up the total of ten.
  for (int i = 0; i < 6; ++i) full.hazards.push_back(warning_beam(100 + 100 * i));
  full.debris_cool = 1;
  next_draws(s2, {});
  const std::size_t before2 = s2.used;
  _update_hazards(full);
  EXPECT_EQ(s2.used, before2);
  EXPECT_EQ(full.debris_cool, 30);
}

TEST(HazardDebris, NothingAmbientBeforeTheGraceOrDuringTheBoss) {
  Game early(desktop_options({{"start_wave", 13}}), create_rng(3));
  // One tick short of the grace period, so both cooldowns must keep their starting values.
  early.sector_tick = 239;
  _update_hazards(early);
  EXPECT_EQ(early.debris_cool, 60);  // counts down only once ambient
  EXPECT_EQ(early.beam_cool, 90);

  // Wave 15 is the boss wave of sector 5. The cooldowns are frozen there, not merely kept from
  // spawning, so a value of 1 stays 1.
  Game boss(desktop_options({{"start_wave", 15}}), create_rng(3));
  ASSERT_TRUE(boss.boss);
  boss.sector_tick = 1000;
  boss.debris_cool = 1;
  boss.beam_cool = 1;
  _update_hazards(boss);
  EXPECT_TRUE(boss.hazards.empty());
  EXPECT_EQ(boss.debris_cool, 1);
  EXPECT_EQ(boss.wind, 0);
  EXPECT_EQ(boss.wind_warn, 0);
}

TEST(HazardDebris, BulletsChipAndBreakIt) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 4}}), create_rng(5), log.callback());
  g.hazards = {debris_at(300, 200)};
  // Two in range break it; the third is left alone; one just out of range.
  g.bullets = {still_bullet(300, 222.9), still_bullet(300, 223), still_bullet(310, 200), still_bullet(300, 190)};
  const std::size_t particles = g.particles.size();
  _update_hazards(g);
  EXPECT_TRUE(g.bullets[0].dead);
  EXPECT_FALSE(g.bullets[1].dead);
  EXPECT_TRUE(g.bullets[2].dead);
  EXPECT_FALSE(g.bullets[3].dead);
  EXPECT_TRUE(g.hazards.empty());
  EXPECT_EQ(g.particles.size(), particles + 8);
  EXPECT_EQ(g.particles.back().color, parse_color("#9e8f7a"));
  ASSERT_EQ(log.of("hazardBreak").size(), 1u);
  EXPECT_EQ(log.of("hazardBreak")[0], (json{{"kind", "debris"}, {"x", 300}, {"y", 200}}));

  // One hit leaves it falling with one hit to go, silently.
  log.clear();
  g.hazards = {debris_at(300, 200)};
  g.bullets = {still_bullet(300, 200)};
  _update_hazards(g);
  ASSERT_EQ(g.hazards.size(), 1u);
  EXPECT_EQ(g.hazards[0].hp, 1);
  EXPECT_TRUE(log.of("hazardBreak").empty());
}

TEST(HazardDebris, ABulletSpentOnDebrisCannotHitAnEnemyThatTick) {
  // Two identical games; the first finds where an enemy stands after the tick.
  auto make = [](EventLog& log) { return Game(desktop_options({{"start_wave", 4}}), create_rng(21), log.callback()); };
  EventLog probe_log, control_log, log;
  Game probe = make(probe_log);
  probe.step();
  const Enemy target = probe.enemies[0];

  Game control = make(control_log);
  control.bullets = {still_bullet(target.x, target.y)};
  control.step();
  // Without debris the bullet does reach the enemy, as a hit or a kill. If it missed here, the
  // silence checked further down would prove nothing.
  ASSERT_EQ(control_log.of("enemyHit").size() + control_log.of("enemyKill").size(), 1u);

  Game g = make(log);
  g.bullets = {still_bullet(target.x, target.y)};
  g.hazards = {debris_at(target.x, target.y, 1)};
  // Debris is resolved before bullets meet enemies within a step, so the bullet is already spent
  // when the enemy's turn comes.
  g.step();
  EXPECT_EQ(log.of("hazardBreak").size(), 1u);
  EXPECT_TRUE(log.of("enemyHit").empty());
  EXPECT_TRUE(log.of("enemyKill").empty());
  EXPECT_TRUE(g.bullets.empty());
  EXPECT_EQ(g.enemies[0].hp, target.hp);
}

TEST(HazardDebris, PlayerContactHitsOrPassesThroughWhileInvulnerable) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 4}}), create_rng(5), log.callback());
  log.clear();
  const double px = g.player.x, py = g.player.y;
  // A new game begins with the player invulnerable, and the first part relies on that.
  ASSERT_GT(g.player.invuln_ticks, 0);
  Hazard falling = debris_at(px, py);
  falling.vy = 2;
  g.hazards = {falling};
  _update_hazards(g);
  ASSERT_EQ(g.hazards.size(), 1u);
  EXPECT_EQ(g.hazards[0].hp, 2);
  // The debris keeps falling by its vy of 2 and loses no hit point, so it passes through instead
  // of being used up.
  EXPECT_EQ(g.hazards[0].y, py + 2);
  EXPECT_TRUE(log.events.empty());

  // 22 + 15 - 4 = 33 pixels reach.
  g.player.invuln_ticks = 0;
  // Exactly at the reach there is no contact; the case at 32.9 shows the other side of the limit.
  g.hazards = {debris_at(px, py - 33)};
  _update_hazards(g);
  EXPECT_EQ(g.hazards.size(), 1u);
  EXPECT_EQ(g.player.lives, 3);

  g.hazards = {debris_at(px, py - 32.9)};
  _update_hazards(g);
  EXPECT_TRUE(g.hazards.empty());
  EXPECT_EQ(g.player.lives, 2);
  ASSERT_GE(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].first, "hazardHit");
  // The event carries the player's position and not that of the debris, which was 32.9 pixels
  // higher. It is sent before playerHit.
  EXPECT_EQ(log.events[0].second, (json{{"kind", "debris"}, {"x", px}, {"y", py}}));
  EXPECT_EQ(log.events[1].first, "playerHit");
  // Debris used up by the player disappears without hazardBreak, which bullets cause when they
  // destroy it.
  EXPECT_TRUE(log.of("hazardBreak").empty());
}

// Debris stays while y is below 700 and x lies between -30 and 990, with the limits themselves
// already outside. It does not move here, so the placed position is the one tested.
TEST(HazardDebris, LeavesTheFieldByTheKeepRules) {
  Game g(desktop_options({{"start_wave", 4}}), create_rng(5));
  shelter(g);
  struct Case {
    double x, y;
    bool kept;
  } cases[] = {{300, 699, true},  {300, 700, false}, {-29, 300, true},
               {-30, 300, false}, {989, 300, true},  {990, 300, false}};
  for (const Case& c : cases) {
    g.hazards = {debris_at(c.x, c.y)};
    _update_hazards(g);
    EXPECT_EQ(g.hazards.size(), c.kept ? 1u : 0u) << c.x << "," << c.y;
  }
}

TEST(HazardBeam, SpawnCapsClampAndWarning) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 10}}), create_rng(5), log.callback());
  // The asked x of 0 is moved to 78, and 5000 further down becomes 882. Both limits are the same
  // distance from the middle of the field at 480.
  EXPECT_TRUE(_spawn_beam(g, 0, 34, 40, 20, HazardStyle::lightning));
  ASSERT_EQ(g.hazards.size(), 1u);
  const Hazard& b = g.hazards[0];
  EXPECT_EQ(b.kind, HazardKind::beam);
  EXPECT_EQ(b.style, HazardStyle::lightning);
  EXPECT_EQ(b.x, 78);
  EXPECT_EQ(b.y, 380);
  EXPECT_EQ(b.w, 34);
  EXPECT_EQ(b.h, 600);
  EXPECT_EQ(b.warn, 40);
  EXPECT_EQ(b.life, 20);
  EXPECT_EQ(b.hp, 0);
  EXPECT_EQ(log.of("hazardWarn").back(),
            (json{{"kind", "beam"}, {"x", 78}, {"w", 34}, {"ticks", 40}, {"style", "lightning"}}));
  EXPECT_TRUE(_spawn_beam(g, 5000, 56, 60, 30, HazardStyle::flare));
  EXPECT_EQ(g.hazards.back().x, 882);
  EXPECT_TRUE(_spawn_beam(g, 400, 56, 60, 30, HazardStyle::flare));
  EXPECT_TRUE(_spawn_beam(g, 500, 56, 60, 30, HazardStyle::flare));
  log.clear();
  // A refused beam returns false and leaves neither a hazard nor a warning event, so callers can
  // tell from the result that nothing was placed.
  EXPECT_FALSE(_spawn_beam(g, 600, 56, 60, 30, HazardStyle::flare));  // four beams
  EXPECT_EQ(g.hazards.size(), 4u);
  EXPECT_TRUE(log.events.empty());

  Game full(desktop_options({{"start_wave", 10}}), create_rng(5));
  for (int i = 0; i < 10; ++i) full.hazards.push_back(debris_at(100 + 50 * i, 200));
  EXPECT_FALSE(_spawn_beam(full, 480, 56, 60, 30, HazardStyle::flare));  // ten hazards
  // Nine hazards leave one free place, so the same call now succeeds.
  full.hazards.pop_back();
  EXPECT_TRUE(_spawn_beam(full, 480, 56, 60, 30, HazardStyle::flare));
}

TEST(HazardBeam, AFlareFromTickTBurnsFromTPlus60ToTPlus89) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 10}}), create_rng(8), log.callback());
  shelter(g);
  std::optional<long long> spawned;
  while (!spawned && g.sector_tick < 400) {
    g.step();
    // The tick is read right after the step that gave the warning, and it serves as T for the
    // burning times below.
    if (!log.of("hazardWarn").empty()) spawned = g.tick;
    log.clear();
  }
  ASSERT_TRUE(spawned);
  ASSERT_EQ(g.hazards.size(), 1u);
  // The full 60 ticks of warning lose one in the spawning tick. It reaches 0 at T+59, so the first
  // burning tick is T+60, and a life of 30 ends at T+89.
  EXPECT_EQ(g.hazards[0].warn, 59);  // counted down in its own tick
  const double lane = g.hazards[0].x;
  std::vector<long long> burning;
  // 100 ticks cover the whole flare but stop well before the next one, whose cooldown is at least
  // 260.
  for (int i = 0; i < 100; ++i) {
    // Stand in the lane, open to harm, with lives to spare.
    g.player.x = lane;
    // A hit would otherwise leave the player invulnerable and hide the following burning ticks, so
    // this is reset before each step.
    g.player.invuln_ticks = 0;
    g.player.lives = 3;
    g.step();
    for (const json& e : log.of("hazardHit")) {
      EXPECT_EQ(e["kind"], "beam");
      burning.push_back(g.tick);
    }
    log.clear();
  }
  ASSERT_EQ(burning.size(), 30u);
  EXPECT_EQ(burning.front(), *spawned + 60);
  EXPECT_EQ(burning.back(), *spawned + 89);
  EXPECT_EQ(count_kind(g, HazardKind::beam), 0u);
}

// 28 + 0.7 x 22 = 43.4, so an offset of 43 is hit and 44 is not. The last case stands in the
// middle of the lane and is spared by invulnerability alone.
TEST(HazardBeam, LaneWidthAndInvulnerability) {
  EventLog log;
  Game g(desktop_options({{"start_wave", 10}}), create_rng(5), log.callback());
  // Half width 28 plus 0.7 of the hit radius 22: 43.4 either side.
  struct Case {
    double offset;
    int invuln;
    bool hit;
  } cases[] = {{43, 0, true}, {-43, 0, true}, {44, 0, false}, {0, 5, false}};
  for (const Case& c : cases) {
    log.clear();
    Hazard beam = warning_beam(g.player.x + c.offset);
    beam.warn = 0;
    beam.life = 2;
    g.hazards = {beam};
    g.player.invuln_ticks = c.invuln;
    g.player.lives = 3;
    _update_hazards(g);
    EXPECT_EQ(log.of("hazardHit").size(), c.hit ? 1u : 0u) << c.offset;
    ASSERT_EQ(g.hazards.size(), 1u);
    // The beam burns down by one tick whether or not it hit, and a hit does not use it up.
    EXPECT_EQ(g.hazards[0].life, 1);
  }
}

// The first draw shifts the flare from the player's x: 0.5 aims straight at it, and 0.75 adds 60,
// so 600 becomes 660. From sector 5 on a twin appears at 960 - x, here 300, unless the two lanes
// are too close: 410 and 550 are 140 apart and get no twin, while 409 and 551 do.
TEST(HazardBeam, AmbientFlareAndItsTwin) {
  struct Case {
    long long start_wave;
    double player_x, d1;
    std::vector<double> xs;
  } cases[] = {
      {13, 480, 0.5, {480}},      {13, 100, 0.5, {100, 860}}, {13, 84, 0.0, {78, 882}},    {13, 410, 0.5, {410}},
      {13, 409, 0.5, {409, 551}}, {10, 100, 0.5, {100}},      {16, 600, 0.75, {660, 300}},
  };
  for (const Case& c : cases) {
    Script s;
    Game g(desktop_options({{"start_wave", c.start_wave}}), s.rng());
    g.sector_tick = 1000;
    g.debris_cool = 1000;
    g.player.x = c.player_x;
    g.beam_cool = 1;
    // The second draw goes to the next gap, and 0.0 keeps that at its shortest, so the cooldown
    // check does not depend on d1. The twin takes no draw of its own.
    next_draws(s, {c.d1, 0.0});
    const std::size_t before = s.used;
    _update_hazards(g);
    EXPECT_EQ(s.used - before, 2u);
    ASSERT_EQ(g.hazards.size(), c.xs.size()) << c.start_wave << " " << c.player_x;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_EQ(g.hazards[i].x, c.xs[i]);
      EXPECT_EQ(g.hazards[i].style, HazardStyle::flare);
      EXPECT_EQ(g.hazards[i].warn, 59);
    }
    // 260 / level: 260 in sector 4, 260 / 0.6 from sector 5 on.
    EXPECT_EQ(g.beam_cool, c.start_wave == 10 ? 260 : 433);
  }
}

// One cycle lasts 180 ticks: 45 of warning and 135 of wind, so 195 to 239 warns, 240 to 374 blows
// and 375 warns again the other way. Odd sectors begin with direction 1 and even ones with -1. The
// drift is 1.5 times the difficulty factor, times 0.6 from sector 5 on, so HARDCORE in sector 3
// gets 1.5 x 1.35 = 2.025.
TEST(HazardWind, CycleAndDirectionBySector) {
  struct Case {
    long long start_wave;
    const char* difficulty;
    int first_dir;
    double drift;
  } cases[] = {
      {7, "NORMAL", 1, 1.5},  {7, "CASUAL", 1, 1.05},  {7, "HARDCORE", 1, 2.025},
      {13, "NORMAL", 1, 0.9}, {16, "NORMAL", -1, 0.9}, {19, "NORMAL", 1, 0.9},
  };
  for (const Case& c : cases) {
    EventLog log;
    Game g(desktop_options({{"start_wave", c.start_wave}, {"difficulty", c.difficulty}}), create_rng(2),
           log.callback());
    shelter(g);
    // Keeps debris and flares away in the later sectors, where a flare would add its own
    // hazardWarn and spoil the counts.
    g.debris_cool = g.beam_cool = 100000;
    // Jumps straight to a sector tick and runs one update. This works because the wind and its
    // warning follow from the tick itself, not from counting the updates in between.
    auto at = [&](long long t) {
      log.clear();
      g.sector_tick = t;
      _update_hazards(g);
    };
    at(194);
    EXPECT_EQ(g.wind_warn, 0);
    at(195);
    ASSERT_EQ(log.of("hazardWarn").size(), 1u);
    EXPECT_EQ(log.of("hazardWarn")[0], (json{{"kind", "wind"}, {"dir", c.first_dir}, {"ticks", 45}}));
    EXPECT_EQ(g.wind_warn, 45);
    EXPECT_EQ(g.wind, 0);
    at(239);
    EXPECT_EQ(g.wind_warn, 1);
    // The warning event belongs to the first tick of the warning; later ticks just lower
    // wind_warn.
    EXPECT_TRUE(log.events.empty());
    at(240);
    EXPECT_EQ(g.wind_warn, 0);
    EXPECT_DOUBLE_EQ(g.wind, c.first_dir * c.drift) << c.start_wave << c.difficulty;
    at(374);
    EXPECT_DOUBLE_EQ(g.wind, c.first_dir * c.drift);
    at(375);  // the next cycle turns round
    EXPECT_EQ(g.wind_dir, -c.first_dir);
    EXPECT_EQ(g.wind, 0);
    EXPECT_EQ(g.wind_warn, 45);
    ASSERT_EQ(log.of("hazardWarn").size(), 1u);
    EXPECT_EQ(log.of("hazardWarn")[0]["dir"], -c.first_dir);
    at(420);
    EXPECT_DOUBLE_EQ(g.wind, -c.first_dir * c.drift);
  }

  for (long long calm : {4, 10}) {  // debris and flare sectors have no wind
    Game g(desktop_options({{"start_wave", calm}}), create_rng(2));
    // In a wind sector tick 300 lies in the middle of the first blowing phase, so a zero here
    // comes from the sector and not from the timing.
    g.sector_tick = 300;
    _update_hazards(g);
    EXPECT_EQ(g.wind, 0);
    EXPECT_EQ(g.wind_warn, 0);
  }
}
