/*
 * Checks that enum values, events and colours leave the core as stable text. One template walks
 * the values of an enum through name, from_name and json; the tests after it look at the same
 * names inside a game snapshot and in dumped event records. Colours go the other way round, from
 * text to a packed number and back. The expected strings are the written format itself, so
 * renaming a value or a key breaks them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/color.hpp"
#include "core/game.hpp"
#include "core/ids.hpp"
#include "core/snapshot.hpp"

using namespace vextaris::core;

namespace {

// Reading back must give the same value, and the JSON form must be the name as a string, not the
// enum's number. The refusal checks ask whether a result exists at all, so a bad name cannot pass
// as some default value.
template <class E>
void round_trips(const char* what) {
  // The same assertions run for twelve enums, so the trace is what tells a failure in one from a
  // failure in another.
  SCOPED_TRACE(what);
  for (E v : all_of<E>()) {
    EXPECT_EQ(from_name<E>(name(v)), v) << name(v);
    EXPECT_EQ(json(v), json(std::string(name(v))));
  }
  EXPECT_FALSE(from_name<E>("dragon"));
  EXPECT_FALSE(from_name<E>(""));
}

}  // namespace

TEST(Ids, EveryNameReadsBackAndUnknownNamesAreRefused) {
  round_trips<EnemyType>("enemy types");
  round_trips<MoveMode>("movement modes");
  round_trips<HazardKind>("hazard kinds");
  round_trips<HazardStyle>("hazard styles");
  round_trips<PickupType>("pickup types");
  round_trips<BossId>("boss ids");
  round_trips<GameState>("game states");
  round_trips<Pattern>("patterns");
  round_trips<EventType>("event types");
  round_trips<ShipId>("ship ids");
  round_trips<UpgradeId>("upgrade ids");
  round_trips<Difficulty>("difficulties");
  // Names are exact: no case folding, no trimming.
  EXPECT_FALSE(from_name<EnemyType>("Jaguar"));
  EXPECT_FALSE(from_name<EnemyType>("jaguar "));
  std::ostringstream os;
  os << BossId::quetzalcoatl << " " << GameState::upgrade;
  EXPECT_EQ(os.str(), "quetzalcoatl upgrade");
}

TEST(Ids, NamesNotNumbersLeaveTheCore) {
  // No step is run: building the game at a given start wave is enough to set up its boss or its
  // formation. Wave 3 has a boss and a null pattern, wave 4 a pattern and enemies.
  Game g(desktop_options({{"start_wave", 3}}), create_rng(1));
  const json s = snapshot(g);
  EXPECT_EQ(s["state"], "play");
  EXPECT_EQ(s["boss"]["id"], "tlaloc");
  EXPECT_EQ(s["pattern"], nullptr);
  Game w(desktop_options({{"start_wave", 4}}), create_rng(1));
  const json t = snapshot(w);
  EXPECT_EQ(t["pattern"], "sweep");
  EXPECT_EQ(t["enemies"][0]["type"], "commander");
  EXPECT_EQ(t["enemies"][0]["mode"], "sweep");
}

// The written record keeps each field's number type: a place is a double
// even when whole, points and counts are whole numbers, and a key that
// was only written when set still is.
TEST(Ids, EventRecordsAreWrittenAsTheyAlwaysWere) {
  // Records are compared as compact text with keys in alphabetical order, the way nlohmann::json
  // dumps an object. Absent values differ by field: WaveClear{4} leaves out "boss" altogether,
  // while a SectorStart without a new enemy still writes "new_enemy":null.
  struct Case {
    GameEvent event;
    const char* record;
  };
  const Case cases[] = {
      {{EventType::enemy_kill, EnemyKill{EnemyType::striker, 120, 300, 200.5, 1.5}},
       R"({"mult":1.5,"pts":120,"type":"striker","x":300.0,"y":200.5})"},
      {{EventType::wave_clear, WaveClear{4}}, R"({"wave":4})"},
      {{EventType::wave_clear, WaveClear{5, true}}, R"({"boss":true,"wave":5})"},
      {{EventType::hazard_warn, WindWarn{-1, 45}}, R"({"dir":-1,"kind":"wind","ticks":45})"},
      {{EventType::hazard_warn, BeamWarn{410, 56, 60, HazardStyle::lightning}},
       R"({"kind":"beam","style":"lightning","ticks":60,"w":56.0,"x":410.0})"},
      {{EventType::sector_start, SectorStart{5, 0, "JADE", BossId::quetzalcoatl, std::nullopt, 17}},
       R"({"boss_id":"quetzalcoatl","new_enemy":null,"sector":5,"slot":0,"theme":"JADE","wave":17})"},
      {{EventType::upgrade_chosen, UpgradeChosen{UpgradeId::emp_plus, 2, 1}},
       R"({"id":"emp_plus","index":1,"level":2})"},
      {{EventType::boss_hit, NoData{}}, "{}"},
  };
  // Comparing the dumped text matters, because as json values 300 and 300.0 are equal and a
  // changed number type would go unnoticed.
  for (const Case& c : cases) EXPECT_EQ(json(c.event).dump(), c.record) << name(c.event.type);
  EXPECT_EQ(place_of(cases[0].event), (std::pair{300.0, 200.5}));
  EXPECT_FALSE(place_of(cases[1].event));
}

// The leading # is optional on input and written on output. Each pair of digits is read on its
// own, so "#zz0102" loses just its red part and "#12" keeps red 0x12 with green and blue 0.
TEST(Colors, ParseOnceAndWriteBackInLowerCase) {
  struct Case {
    const char* text;
    std::uint32_t rgb;
    const char* back;
  } cases[] = {
      {"#ffd600", 0xffd600, "#ffd600"}, {"#FF2A6D", 0xff2a6d, "#ff2a6d"},
      {"00e5ff", 0x00e5ff, "#00e5ff"},  {"#zz0102", 0x000102, "#000102"},  // an unreadable pair is 0
      {"#12", 0x120000, "#120000"},                                        // missing digits count as unreadable
  };
  for (const Case& c : cases) {
    const Color col = parse_color(c.text);
    EXPECT_EQ(col.rgb, c.rgb) << c.text;
    EXPECT_EQ(color_text(col), c.back) << c.text;
  }
  static_assert(GOLD.r() == 0xff && GOLD.g() == 0xd6 && GOLD.b() == 0x00);
  EXPECT_EQ(json(PINK), "#ff2a6d");
}
