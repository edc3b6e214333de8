/*
 * Pins the wave rules against literal tables: how a wave number leads to a sector, a pattern, a
 * boss and hazard levels, and which enemies a formation holds, where they stand and how far they
 * sweep. The formation tests pass a wave number and a Bounds to build_formation and compare the
 * returned enemies by type, by index or by amplitude. No state passes between tests, since
 * desktop() builds a new field on each call.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/waves.hpp"

using namespace vextaris::core;

namespace {

// Expected positions below rest on these numbers: with W = 960, six columns 74 apart start at (960
// - 5 * 74) / 2 = 295.
Bounds desktop() {
  Bounds b;
  b.W = 960;
  b.H = 680;
  b.is_mobile = false;
  b.pillar = 38;
  b.field_top = 80;
  return b;
}

// Only types that occur get a key, so comparing whole maps also fails on a type that should not be
// there.
std::map<std::string, int> counts(const std::vector<Enemy>& es) {
  std::map<std::string, int> m;
  for (const auto& e : es) ++m[std::string(name(e.type))];
  return m;
}

}  // namespace

TEST(Waves, NumbersToSectorsPatternsAndBosses) {
  // Three waves make a sector, so wave 4 gives (4 - 1) / 3 + 1 = 2; numbers below 1 count as
  // sector 1.
  EXPECT_EQ(sector_for(0), 1);
  EXPECT_EQ(sector_for(-5), 1);
  EXPECT_EQ(sector_for(3), 1);
  EXPECT_EQ(sector_for(4), 2);
  // A sector's third wave has no pattern. The list below skips 3, 6 and 9, so the cycle of four
  // advances on the other waves only.
  EXPECT_FALSE(pattern_for(3));
  const Pattern patterns[] = {Pattern::grid, Pattern::vee, Pattern::sweep, Pattern::diamond,
                              Pattern::grid, Pattern::vee, Pattern::sweep, Pattern::diamond};
  const long long waves[] = {1, 2, 4, 5, 7, 8, 10, 11};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pattern_for(waves[i]).value(), patterns[i]) << waves[i];
  // From sector 2 on, the slots cycle through 2 to 5: sector 6 gives 2 + (6 - 2) % 4 = 2.
  const int slots[] = {1, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2};
  for (int s = 0; s <= 10; ++s) EXPECT_EQ(sector_slot(s), slots[s]) << s;
  EXPECT_EQ(boss_id_for(6), BossId::mictlantecuhtli);
  EXPECT_EQ(boss_id_for(9), BossId::quetzalcoatl);

  const SectorInfo six = sector_info(6);
  EXPECT_EQ(six.slot, 2);
  EXPECT_EQ(six.boss_id, BossId::mictlantecuhtli);
  EXPECT_EQ(six.theme, "TEAL");
  EXPECT_FALSE(six.new_enemy);
  const HazardLevels h = hazard_levels(6);
  EXPECT_EQ(h.debris, 0.6);
  EXPECT_EQ(h.wind, 0.6);
  EXPECT_EQ(h.beam, 0.6);
  EXPECT_EQ(sector_info(5).theme, "JADE");
  EXPECT_FALSE(sector_info(5).new_enemy);
  EXPECT_EQ(sector_info(2).new_enemy.value(), EnemyType::calavera);
  EXPECT_EQ(enemy_types_for(2).size(), 5u);
  EXPECT_EQ(hazard_levels(3).wind, 1);
}

TEST(Waves, FormationsByTypeOnTheDesktopField) {
  using M = std::map<std::string, int>;
  struct Case {
    long long wave;
    std::size_t total;
    M types;
  } cases[] = {
      {1, 12, {{"commander", 6}, {"striker", 6}}},
      {2, 10, {{"commander", 2}, {"striker", 3}, {"swarmer", 3}, {"jaguar", 2}}},
      {4, 18, {{"commander", 6}, {"striker", 5}, {"swarmer", 5}, {"jaguar", 2}}},
      {5, 13, {{"commander", 2}, {"striker", 2}, {"swarmer", 5}, {"jaguar", 2}, {"calavera", 2}}},
      {7, 36, {{"commander", 9}, {"striker", 7}, {"swarmer", 16}, {"jaguar", 2}, {"calavera", 2}}},
      {8, 27, {{"commander", 3}, {"striker", 5}, {"swarmer", 12}, {"jaguar", 2}, {"calavera", 2}, {"espejo", 3}}},
      {11,
       25,
       {{"commander", 2}, {"striker", 4}, {"swarmer", 8}, {"jaguar", 3}, {"calavera", 3}, {"espejo", 3}, {"solar", 2}}},
      {19,
       36,
       {{"commander", 9}, {"striker", 6}, {"swarmer", 8}, {"jaguar", 4}, {"calavera", 4}, {"espejo", 4}, {"solar", 1}}},
  };
  for (const auto& c : cases) {
    const auto f = build_formation(c.wave, desktop());
    EXPECT_EQ(f.size(), c.total) << "wave " << c.wave;
    EXPECT_EQ(counts(f), c.types) << "wave " << c.wave;
  }
  // The first wave of a sector never holds its new type.
  EXPECT_EQ(counts(build_formation(4, desktop())).count("calavera"), 0u);
  // Wave 7 opens sector 3 and wave 10 opens sector 4; the table above has espejo at wave 8 and
  // solar at wave 11.
  EXPECT_EQ(counts(build_formation(7, desktop())).count("espejo"), 0u);
  EXPECT_EQ(counts(build_formation(10, desktop())).count("solar"), 0u);
}

TEST(Waves, SlotPositionsPhasesAndMirrorOffsets) {
  const auto w1 = build_formation(1, desktop());
  const double xs[] = {295, 369, 443, 517, 591, 665};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(w1[i].x, xs[i % 6]);
    EXPECT_EQ(w1[i].base_x, xs[i % 6]);
    // Rows are six wide and 54 apart, so index 6 starts the second one.
    EXPECT_EQ(w1[i].y, i < 6 ? 115 : 169);
    EXPECT_DOUBLE_EQ(w1[i].phase, i * 0.4);
    EXPECT_EQ(w1[i].mode, MoveMode::sway);
  }
  const auto w2 = build_formation(2, desktop());
  // Index 2 is the middle of a row of five, at 960 / 2 = 480, and index 3 is one column on, at
  // 554. The second row adds 46 to y: 183 + 46 = 229.
  EXPECT_EQ(w2[3].type, EnemyType::jaguar);
  EXPECT_EQ(w2[3].x, 554);
  EXPECT_EQ(w2[3].y, 149);
  EXPECT_EQ(w2[8].type, EnemyType::jaguar);
  EXPECT_EQ(w2[8].y, 195);
  EXPECT_EQ(w2[2].type, EnemyType::commander);
  EXPECT_EQ(w2[2].x, 480);
  EXPECT_EQ(w2[2].y, 183);
  EXPECT_EQ(w2[7].y, 229);

  const auto w8 = build_formation(8, desktop());
  // These are indexes into the returned order, so reordering the slots breaks the checks.
  const std::size_t mirrors[] = {3, 14, 23};
  const double offs[] = {-70, 0, 70};
  const int cools[] = {111, 158, 131};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w8[mirrors[i]].type, EnemyType::espejo);
    EXPECT_EQ(w8[mirrors[i]].off, offs[i]);
    EXPECT_EQ(w8[mirrors[i]].cool, cools[i]);
  }
  // A replaced slot keeps the old enemy's sweep settings.
  const auto w4 = build_formation(4, desktop());
  for (const auto& e : w4) {
    EXPECT_EQ(e.mode, MoveMode::sweep);
    // 295 - 38 - 30 = 227 leaves more room than needed, so the cap of 70 applies.
    EXPECT_EQ(e.amp, 70);
  }
}

TEST(Waves, SweepAmplitudeShrinksOnNarrowFieldsButNeverGoesNegative) {
  Bounds narrow = desktop();
  narrow.W = 500;
  // Here start is 65, and 65 - 68 = -3 is raised to 0.
  for (const auto& e : build_formation(4, narrow)) EXPECT_EQ(e.amp, 0);
  narrow.W = 700;  // start = (700 - 5 * 74) / 2 = 165: 165 - 38 - 30 = 97 -> 70 still
  EXPECT_EQ(build_formation(4, narrow)[0].amp, 70);
  narrow.W = 600;  // start 115: 115 - 68 = 47
  EXPECT_EQ(build_formation(4, narrow)[0].amp, 47);
}
