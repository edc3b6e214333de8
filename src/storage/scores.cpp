/*
 * Reads, cleans, ranks and rewrites the local score table, which is kept as one JSON file in the
 * data folder. Reading and adding both pass the stored rows through the same cleaning, sorting and
 * cutting, so a hand-edited file is repaired in memory before it is used. Adding a run cleans it
 * first, then takes the file through RecordUpdate, finds its place and writes the whole table
 * back. Exceptions become an empty result or a failed save.
 */
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/run_summary.hpp"
#include "platform/clock.hpp"
#include "storage/atomic_write.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_read.hpp"
#include "storage/record_update.hpp"
#include "storage/records.hpp"
#include "storage/replays.hpp"

namespace vextaris::storage {

namespace {

std::string utc_now() { return platform::utc_now_text("%Y-%m-%dT%H:%M:%SZ"); }

// Stable, so rows with equal scores keep their order in the file; the rank worked out in
// _add_score depends on it.
void sort_table(std::vector<ScoreEntry>& table) {
  std::stable_sort(table.begin(), table.end(),
                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
}

}  // namespace

// The replay key is written only for a row that has a recording.
json to_json(const ScoreEntry& e) {
  json out = {{"name", e.name}, {"score", core::whole_json(e.score)},           {"difficulty", e.difficulty},
              {"wave", e.wave}, {"duration_s", core::whole_json(e.duration_s)}, {"created_at", e.created_at}};
  if (!e.replay.empty()) out["replay"] = e.replay;
  return out;
}

// Compares the seven fields that to_json writes and clean_entry reads; a new field has to be added
// in all three.
bool operator==(const ScoreEntry& a, const ScoreEntry& b) {
  return a.name == b.name && a.score == b.score && a.difficulty == b.difficulty && a.wave == b.wave &&
         a.duration_s == b.duration_s && a.created_at == b.created_at && a.replay == b.replay;
}

// Only a row that is no object or has no usable score is refused; other bad fields are replaced or
// left at their defaults.
std::optional<ScoreEntry> clean_entry(const json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const double score = js_number(run_field(raw, {"score"}));
  // The floor is tested, so 0.9 counts as 0 and is refused while 1.5 is kept as 1.
  if (!std::isfinite(score) || std::floor(score) <= 0) return std::nullopt;
  ScoreEntry e;
  const json* name = run_field(raw, {"name"});
  e.name = sanitize_initials(name ? *name : json());
  // A hand-edited 9.3e18 would not survive the integer conversions ahead.
  e.score = std::floor(core::clamp_score(score));
  const json* difficulty = run_field(raw, {"difficulty"});
  e.difficulty = sanitize_difficulty(difficulty ? *difficulty : json());
  // Clamped while still a double, so a huge number cannot overflow the cast to int.
  e.wave = static_cast<int>(clamp(_int_field(raw, {"wave"}, 1), 1, core::LIMITS.MAX_WAVE));
  e.duration_s = std::max(0.0, _int_field(raw, {"duration_s", "durationS"}, 0));
  const json* created = run_field(raw, {"created_at"});
  if (created && created->is_string()) e.created_at = created->get<std::string>();
  // Only a plain name of the replays folder: a hand-edited path must not
  // lead the game to read or remove a file elsewhere.
  const json* replay = run_field(raw, {"replay"});
  if (replay && replay->is_string() && replay_name_ok(replay->get<std::string>()))
    e.replay = replay->get<std::string>();
  return e;
}

namespace {

// Takes either an object with a "scores" array or a bare array of rows; anything else gives an
// empty table.
std::vector<ScoreEntry> table_from(const json& data) {
  const json* rows = &data;
  if (data.is_object()) {
    // Static because rows may still point to it after this block ends.
    static const json NONE;
    const auto it = data.find("scores");
    rows = it == data.end() ? &NONE : &*it;
  }
  std::vector<ScoreEntry> table;
  if (!rows->is_array()) return table;
  for (const json& row : *rows)
    if (auto e = clean_entry(row)) table.push_back(std::move(*e));
  sort_table(table);
  // Cut after sorting, so the lowest scores go, wherever they stood in the file.
  if (table.size() > MAX_LOCAL_SCORES) table.resize(MAX_LOCAL_SCORES);
  return table;
}

}  // namespace

std::vector<ScoreEntry> top_scores(const Dir& directory) {
  try {
    std::lock_guard lock(persistence_lock());
    return table_from(read_json(path(SCORES_FILE, directory)));
  } catch (...) {
    return {};
  }
}

// Unlike top_scores, tells a missing file, which is an empty table, from one that could not be
// read, which is nullopt.
std::optional<std::vector<ScoreEntry>> _read_scores(const Dir& directory) {
  try {
    std::lock_guard lock(persistence_lock());
    ReadStatus status = ReadStatus::unreadable;
    const json data = _read_json(path(SCORES_FILE, directory), json(), status);
    if (status != ReadStatus::read && status != ReadStatus::missing) return std::nullopt;
    return table_from(data);
  } catch (...) {
    return std::nullopt;
  }
}

// rank is the zero-based place and is set only once the table is written. The result saved with no
// rank means the run earned no row.
SaveResult _add_score(const json& name, const json& run, const Dir& directory, std::chrono::milliseconds wait,
                      std::optional<int>& rank) {
  rank.reset();
  try {
    // Built from chosen fields only, so a created_at or name inside run is ignored.
    json raw = {{"name", name}, {"score", js_number(run_field(run, {"score"}))}, {"created_at", utc_now()}};
    if (const json* d = run_field(run, {"difficulty"})) raw["difficulty"] = *d;
    if (const json* w = run_field(run, {"wave"})) raw["wave"] = *w;
    if (const json* s = run_field(run, {"duration_s", "durationS"})) raw["duration_s"] = *s;
    if (const json* r = run_field(run, {"replay"})) raw["replay"] = *r;
    std::optional<ScoreEntry> entry = clean_entry(raw);
    if (!entry) return SaveResult::saved;

    RecordUpdate record(path(SCORES_FILE, directory), json(), wait);
    if (!record.locked()) return SaveResult::busy;
    // Stops here because going on would replace the unreadable file with a table holding just this
    // run.
    if (record.status() == ReadStatus::unreadable) return SaveResult::failed;
    std::vector<ScoreEntry> table = table_from(record.current());
    // Appended after every entry and sorted stably, it ranks below all the
    // entries with its score.
    const auto at =
        std::count_if(table.begin(), table.end(), [&](const ScoreEntry& e) { return e.score >= entry->score; });
    // The table is full and no row scores lower, so the file is left untouched.
    if (at >= MAX_LOCAL_SCORES) return SaveResult::saved;
    // With 900, 500 and 100 stored, a new 500 counts two rows at or above it, lands at index 2 and
    // moves 100 to index 3.
    table.insert(table.begin() + at, std::move(*entry));
    if (table.size() > MAX_LOCAL_SCORES) table.resize(MAX_LOCAL_SCORES);

    json rows = json::array();
    for (const ScoreEntry& e : table) rows.push_back(to_json(e));
    if (!record.write({{"version", 1}, {"scores", std::move(rows)}})) return SaveResult::failed;
    rank = static_cast<int>(at);
    return SaveResult::saved;
  } catch (...) {
    return SaveResult::failed;
  }
}

// An empty result covers both a failed save and a run that missed the table; _add_score tells them
// apart.
std::optional<int> add_score(const json& name, const json& run, const Dir& directory) {
  std::optional<int> rank;
  (void)_add_score(name, run, directory, folder_lock_wait(), rank);
  return rank;
}

}  // namespace vextaris::storage
