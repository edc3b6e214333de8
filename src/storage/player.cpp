/*
 * Turns player.json into a Player and back, and lays partial updates over what is stored.
 * player_from gives every field a usable value whatever the JSON holds; load_player returns that
 * result, while _save_player uses it as the base, applies the fields that are not null and writes
 * the whole record. save_player is the same save with the standard wait, its outcome cut down to
 * true or false.
 */
#include <algorithm>
#include <mutex>

#include "storage/atomic_write.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_read.hpp"
#include "storage/record_update.hpp"
#include "storage/records.hpp"

namespace vextaris::storage {

json to_json(const Player& p) {
  return {{"initials", p.initials},     {"difficulty", p.difficulty},           {"ship", p.ship},
          {"max_sector", p.max_sector}, {"max_boss_sector", p.max_boss_sector}, {"intro_seen", p.intro_seen}};
}

bool operator==(const Player& a, const Player& b) {
  return a.initials == b.initials && a.difficulty == b.difficulty && a.ship == b.ship && a.max_sector == b.max_sector &&
         a.max_boss_sector == b.max_boss_sector && a.intro_seen == b.intro_seen;
}

namespace {

Player player_from(json data) {
  if (!data.is_object()) data = json::object();
  // A missing key comes out as null, which progress_int reads as 0.
  const auto get = [&](const char* key) { return data.value(key, json()); };
  Player p;
  p.initials = sanitize_initials(get("initials"));
  p.difficulty = sanitize_difficulty(get("difficulty"));
  p.ship = sanitize_ship(get("ship"));
  p.max_sector = progress_int(get("max_sector"));
  p.max_boss_sector = progress_int(get("max_boss_sector"));
  // Only the literal true: a hand-edited "true" or 1 must not skip the prologue.
  const json seen = get("intro_seen");
  p.intro_seen = seen.is_boolean() && seen.get<bool>();
  return p;
}

}  // namespace

Player load_player(const Dir& directory) {
  try {
    std::lock_guard lock(persistence_lock());
    return player_from(read_json(path(PLAYER_FILE, directory), json::object()));
  } catch (...) {
    return {};
  }
}

SaveResult _save_player(const PlayerUpdate& u, const Dir& directory, std::chrono::milliseconds wait) {
  try {
    // Keeps both locks until the return, so the values read here are still current when the record
    // is written.
    RecordUpdate record(path(PLAYER_FILE, directory), json::object(), wait);
    if (!record.locked()) return SaveResult::busy;
    // Writing now would put the defaults over progress we could not see.
    if (record.status() == ReadStatus::unreadable) return SaveResult::failed;
    Player p = player_from(record.current());
    if (!u.initials.is_null()) p.initials = sanitize_initials(u.initials);
    if (!u.difficulty.is_null()) p.difficulty = sanitize_difficulty(u.difficulty);
    if (!u.ship.is_null()) p.ship = sanitize_ship(u.ship);
    // With 12 stored, 9 leaves 12, 15 gives 15 and 5000 gives 999, the limit progress_int sets.
    if (!u.max_sector.is_null()) p.max_sector = std::max(p.max_sector, progress_int(u.max_sector));
    if (!u.max_boss_sector.is_null()) p.max_boss_sector = std::max(p.max_boss_sector, progress_int(u.max_boss_sector));
    // Unlike the reading rule, any true value such as 1 counts here, and false clears the flag.
    if (!u.intro_seen.is_null()) p.intro_seen = truthy(u.intro_seen);
    return record.write(to_json(p)) ? SaveResult::saved : SaveResult::failed;
  } catch (...) {
    return SaveResult::failed;
  }
}

bool save_player(const PlayerUpdate& u, const Dir& directory) {
  return _save_player(u, directory, folder_lock_wait()) == SaveResult::saved;
}

}  // namespace vextaris::storage
