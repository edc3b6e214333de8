/*
 * Feeds raw bytes to the storage readers and aborts through require when a result breaks its rule.
 * One body parses the bytes in memory; the others first put them in the scratch folder under the
 * name the loader looks for, then load from that folder. The score and player bodies also write
 * through the storage functions and read the result back. The scratch folder is shared by the
 * whole process, so each body overwrites its own file before loading.
 */
#pragma once
// What each fuzz target of the record files does with one input. The seed
// corpus is replayed through these same bodies by the ordinary test suite.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/initials.hpp"
#include "fuzz_check.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_read.hpp"
#include "storage/records.hpp"

namespace vextaris::fuzz {

using storage::json;

// One to three bytes, each A to Z: "AB" passes, while "", "Ab" and "ABCD" fail.
inline bool good_initials(const std::string& s) {
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// Both bounds are inclusive, and both levels must pass.
inline bool good_levels(const storage::Settings& s) {
  for (int v : {s.music_level, s.effects_level})
    if (v < core::SOUND_LEVEL_MIN || v > core::SOUND_LEVEL_MAX) return false;
  return true;
}

// Parsing never crashes; whatever parses is written back and read back unchanged.
inline void read_json_body(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<json> v = storage::parse_json(text);
  // Input that is not JSON is an accepted outcome and ends the run here.
  if (!v) return;
  // The strict writer may decline a value, and the round trip is then skipped; the lenient writer
  // below must produce text for every parsed value.
  if (const auto strict = core::json_text(*v)) {
    const auto again = storage::parse_json(*strict);
    require(again && *again == *v, "written text reads back as the same value");
    // Compares two optionals, so the second write must succeed as well as give the same bytes.
    require(core::json_text(*again) == strict, "writing is stable");
  }
  // Lenient text only has to parse again; it is not compared with the original value.
  const auto lenient = core::json_text(*v, true);
  require(lenient && storage::parse_json(*lenient), "lenient text reads back");
  require(good_initials(core::sanitize_initials(*v)), "initials of any value");
  const storage::Settings s = storage::normalize_settings(*v);
  require(s.sensitivity >= storage::SENSITIVITY_MIN && s.sensitivity <= storage::SENSITIVITY_MAX,
          "sensitivity in range");
  require(good_levels(s), "sound levels in range");
  // An entry may be rejected outright; the ranges bind only one that is returned.
  if (const auto e = storage::clean_entry(*v))
    require(e->score >= 1 && std::isfinite(e->score) && e->wave >= 1 && e->wave <= 200 && e->duration_s >= 0,
            "clean entry in range");
}

inline void settings_body(const std::uint8_t* data, std::size_t size) {
  put_file(storage::SETTINGS_FILE, data, size);
  const storage::Settings s = storage::load_settings(scratch());
  require(s.sensitivity >= storage::SENSITIVITY_MIN && s.sensitivity <= storage::SENSITIVITY_MAX,
          "sensitivity in range");
  require(good_levels(s), "sound levels in range");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The bytes are wrapped unparsed as one JSON string, so normalize_settings must also cope with a
  // value that is not an object.
  const storage::Settings t = storage::normalize_settings(json(std::string(text)));
  require(t.sensitivity >= storage::SENSITIVITY_MIN && t.sensitivity <= storage::SENSITIVITY_MAX,
          "sensitivity of a text in range");
}

inline void scores_body(const std::uint8_t* data, std::size_t size) {
  put_file(storage::SCORES_FILE, data, size);
  const auto table = storage::top_scores(scratch());
  require(table.size() <= storage::MAX_LOCAL_SCORES, "at most ten");
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& e = table[i];
    require(good_initials(e.name), "entry initials");
    // Infinity equals its own floor, so the whole-number test needs isfinite beside it.
    require(e.score >= 1 && std::isfinite(e.score) && std::floor(e.score) == e.score, "entry score");
    require(e.wave >= 1 && e.wave <= 200 && e.duration_s >= 0, "entry wave and duration");
    // The i == 0 test comes first because i - 1 would wrap around for the first row. Equal scores
    // may stand side by side.
    require(i == 0 || table[i - 1].score >= e.score, "best first");
  }
  // The read-modify-write over the same file, now and then (it syncs to disk).
  if (size % 8 == 0) {
    // Counts the rows that stay ahead of a new score of 1e6, ties included. With 2000000, 1000000
    // and 5 in the table, above is 2, so the new entry must get the zero-based rank 2.
    std::size_t above = 0;
    for (const auto& e : table) above += e.score >= 1e6 ? 1 : 0;
    const auto rank = storage::add_score("FUZ", {{"score", 1e6}, {"wave", 2}}, scratch());
    // When all the places hold 1e6 or more, a tie does not push out an older row and add_score
    // must return no rank.
    if (above >= storage::MAX_LOCAL_SCORES) {
      require(!rank, "no room below ten better scores");
    } else {
      require(rank && static_cast<std::size_t>(*rank) == above, "ranked below every equal or better score");
      // Loads the table again, so this checks what was stored and not just the returned rank.
      require(storage::top_scores(scratch())[above].name == "FUZ", "the new entry is stored");
    }
  }
}

inline void player_body(const std::uint8_t* data, std::size_t size) {
  put_file(storage::PLAYER_FILE, data, size);
  const storage::Player p = storage::load_player(scratch());
  require(good_initials(p.initials), "player initials");
  require(p.max_sector >= 0 && p.max_sector <= storage::MAX_PROGRESS, "max_sector in range");
  require(p.max_boss_sector >= 0 && p.max_boss_sector <= storage::MAX_PROGRESS, "max_boss_sector in range");
  if (size % 8 == 0) {
    // Only max_sector is set, to 1: a stored 0 must become 1 and a stored 7 must stay 7, while
    // initials and ship keep their loaded values.
    require(storage::save_player({.max_sector = 1}, scratch()), "save_player");
    const storage::Player q = storage::load_player(scratch());
    require(q.max_sector == std::max(p.max_sector, 1) && q.initials == p.initials && q.ship == p.ship,
            "progress only grows, the rest is kept");
  }
}

inline void muted_body(const std::uint8_t* data, std::size_t size) {
  put_file(storage::AUDIO_PREFS, data, size);
  const bool muted = storage::load_muted(scratch());
  const json v = storage::read_json(scratch() / storage::AUDIO_PREFS, json::object());
  // Works out the expected flag from the JSON itself. The object and key tests must come before
  // v["muted"], because v is const and indexing cannot add a missing key.
  require(muted == (v.is_object() && v.contains("muted") && storage::truthy(v["muted"])), "mute flag");
}

}  // namespace vextaris::fuzz
