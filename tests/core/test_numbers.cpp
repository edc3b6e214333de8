/*
 * Pins down the number handling that the rest of the core builds on: lenient conversion of JSON
 * values, rounding, field lookup with fallbacks, the rule tables and the seeded generator. Most
 * tests are tables of input and exact result. The same conversion idea returns in the field
 * helpers and in the seeds, where text such as "42" counts as the number. Unusable input ends as
 * NaN, 0 or a named default depending on the helper, and the tests keep those cases apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/numbers.hpp"
#include "core/rules.hpp"

using namespace vextaris::core;

namespace {
const double INF = std::numeric_limits<double>::infinity();
// NaN is not equal to itself, so two NaNs have to be matched explicitly before the plain
// comparison.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
}  // namespace

// The whole text must form one number once the space around it is gone, so "12abc" and "1e" give
// NaN, while blank text gives 0. A sign is accepted on decimals and on Infinity but not before 0x.
// Too large a value becomes infinite instead of failing: 300 hex digits f lie far beyond the
// largest double.
TEST(Numbers, LenientConversionOfOutsideValues) {
  struct Case {
    json v;
    double want;
  } cases[] = {
      {" 12 ", 12},
      {"1.", 1},
      {".5", 0.5},
      {".", NAN},
      {"0x1A", 26},
      {"0X1a", 26},
      {"-0x1A", NAN},
      {"0b101", 5},
      {"0b102", NAN},
      {"0o17", 15},
      {"0o8", NAN},
      {"0x", NAN},
      {"1_000", NAN},
      {"infinity", NAN},
      {"Infinity", INF},
      {"+Infinity", INF},
      {"-Infinity", -INF},
      {"1e999", INF},
      {"-1e999", -INF},
      {"", 0},
      {"   ", 0},
      {"\t-3.5e2\n", -350},
      {"1e", NAN},
      {"e5", NAN},
      {"+.5", 0.5},
      {"12abc", NAN},
      {"NaN", NAN},
      {"\xC2\xA0"
       "7\xC2\xA0",
       7},  // no-break spaces
      {json::array(), NAN},
      {json::object(), NAN},
      {true, 1},
      {false, 0},
      {nullptr, 0},
      {3, 3},
      {2.75, 2.75},
      {std::string("0x") + std::string(300, 'f'), INF},
      // 2^53 + 1 rounds to even, as any correct parser does.
      {"0x20000000000001", 9007199254740992.0},
      {"0x20000000000003", 9007199254740996.0},
  };
  for (const auto& c : cases) EXPECT_TRUE(same(to_number(c.v), c.want)) << c.v.dump() << " gave " << to_number(c.v);
  // NaN is what becomes 0 here; a readable negative number passes through unchanged.
  EXPECT_EQ(or0("abc"), 0);
  EXPECT_EQ(or0("-3"), -3);
}

// Ties go up, towards positive infinity: 2.5 gives 3 but -2.5 gives -2. The nextafter case is the
// largest double below 0.5; adding 0.5 to it rounds to exactly 1, so a plain floor(x + 0.5) would
// wrongly give 1.
TEST(Numbers, HalfUpRounding) {
  struct Case {
    double x, want;
  } cases[] = {{0.5, 1},   {-0.5, -0}, {1.49, 1}, {2.5, 3}, {-2.5, -2}, {std::nextafter(0.5, 0.0), 0},
               {-1.5, -1}, {7, 7}};
  // This comparison treats -0 and 0 as equal, so the sign of a zero result is not checked.
  for (const auto& c : cases) EXPECT_EQ(js_round(c.x), c.want) << c.x;
  EXPECT_EQ(_floor(-2.5), -3);
  EXPECT_TRUE(std::isnan(_floor(NAN)));
  EXPECT_EQ(_floor(INF), INF);
  // The built-in operators round towards zero and would give -1 and 0 here. The floored pair still
  // fits together: 3 * -1 + 2 = -1.
  EXPECT_EQ(floor_mod(-1, 3), 2);
  EXPECT_EQ(floor_div(-1, 3), -1);
}

TEST(Numbers, FieldsAndStatistics) {
  const json o{{"wave", nullptr}, {"maxSector", "4"}, {"score", "x"}};
  // A null pointer means the key is absent, which is different from a key that holds JSON null.
  ASSERT_NE(field(o, {"wave"}), nullptr);  // present even when null
  EXPECT_TRUE(field(o, {"wave"})->is_null());
  EXPECT_EQ(field(o, {"nope"}), nullptr);
  EXPECT_TRUE(std::isnan(_num_field(o, {"nope"})));
  // Keys are tried in order: "nope" is absent, so "maxSector" is used and its text "4" is
  // converted.
  EXPECT_EQ(_num_field(o, {"nope", "maxSector"}), 4);
  EXPECT_EQ(_stat_number(o, "max_sector", "maxSector"), 4);
  // The score "x" is unreadable and comes out as 0, not NaN.
  EXPECT_EQ(_stat_number(o, "score", "Score"), 0);
  EXPECT_EQ(get_or(json(nullptr), "k", 9), 9);
  // The stored value comes back as it is, still the text "4"; the default serves only when there
  // is nothing to look up.
  EXPECT_EQ(get_or(o, "maxSector", 9), "4");
}

// The combo values fit steps of 0.5 for each full five hits, held between 1 and 4: 29 holds five
// full steps, so 1 + 2.5 = 3.5, and 30 reaches the cap.
TEST(Rules, CombosStatsAndShips) {
  EXPECT_EQ(combo_multiplier(-7), 1);
  EXPECT_EQ(combo_multiplier(4), 1);
  EXPECT_EQ(combo_multiplier(5), 1.5);
  EXPECT_EQ(combo_multiplier(29), 3.5);
  EXPECT_EQ(combo_multiplier(30), 4);
  EXPECT_EQ(combo_multiplier(1000), 4);
  EXPECT_EQ(enemy_stats(EnemyType::commander, 16).hp, 4);
  EXPECT_EQ(enemy_stats(EnemyType::striker, 9).hp, 1);
  EXPECT_EQ(enemy_stats(EnemyType::striker, 10).hp, 2);
  EXPECT_EQ(enemy_stats(EnemyType::espejo, 14).hp, 4);
  EXPECT_EQ(enemy_stats(EnemyType::swarmer, 3).hp, 1);
  EXPECT_EQ(enemy_stats(EnemyType::swarmer, 3).pts, 50);
  EXPECT_EQ(ship_by_id("colibri").speed_pct, 112);
  // "jaguar" is not the id "jaguar_ship", and 7 is not text; both fall back to the quetzal.
  EXPECT_EQ(ship_by_id("jaguar").id, ShipId::quetzal);
  EXPECT_EQ(ship_by_id(7).id, ShipId::quetzal);
  EXPECT_EQ(diff_config(difficulty_from("HARDCORE")).lives, 2);
  EXPECT_EQ(difficulty_from("hardcore"), Difficulty::normal);  // case matters: anything else is NORMAL
  EXPECT_EQ(sanitize_difficulty_name(json(3)), "NORMAL");
}

TEST(Rng, Mulberry32IsExactAndSeedsAreLenient) {
  // Reference values of the published generator.
  struct Case {
    json seed;
    double first[4];
  } cases[] = {
      {0, {0.26642920868471265, 0.0003297457005828619, 0.2232720274478197, 0.1462021479383111}},
      {1, {0.6270739405881613, 0.002735721180215478, 0.5274470399599522, 0.9810509674716741}},
      {42, {0.6011037519201636, 0.44829055899754167, 0.8524657934904099, 0.6697340414393693}},
      {-1, {0.8964226141106337, 0.189478256739676, 0.7156526781618595, 0.9440599093213677}},
      {123456789, {0.2577907438389957, 0.9707721115555614, 0.7853280142880976, 0.20616457983851433}},
  };
  for (const auto& c : cases) {
    Rng r = create_rng(c.seed);
    // Exact equality is right here: the generator works on 32-bit integers, and dividing one by
    // 2^32 loses nothing in a double.
    for (double want : c.first) EXPECT_EQ(r(), want) << c.seed;
  }
  // Starts a fresh generator on each call, so two seeds that yield equal lists were reduced to the
  // same starting state.
  auto seq = [](const json& seed) {
    Rng r = create_rng(seed);
    std::vector<double> v;
    for (int i = 0; i < 8; ++i) v.push_back(r());
    return v;
  };
  const auto zero = seq(0);
  // Seeds that are not finite numbers act as 0, and so does 4294967296, which is 2^32 and wraps to
  // 0 in 32 bits.
  for (json s : {json(NAN), json("abc"), json(INF), json(4294967296.0), json(nullptr)}) EXPECT_EQ(seq(s), zero) << s;
  EXPECT_EQ(seq(2.9), seq(2));
  EXPECT_EQ(seq("42"), seq(42));
  // No seed is given, so only the range can be checked: 0 is allowed, 1 is not.
  Rng d = default_rng();
  for (int i = 0; i < 1000; ++i) {
    const double x = d();
    ASSERT_TRUE(x >= 0 && x < 1);
  }
}
