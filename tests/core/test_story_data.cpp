/*
 * Checks the story tables and the lookups that turn a sector value into one of five records.
 * Numbers past the fifth sector go round sectors 2 to 5, and values that cannot be read as a
 * finite number fall back to the first. Texts are gathered by one helper and tested for encoding,
 * length and letters, while the records are matched by id and order against the lists the rules
 * use.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/story_data.hpp"
#include "platform/utf8.hpp"

using namespace vextaris::core;
using nlohmann::json;

namespace {

struct LookupCase {
  json sector;
  // Counts from 1, so the record sits at key - 1 in SECTORS.
  int key;
  std::string_view boss;
};

// Every player-facing text of the module, ids left out.
std::vector<std::string_view> all_texts() {
  // The views point into the tables and copy no text. A new table has to be added here, or its
  // texts go unchecked. Ids stay out because their lower-case letters would fail allowed_char.
  std::vector<std::string_view> t(INTRO.begin(), INTRO.end());
  for (const SectorEntry& s : SECTORS) {
    t.insert(t.end(), {s.name, s.subtitle, s.theme, s.boss_name, s.boss_taunt});
    t.insert(t.end(), s.intro.begin(), s.intro.end());
    t.insert(t.end(), s.outro.begin(), s.outro.end());
  }
  t.insert(t.end(), LOOP_LINES.begin(), LOOP_LINES.end());
  t.insert(t.end(), ENDING.begin(), ENDING.end());
  t.insert(t.end(), GAME_OVER_LINES.begin(), GAME_OVER_LINES.end());
  t.insert(t.end(), HINTS.begin(), HINTS.end());
  for (const UpgradeText& u : UPGRADE_TEXTS) t.insert(t.end(), {u.name, u.desc});
  for (const ShipText& s : SHIP_TEXTS) t.insert(t.end(), {s.name, s.desc, s.unlock_hint});
  return t;
}

// Upper-case letters (with the Spanish accents), digits, space and the
// punctuation the texts use; nothing lower case, no combining marks.
bool allowed_char(char32_t c) {
  if (c >= U'A' && c <= U'Z') return true;
  if (c >= U'0' && c <= U'9') return true;
  if (std::u32string_view(U" .,:;!?-+%()").find(c) != std::u32string_view::npos) return true;
  // These are single code points. An accent typed as a letter plus a combining mark decodes to
  // two, and the mark is found in neither set.
  return std::u32string_view(U"ÁÉÍÓÚÜÑ¡¿").find(c) != std::u32string_view::npos;
}

}  // namespace

TEST(SectorLookup, MapsAnyValueOntoFiveRecords) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Fractions are cut first and anything below 1 becomes 1. From 6 on the key is 2 + (n - 2) mod
  // 4: for 9 that is 2 + 3 = 5, and for 10 it is 2 + 0 = 2.
  const std::vector<LookupCase> cases = {
      {1, 1, "tlaloc"},
      {2, 2, "mictlantecuhtli"},
      {3, 3, "tezcatlipoca"},
      {4, 4, "huitzilopochtli"},
      {5, 5, "quetzalcoatl"},
      {0, 1, "tlaloc"},
      {-3, 1, "tlaloc"},
      {json(), 1, "tlaloc"},  // absent
      {"abc", 1, "tlaloc"},
      {json::array({3}), 1, "tlaloc"},
      {json::object(), 1, "tlaloc"},
      {nan, 1, "tlaloc"},
      {inf, 1, "tlaloc"},
      {-inf, 1, "tlaloc"},
      {0.99, 1, "tlaloc"},
      {5.9, 5, "quetzalcoatl"},
      {"3", 3, "tezcatlipoca"},
      {" 4.5 ", 4, "huitzilopochtli"},
      {6, 2, "mictlantecuhtli"},
      {7, 3, "tezcatlipoca"},
      {8, 4, "huitzilopochtli"},
      {9, 5, "quetzalcoatl"},
      {9.7, 5, "quetzalcoatl"},
      {10, 2, "mictlantecuhtli"},
      {"13", 5, "quetzalcoatl"},
      {14, 2, "mictlantecuhtli"},
      {1e300, 4, "huitzilopochtli"},  // a multiple of 4: (n - 2) mod 4 is 2
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.sector.dump());
    EXPECT_EQ(_sector_index(c.sector), c.key);
    // Compares addresses, so the lookup must return a reference into SECTORS and not a copy.
    EXPECT_EQ(&sector_entry(c.sector), &SECTORS[static_cast<std::size_t>(c.key - 1)]);
    EXPECT_EQ(boss_id_for_sector(c.sector), c.boss);
    // Numeric rows go through the double overloads too, which must land on the same record as the
    // JSON ones.
    if (c.sector.is_number()) {
      const double d = c.sector.get<double>();
      EXPECT_EQ(&sector_entry(d), &sector_entry(c.sector));
      EXPECT_EQ(boss_id_for_sector(d), c.boss);
    }
  }
}

TEST(SectorLookup, LoopRepeatsEveryFourFromSixOn) {
  // Starting at 10 keeps n - 4 at 6 or more, inside the loop. The table above fixes 6 to 9, and
  // the period of four carries that on to 400.
  for (int n = 10; n <= 400; ++n) {
    SCOPED_TRACE(n);
    const int key = _sector_index(n);
    EXPECT_GE(key, 2);
    EXPECT_LE(key, 5);
    EXPECT_EQ(key, _sector_index(n - 4));
  }
}

// Lap 1 covers five sectors and each later lap four, so from 6 on the lap is 2 + (n - 6) / 4 in
// whole numbers: 13 gives 3 and 14 gives 4. Infinity counts as unreadable and gives 1, while a
// huge finite number saturates.
TEST(SectorLap, CountsPassesThroughTheSectors) {
  const struct {
    json sector;
    int lap;
  } cases[] = {
      {1, 1},           {5, 1},  {5.9, 1},    {6, 2},     {9, 2},
      {9.99, 2},        {10, 3}, {"10", 3},   {13, 3},    {14, 4},
      {0, 1},           {-7, 1}, {json(), 1}, {"abc", 1}, {std::numeric_limits<double>::infinity(), 1},
      {1e300, INT_MAX},  // saturates rather than overflow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sector.dump());
    EXPECT_EQ(sector_lap(c.sector), c.lap);
  }
}

TEST(StoryData, EveryTextFitsTheLineAndIsUpperCase) {
  // Collects the texts that fill the line exactly. Comparing this set at the end ties MAX_LINE to
  // the real texts: raising the limit, or changing one of these texts, fails the test.
  std::set<std::string_view> longest;
  for (std::string_view t : all_texts()) {
    SCOPED_TRACE(std::string(t));
    // Must hold before the text is measured and decoded below.
    ASSERT_TRUE(vextaris::platform::utf8_valid(t));
    EXPECT_FALSE(t.empty());
    // Length is in characters, not bytes. The three longest texts take 36, 35 and 34 bytes, yet
    // each is 34 characters long.
    const std::size_t len = vextaris::platform::utf8_length(t);
    EXPECT_LE(len, static_cast<std::size_t>(MAX_LINE));
    if (len == static_cast<std::size_t>(MAX_LINE)) longest.insert(t);
    for (char32_t c : vextaris::platform::utf8_decode(t)) {
      EXPECT_FALSE(c >= U'a' && c <= U'z') << "lower case";
      // The range holds the lower-case accented letters; 0xF7 is the division sign, which is no
      // letter. allowed_char refuses these as well, but here the failure names the cause.
      EXPECT_FALSE(c >= 0xDF && c <= 0xFF && c != 0xF7) << "lower-case accent";
      EXPECT_TRUE(allowed_char(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  const std::set<std::string_view> expected = {
      "TODO DIOS SE REINICIA. TÚ TAMBIÉN.",
      "LA CHATARRA NO DISPARA: ESQUÍVALA.",
      "EL VIENTO EMPUJA: CORRIGE TU RUTA.",
  };
  EXPECT_EQ(longest, expected);
}

TEST(StoryData, RecordsMatchTheRulesTables) {
  EXPECT_EQ(LAST_SECTOR, 5);
  EXPECT_EQ(SECTORS.size(), 5u);
  EXPECT_EQ(INTRO.size(), 5u);
  EXPECT_EQ(LOOP_LINES.size(), 2u);
  EXPECT_EQ(ENDING.size(), 6u);
  EXPECT_EQ(GAME_OVER_LINES.size(), 8u);
  EXPECT_EQ(HINTS.size(), 8u);
  for (const SectorEntry& s : SECTORS) {
    EXPECT_EQ(s.intro.size(), 3u);
    EXPECT_EQ(s.outro.size(), 3u);
  }

  const std::string_view themes[] = {"JADE", "TEAL", "MAGENTA", "AMBER", "JADE"};
  const std::string_view names[] = {"TLALOC", "MICTLANTECUHTLI", "TEZCATLIPOCA", "HUITZILOPOCHTLI", "QUETZALCOATL"};
  for (std::size_t i = 0; i < SECTORS.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(SECTORS[i].theme, themes[i]);
    // Ties the order of SECTORS to that of BOSS_IDS, so the two lists have to be changed together.
    EXPECT_EQ(SECTORS[i].boss, BOSS_IDS[i]);
    EXPECT_EQ(SECTORS[i].boss_name, names[i]);
    // Each sector's intro opens with its own name.
    EXPECT_EQ(SECTORS[i].intro[0].substr(0, SECTORS[i].name.size()), SECTORS[i].name);
  }

  for (std::string_view id : UPGRADE_IDS) {
    SCOPED_TRACE(std::string(id));
    // An unknown id yields a null pointer, so this must stop the test before the next line reads
    // through it.
    ASSERT_NE(upgrade_text(id), nullptr);
    EXPECT_EQ(upgrade_text(id)->id, id);
  }
  for (std::string_view id : SHIP_IDS) {
    SCOPED_TRACE(std::string(id));
    ASSERT_NE(ship_text(id), nullptr);
    EXPECT_EQ(ship_text(id)->id, id);
  }
  EXPECT_EQ(upgrade_text("emp_plus")->name, "EMP+");
  EXPECT_EQ(ship_text("jaguar_ship")->name, "JAGUAR");
  // The two tables do not share ids, and a ship is found by its full id, not by part of it or by
  // its display name.
  EXPECT_EQ(upgrade_text("jaguar_ship"), nullptr);
  EXPECT_EQ(ship_text("jaguar"), nullptr);
  EXPECT_EQ(ship_text(""), nullptr);
}
