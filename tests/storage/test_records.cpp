/*
 * Feeds JSON of wrong types, ranges and spellings to the code that reads settings, scores, player
 * progress and the mute flag, and checks the cleaned values that come back. Table tests call the
 * cleaning functions directly, while the others put a file in a temporary folder, load it, save
 * over it and load again. A value that cannot be used falls back to a default or is pulled into
 * range, but a score row without a usable score is dropped whole. Score and player saves build on
 * what the file already holds, so a file that cannot be read has to stop them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "storage/records.hpp"
#include "temp_dir.hpp"
#include "unprivileged.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// The smallest row that can count; wave, duration and the rest are left to their defaults. The
// score is a double so that tests can pass fractions such as 0.5.
json row(const char* name, double score) { return {{"name", name}, {"score", score}}; }

// A finished run as passed to add_score. It carries no name and no time: the name is a separate
// argument and the time is filled in on saving.
json run(double score) { return {{"score", score}, {"wave", 3}, {"duration_s", 40}, {"difficulty", "CASUAL"}}; }

// Reduces a table to its names, so one comparison checks both the order and which rows were
// dropped.
std::vector<std::string> names(const std::vector<ScoreEntry>& table) {
  std::vector<std::string> out;
  for (const auto& e : table) out.push_back(e.name);
  return out;
}

// GoogleTest builds a new fixture object for each test, so every test here works in a folder of
// its own and none sees another's files.
class Files : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file(std::string_view name) const { return dir.path() / name; }
  // Writes well-formed JSON, whatever its shape. Tests that need broken text call put_file with
  // the raw characters instead.
  void put(std::string_view name, const json& v) { put_file(file(name), v.dump()); }
};

}  // namespace

// ---- settings -------------------------------------------------------------

TEST(Settings, NormalizeTable) {
  struct Case {
    // Text is accepted as a number ("1.5"), and a number outside the range moves to its edge: 9
    // becomes 2.0. Empty text gives the default 1.15, but blanks give 0.5. "1e999" is too large
    // for a double and gives the default. A raw value that is itself text is parsed as JSON first.
    json raw;
    double sensitivity;
    // Where both spellings of a key are present, the snake_case one decides even if its value is
    // useless: `auto_fire` "x" beside `autoFire` false leaves auto fire on. The text "false" does
    // not switch music off.
    bool auto_fire, reduce_fx, music;
  } cases[] = {
      {{{"sensitivity", "1.5"}}, 1.5, true, false, true},
      {{{"sensitivity", ""}}, 1.15, true, false, true},
      {{{"sensitivity", "   "}}, 0.5, true, false, true},
      {{{"sensitivity", 9}}, 2.0, true, false, true},
      {{{"sensitivity", true}}, 1.0, true, false, true},
      {{{"sensitivity", nullptr}}, 1.15, true, false, true},
      {{{"sensitivity", "abc"}}, 1.15, true, false, true},
      {{{"sensitivity", "1e999"}}, 1.15, true, false, true},
      {{{"music", "false"}}, 1.15, true, false, true},
      {{{"music", false}}, 1.15, true, false, false},
      {{{"autoFire", false}}, 1.15, false, false, true},
      {{{"auto_fire", "x"}, {"autoFire", false}}, 1.15, true, false, true},
      {{{"reduceFx", true}}, 1.15, true, true, true},
      {{{"reduce_fx", nullptr}, {"reduceFx", true}}, 1.15, true, false, true},
      {"{\"sensitivity\": 0.7, \"reduce_fx\": true}", 0.7, true, true, true},
      {"{\"sensitivity\": NaN}", 1.15, true, false, true},
      {"not json", 1.15, true, false, true},
      {json::array({1}), 1.15, true, false, true},
      {nullptr, 1.15, true, false, true},
  };
  for (const auto& c : cases) {
    const Settings s = normalize_settings(c.raw);
    // Exact comparison of doubles works here because the expected values are the same decimal
    // literals, or edges that a double holds exactly.
    EXPECT_EQ(s.sensitivity, c.sensitivity) << c.raw.dump();
    EXPECT_EQ(s.auto_fire, c.auto_fire) << c.raw.dump();
    EXPECT_EQ(s.reduce_fx, c.reduce_fx) << c.raw.dump();
    EXPECT_EQ(s.music, c.music) << c.raw.dump();
    // No row mentions vibration, so it has to keep its default whatever else is wrong.
    EXPECT_TRUE(s.vibration);
  }
}

// The two sound levels, each read on its own: a number rounded down into
// 0..10, anything unusable (or a file from before the levels) the default 7.
TEST(Settings, SoundLevelsTable) {
  struct Case {
    json raw;
    // Text "4" counts as 4 and true as 1, while "" and "1e999" count as unusable and give 7. In
    // the last row NaN costs only its own level: the rest of the text is still read and
    // effects_level is 2.
    int music, effects;
  } cases[] = {
      {json::object(), 7, 7},
      {{{"sensitivity", 1.2}, {"music", false}}, 7, 7},
      {{{"music_level", 10}, {"effects_level", 0}}, 10, 0},
      {{{"music_level", 12}, {"effects_level", -3}}, 10, 0},
      {{{"music_level", 6.9}, {"effects_level", "4"}}, 6, 4},
      {{{"music_level", nullptr}, {"effects_level", ""}}, 7, 7},
      {{{"music_level", "abc"}, {"effects_level", true}}, 7, 1},
      {{{"music_level", json::array()}, {"effects_level", "1e999"}}, 7, 7},
      {"{\"music_level\": NaN, \"effects_level\": 2}", 7, 2},
  };
  for (const auto& c : cases) {
    const Settings s = normalize_settings(c.raw);
    EXPECT_EQ(s.music_level, c.music) << c.raw.dump();
    EXPECT_EQ(s.effects_level, c.effects) << c.raw.dump();
  }
}

// Compares the bytes, not the parsed values: keys in alphabetical order, two spaces of indent and
// no newline after the closing brace. A renamed field, a changed default or a new setting shows up
// here.
TEST_F(Files, DefaultSettingsFileIsNineExactLines) {
  ASSERT_TRUE(save_settings(Settings{}, dir.path()));
  EXPECT_EQ(file_text(file(SETTINGS_FILE)),
            "{\n"
            "  \"auto_fire\": true,\n"
            "  \"effects_level\": 7,\n"
            "  \"music\": true,\n"
            "  \"music_level\": 7,\n"
            "  \"reduce_fx\": false,\n"
            "  \"sensitivity\": 1.15,\n"
            "  \"vibration\": true\n"
            "}");
}

TEST_F(Files, SettingsRoundTripAndDamagedFileGivesDefaults) {
  // No file has been written yet, and a missing one reads as the defaults.
  EXPECT_EQ(load_settings(dir.path()).sensitivity, 1.15);
  // Cleaning happens before writing, so the file itself holds the corrected values: 5 is stored as
  // 2.0, 9.5 as 9, `reduceFx` under its snake_case name, and settings not given as their defaults.
  ASSERT_TRUE(save_settings(json{{"sensitivity", 5}, {"reduceFx", true}, {"music", false}, {"effects_level", 9.5}},
                            dir.path()));
  EXPECT_EQ(read_json(file(SETTINGS_FILE)), json({{"sensitivity", 2.0},
                                                  {"vibration", true},
                                                  {"auto_fire", true},
                                                  {"music", false},
                                                  {"reduce_fx", true},
                                                  {"music_level", 7},
                                                  {"effects_level", 9}}));
  const Settings s = load_settings(dir.path());
  EXPECT_EQ(s.sensitivity, 2.0);
  EXPECT_FALSE(s.music);
  EXPECT_TRUE(s.reduce_fx);
  EXPECT_EQ(s.music_level, 7);
  EXPECT_EQ(s.effects_level, 9);
  put_file(file(SETTINGS_FILE), "{\"music\": false");
  // Without its closing brace the file is refused as a whole; the readable `"music": false` in it
  // is not picked out.
  EXPECT_TRUE(load_settings(dir.path()).music);
}

TEST_F(Files, DataFolderIsTheDefaultDirectory) {
  // The data folder does not exist yet, so the save has to create it as well as find it through
  // the variable.
  setenv("VEXTARIS_DATA_DIR", (dir.path() / "data").c_str(), 1);
  EXPECT_TRUE(save_settings(Settings{.music = false}));
  EXPECT_FALSE(load_settings().music);
  EXPECT_TRUE(fs::exists(dir.path() / "data" / SETTINGS_FILE));
  // The variable belongs to the whole process and would send later tests to this folder. The
  // checks above are EXPECT, which carries on after a failure, so this line is still reached.
  unsetenv("VEXTARIS_DATA_DIR");
}

// ---- scores ---------------------------------------------------------------

TEST(Scores, CleanEntryTable) {
  // An entry needs a score that is still at least 1 once rounded down, so 0.5 is refused like -3.
  // Infinity is refused too, not lowered to the ceiling.
  EXPECT_FALSE(clean_entry(json::array()));
  EXPECT_FALSE(clean_entry(json::object()));
  EXPECT_FALSE(clean_entry(row("A", 0.5)));
  EXPECT_FALSE(clean_entry(row("A", -3)));
  EXPECT_FALSE(clean_entry({{"score", "abc"}}));
  EXPECT_FALSE(clean_entry({{"score", std::numeric_limits<double>::infinity()}}));

  const auto e = clean_entry({{"name", "ñu"},
                              {"score", 12.9},
                              {"difficulty", "hardcore"},
                              {"wave", 0},
                              {"duration_s", -5},
                              {"created_at", 20240101}});
  ASSERT_TRUE(e);
  // Field by field: the letter outside A to Z is dropped and the rest raised to capitals, 12.9 is
  // cut to 12, lower-case "hardcore" is not recognised and becomes NORMAL, wave 0 is raised to 1,
  // duration -5 to 0, and a numeric created_at becomes empty text.
  EXPECT_EQ(*e, (ScoreEntry{"U", 12, "NORMAL", 1, 0, "", ""}));

  struct Case {
    json raw;
    // Waves are cut to whole numbers and kept within 1 to 10000: "7.8" gives 7 and 1e12 gives
    // 10000.
    int wave;
    // A double, because 5e20 has to come back unchanged and no 64-bit integer can hold it.
    // Durations are cut to whole seconds but show no such ceiling.
    double duration;
  } cases[] = {
      {{{"score", 1}, {"wave", 500}}, 500, 0},  // the endless loop goes past 300
      {{{"score", 1}, {"wave", 1e12}}, 10000, 0},
      {{{"score", 1}, {"wave", "7.8"}}, 7, 0},
      {{{"score", 1}, {"wave", "x"}}, 1, 0},
      {{{"score", 1}, {"wave", nullptr}}, 1, 0},  // present: its number 0, then raised to 1
      {{{"score", 1}, {"durationS", 61.7}}, 1, 61},
      {{{"score", 1}, {"duration_s", "x"}, {"durationS", 61}}, 1, 0},  // first name present
      {{{"score", 1}, {"duration_s", 5e20}}, 1, 5e20},
  };
  for (const auto& c : cases) {
    const auto got = clean_entry(c.raw);
    // ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(got) << c.raw.dump();
    EXPECT_EQ(got->wave, c.wave) << c.raw.dump();
    EXPECT_EQ(got->duration_s, c.duration) << c.raw.dump();
  }
  EXPECT_EQ(
      clean_entry({{"score", "77"}, {"created_at", "2024-05-01T10:00:00Z"}, {"difficulty", "CASUAL"}})->created_at,
      "2024-05-01T10:00:00Z");
}

TEST_F(Files, TopScoresStableOrderAndBareList) {
  // A bare list is accepted as well as the map form. Equal scores keep their file order, so B
  // stays before E and A before C; the text "junk" and D's zero score drop out without harming the
  // others.
  put(SCORES_FILE, json::array({row("A", 100), row("B", 300), row("C", 100), "junk", row("D", 0), row("E", 300)}));
  EXPECT_EQ(names(top_scores(dir.path())), (std::vector<std::string>{"B", "E", "A", "C"}));

  put(SCORES_FILE, {{"version", 1}, {"scores", json::array({row("A", 5)})}});
  EXPECT_EQ(names(top_scores(dir.path())), std::vector<std::string>{"A"});
  // Valid JSON with no list of scores where one is expected: null, a number, an object under
  // `scores`, and a different key. Each reads as an empty table.
  for (const json& odd : {json(nullptr), json(7), json({{"scores", {{"a", 1}}}}), json({{"rows", {}}})}) {
    put(SCORES_FILE, odd);
    EXPECT_TRUE(top_scores(dir.path()).empty()) << odd.dump();
  }
}

// Hand-edited or damaged scores read inside the game's range, so nothing
// converts them to an integer that cannot hold them; the next save writes
// them back as the ceiling.
TEST_F(Files, ScoresBeyondTheGameReadAsItsCeiling) {
  put_file(file(SCORES_FILE), R"({"version": 1, "scores": [
    {"name": "AAA", "score": 9.3e18}, {"name": "BBB", "score": 1e300}, {"name": "CCC", "score": -5},
    {"name": "DDD", "score": NaN}, {"name": "EEE", "score": 18446744073709551615},
    {"name": "FFF", "score": "9300000000000000000"}, {"name": "GGG", "score": 999999999},
    {"name": "HHH", "score": 1200}]})");
  const auto table = top_scores(dir.path());
  // CCC is negative and DDD is not a number, so both rows go. The other oversized scores stay,
  // even 18446744073709551615, which is beyond a signed 64-bit integer, and the one written as
  // text.
  ASSERT_EQ(names(table), (std::vector<std::string>{"AAA", "BBB", "EEE", "FFF", "GGG", "HHH"}));
  // Five rows share the ceiling 999999999, so they stand in file order, ahead of HHH.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(table[i].score, 999999999) << table[i].name;
  EXPECT_EQ(table[5].score, 1200);

  // Places count from 0: 5000 goes below the five rows at the ceiling and above 1200.
  EXPECT_EQ(add_score("new", run(5000), dir.path()), 5);
  const json stored = read_json(file(SCORES_FILE));
  for (const json& e : stored["scores"]) {
    // Written as a plain integer, without fraction or exponent, even where the row was read from
    // 9.3e18 or 1e300.
    EXPECT_TRUE(e["score"].is_number_integer()) << e.dump();
    EXPECT_LE(e["score"].get<double>(), 999999999) << e.dump();
  }
}

TEST_F(Files, AddScoreRanksBelowEqualScores) {
  put(SCORES_FILE, json::array({row("AAA", 500), row("BBB", 500)}));
  // A new run goes below every row with the same score, so whoever reached it first keeps the
  // higher place: two rows at 500 give place 2.
  EXPECT_EQ(add_score("ccc", run(500), dir.path()), 2);
  EXPECT_EQ(add_score("ddd", run(501), dir.path()), 0);
  EXPECT_EQ(names(top_scores(dir.path())), (std::vector<std::string>{"DDD", "AAA", "BBB", "CCC"}));

  // The next save writes the map form, whatever was read.
  const json stored = read_json(file(SCORES_FILE));
  // ASSERT, because the lookups by key below need an object.
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["version"], 1);
  const json& first = stored["scores"][0];
  EXPECT_EQ(first["name"], "DDD");
  EXPECT_EQ(first["score"], 501);
  EXPECT_TRUE(first["score"].is_number_integer());
  EXPECT_EQ(first["difficulty"], "CASUAL");
  EXPECT_EQ(first["wave"], 3);
  EXPECT_EQ(first["duration_s"], 40);
  // The run carried no time, so add_score supplied it. The moment changes with each test run, so
  // only the form is checked: a UTC time such as 2024-05-01T10:00:00Z.
  EXPECT_TRUE(
      std::regex_match(first["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

TEST_F(Files, TenthPlaceRule) {
  json rows = json::array();
  for (int i = 0; i < 11; ++i) rows.push_back(row("A", 1000 - i * 10));  // 1000 ... 900
  put(SCORES_FILE, rows);
  auto table = top_scores(dir.path());
  ASSERT_EQ(table.size(), 10u);
  // The file holds eleven rows but reading stops at ten, so the last is 1000 - 9 * 10 = 910.
  EXPECT_EQ(table.back().score, 910);

  // Equal to the tenth: not stored, and the file keeps its bare list of eleven.
  const std::string before = file_text(file(SCORES_FILE));
  // 910 would go below the row that already has 910, which makes it eleventh, so it gets no place.
  EXPECT_EQ(add_score("ZED", run(910), dir.path()), std::nullopt);
  EXPECT_EQ(file_text(file(SCORES_FILE)), before);

  // One point more enters tenth; the old tenth and the eleventh are gone.
  EXPECT_EQ(add_score("NEW", run(911), dir.path()), 9);
  table = top_scores(dir.path());
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[9].name, "NEW");
  EXPECT_EQ(table[8].score, 920);
  // Reading only hides the rows past the tenth; it is this save that removes them from the file.
  EXPECT_EQ(read_json(file(SCORES_FILE))["scores"].size(), 10u);
}

TEST_F(Files, AddScoreReadsTheRunLeniently) {
  // A zero score, no score at all and a run that is not an object are each turned away before
  // anything is written, so no file appears.
  EXPECT_EQ(add_score("X", {{"score", 0}}, dir.path()), std::nullopt);
  EXPECT_EQ(add_score("X", {{"wave", 3}}, dir.path()), std::nullopt);
  EXPECT_EQ(add_score("X", json::array({1}), dir.path()), std::nullopt);
  EXPECT_FALSE(fs::exists(file(SCORES_FILE)));

  EXPECT_EQ(add_score(nullptr, {{"score", "250.7"}, {"durationS", 75}}, dir.path()), 0);
  const auto table = top_scores(dir.path());
  ASSERT_EQ(table.size(), 1u);
  // A name that is not text becomes the default ZOL, and the run is still stored.
  EXPECT_EQ(table[0].name, "ZOL");
  EXPECT_EQ(table[0].score, 250);
  EXPECT_EQ(table[0].difficulty, "NORMAL");
  EXPECT_EQ(table[0].wave, 1);
  EXPECT_EQ(table[0].duration_s, 75);
}

TEST_F(Files, AddScoreReportsAFailedWrite) {
  fs::create_directory(file(SCORES_FILE));  // nothing can be renamed over a folder
  // The run had earned a place, yet the answer is the same empty optional as for a score too low.
  // The return value alone does not tell a caller which of the two happened.
  EXPECT_EQ(add_score("X", run(10), dir.path()), std::nullopt);
}

// ---- player ---------------------------------------------------------------

TEST_F(Files, PlayerCleaning) {
  EXPECT_EQ(load_player(dir.path()), Player{});
  struct Case {
    json stored;
    // Progress is cut to a whole number and kept within 0 to 999: 1500 gives 999, -3 gives 0 and
    // 6.9 gives 6. Unusable values count as no progress.
    int max_sector;
  } cases[] = {{"7", 7}, {1500, 999}, {-3, 0}, {"abc", 0}, {6.9, 6}, {nullptr, 0}, {"1e999", 0}};
  for (const auto& c : cases) {
    put(PLAYER_FILE, {{"max_sector", c.stored}});
    EXPECT_EQ(load_player(dir.path()).max_sector, c.max_sector) << c.stored.dump();
  }
  put(PLAYER_FILE, {{"initials", "a1b2c3d"}, {"difficulty", "casual"}, {"ship", "colibri"}, {"max_boss_sector", 3}});
  // Initials keep letters only, raised to capitals and cut to three, so "a1b2c3d" gives ABC. Each
  // field is cleaned alone: the bad difficulty does not cost the player the ship.
  EXPECT_EQ(load_player(dir.path()), (Player{"ABC", "NORMAL", "colibri", 0, 3, false}));
  put(PLAYER_FILE, {{"ship", "jaguar"}, {"difficulty", "HARDCORE"}});
  EXPECT_EQ(load_player(dir.path()).ship, "quetzal");
  EXPECT_EQ(load_player(dir.path()).difficulty, "HARDCORE");
  // A file whose top level is not an object gives the default for every field.
  put(PLAYER_FILE, json::array({1}));
  EXPECT_EQ(load_player(dir.path()), Player{});
}

TEST_F(Files, IntroSeenOnlyForTheLiteralTrue) {
  // Values that other languages would take for true, including the number 1 and a list holding
  // true, still count as not seen.
  for (const json& v : {json("true"), json(1), json(1.0), json::array({true})}) {
    put(PLAYER_FILE, {{"intro_seen", v}});
    EXPECT_FALSE(load_player(dir.path()).intro_seen) << v.dump();
  }
  put(PLAYER_FILE, {{"intro_seen", true}});
  EXPECT_TRUE(load_player(dir.path()).intro_seen);
}

TEST_F(Files, SavePlayerKeepsWhatIsNotGivenAndProgressOnlyGrows) {
  put(PLAYER_FILE, {{"initials", "ANA"}, {"max_sector", 4}, {"max_boss_sector", 2}, {"ship", "colibri"}});
  // Progress takes the larger of the stored and given values: 2 does not lower the stored 4, while
  // "3" is read as a number and raises 2. Fields left out keep what the file had.
  ASSERT_TRUE(save_player({.max_sector = 2, .max_boss_sector = "3"}, dir.path()));
  EXPECT_EQ(load_player(dir.path()), (Player{"ANA", "NORMAL", "colibri", 4, 3, false}));

  // A given value is cleaned, not ignored: the unknown ship "nope" becomes quetzal instead of
  // leaving colibri. Saving takes "yes" as true, though reading accepts nothing but a real true.
  ASSERT_TRUE(save_player(
      {.initials = "bob", .difficulty = "HARDCORE", .ship = "nope", .max_sector = 5000, .intro_seen = "yes"},
      dir.path()));
  EXPECT_EQ(load_player(dir.path()), (Player{"BOB", "HARDCORE", "quetzal", 999, 3, true}));
  // Unlike progress, this flag can go back to false.
  ASSERT_TRUE(save_player({.intro_seen = 0}, dir.path()));
  EXPECT_FALSE(load_player(dir.path()).intro_seen);

  // All six fields are always written.
  const json stored = read_json(file(PLAYER_FILE));
  EXPECT_EQ(stored, json({{"initials", "BOB"},
                          {"difficulty", "HARDCORE"},
                          {"ship", "quetzal"},
                          {"max_sector", 999},
                          {"max_boss_sector", 3},
                          {"intro_seen", false}}));

  // Nothing given still writes a cleaned file.
  put_file(file(PLAYER_FILE), "garbage");
  // The old text cannot be parsed, so the save starts from the defaults, and with nothing given it
  // writes just those.
  ASSERT_TRUE(save_player({}, dir.path()));
  EXPECT_EQ(read_json(file(PLAYER_FILE))["initials"], "ZOL");
}

// ---- mute flag ------------------------------------------------------------

TEST_F(Files, MutedTruthiness) {
  EXPECT_FALSE(load_muted(dir.path()));
  struct Case {
    json muted;
    // Null, zero, empty text and empty containers are false, and anything else is true. That makes
    // the texts "no" and "false" mean muted, as does a list whose one element is 0.
    bool want;
  } cases[] = {
      {nullptr, false},       {false, false},           {0, false},   {0.0, false},    {"", false},
      {json::array(), false}, {json::object(), false},  {"no", true}, {"false", true}, {1, true},
      {-0.5, true},           {json::array({0}), true}, {true, true},
  };
  for (const auto& c : cases) {
    put(AUDIO_PREFS, {{"muted", c.muted}});
    EXPECT_EQ(load_muted(dir.path()), c.want) << c.muted.dump();
  }
  // A missing key and a top level that is not an object both mean not muted, even when the list
  // holds true.
  put(AUDIO_PREFS, json::object());
  EXPECT_FALSE(load_muted(dir.path()));
  put(AUDIO_PREFS, json::array({true}));
  EXPECT_FALSE(load_muted(dir.path()));

  ASSERT_TRUE(save_muted("yes", dir.path()));
  // The text "yes" is stored as a real boolean, not copied into the file as given.
  EXPECT_EQ(file_text(file(AUDIO_PREFS)), "{\n  \"muted\": true\n}");
  ASSERT_TRUE(save_muted(false, dir.path()));
  EXPECT_FALSE(load_muted(dir.path()));
}

// Both compare the exact spelling, capitals included, so "Casual" is not taken for CASUAL. A value
// that is not text gets the same fallback as an unknown word.
TEST(Sanitize, DifficultyAndShip) {
  EXPECT_EQ(sanitize_difficulty("CASUAL"), "CASUAL");
  EXPECT_EQ(sanitize_difficulty("Casual"), "NORMAL");
  EXPECT_EQ(sanitize_difficulty(2), "NORMAL");
  EXPECT_EQ(sanitize_ship("jaguar_ship"), "jaguar_ship");
  EXPECT_EQ(sanitize_ship("JAGUAR_SHIP"), "quetzal");
  EXPECT_EQ(sanitize_ship(nullptr), "quetzal");
}

TEST_F(Files, AFileThatCannotBeReadIsNeverOverwritten) {
  put(SCORES_FILE, json::array({row("AAA", 900)}));
  put(PLAYER_FILE, {{"max_sector", 5}, {"max_boss_sector", 4}});
  // File modes do not hold back root, so these steps need an ordinary user. The function returns
  // the first complaint as text, and an empty one means that every step held.
  const std::string complaint = run_unprivileged(dir.path(), [&]() -> std::string {
    fs::permissions(file(SCORES_FILE), fs::perms::none);
    fs::permissions(file(PLAYER_FILE), fs::perms::none);
    if (!top_scores(dir.path()).empty()) return "unreadable scores read as entries";
    if (!(load_player(dir.path()) == Player{})) return "unreadable player read as values";
    // Were the unreadable table taken for an empty one, NEW would be stored in first place and
    // AAA's 900 lost. An empty optional is the wanted answer.
    if (add_score("NEW", run(10), dir.path())) return "add_score wrote over an unreadable table";
    if (save_player({.max_sector = 1}, dir.path())) return "save_player wrote over unreadable progress";
    // Reading is allowed again to look at what is really in the files: the refusals above would
    // mean little if the contents had changed.
    fs::permissions(file(SCORES_FILE), fs::perms::owner_read);
    fs::permissions(file(PLAYER_FILE), fs::perms::owner_read);
    if (names(top_scores(dir.path())) != std::vector<std::string>{"AAA"}) return "scores lost";
    // The refused save gave only max_sector, so the stored 4 would have been lost if the save had
    // started from defaults.
    if (load_player(dir.path()).max_boss_sector != 4) return "progress lost";
    return "";
  });
  EXPECT_EQ(complaint, "");
}
