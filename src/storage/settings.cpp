/*
 * Turns loosely typed JSON into settings within their ranges, and loads and saves them and the
 * mute switch in the data folder. Settings pass through normalize_settings on the way in and on
 * the way out, so neither a hand-edited file nor a caller can bring in a value out of range. The
 * saves with a wait report busy or failed separately; the plain ones reduce that to a bool. The
 * number and difficulty helpers also serve the score table.
 */
#include <cmath>
#include <mutex>
#include <optional>

#include "core/rules.hpp"
#include "storage/atomic_write.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_read.hpp"
#include "storage/record_update.hpp"
#include "storage/records.hpp"

namespace vextaris::storage {

std::string sanitize_difficulty(const json& raw) { return std::string(core::sanitize_difficulty_name(raw)); }

// Looks the ship up and returns the name of the one found, never the raw input.
std::string sanitize_ship(const json& raw) { return std::string(core::name(core::ship_by_id(raw).id)); }

// Rounds down, so 3.7 gives 3 and -0.5 gives -1. The result stays a double and has no range, so
// callers clamp it before narrowing.
double _int_field(const json& run, std::initializer_list<std::string_view> names, double fallback) {
  const json* f = run_field(run, names);
  if (f == MISSING) return fallback;
  const double n = js_number(*f);
  return std::isfinite(n) ? std::floor(n) : fallback;
}

int progress_int(const json& value) {
  const double n = js_number(value);
  if (!std::isfinite(n)) return 0;
  // The clamp comes before the cast because converting a double beyond int's range is undefined.
  return static_cast<int>(clamp(std::floor(n), 0, MAX_PROGRESS));
}

// Writes only the underscore names; a file using autoFire or reduceFx changes to them at its next
// save.
json to_json(const Settings& s) {
  return {{"sensitivity", s.sensitivity},    {"vibration", s.vibration},
          {"auto_fire", s.auto_fire},        {"music", s.music},
          {"reduce_fx", s.reduce_fx},        {"music_level", s.music_level},
          {"effects_level", s.effects_level}};
}

namespace {

// The first key wins whenever it is there, whatever it holds.
bool flag(const json& m, std::string_view key, std::string_view old_key, bool fallback) {
  // With "auto_fire" holding the text "no" and "autoFire" holding false, the result is the
  // fallback, not false.
  const json* v = run_field(m, {key, old_key});
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// Only a JSON boolean counts; 1 or the text "true" gives the fallback.
bool single_flag(const json& m, std::string_view key, bool fallback) {
  const json* v = run_field(m, {key});
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// A finite number, unless it is null or the empty text.
std::optional<double> number_field(const json& m, std::string_view key) {
  const json* v = run_field(m, {key});
  // Turned away before the conversion, so that they mean "not set" and not some number.
  if (!v || v->is_null() || *v == "") return std::nullopt;
  const double n = js_number(*v);
  return std::isfinite(n) ? std::optional(n) : std::nullopt;
}

int level_field(const json& m, std::string_view key) {
  const auto n = number_field(m, key);
  if (!n) return core::SOUND_LEVEL_DEFAULT;
  // Rounded down, then clamped: on the scale of 0 to 10, 7.9 gives 7 and 12 gives 10.
  return static_cast<int>(clamp(std::floor(*n), core::SOUND_LEVEL_MIN, core::SOUND_LEVEL_MAX));
}

}  // namespace

// Accepts an object or a text holding one. Each field falls back on its own, so one bad value does
// not cost the others.
Settings normalize_settings(const json& raw) {
  // Declared out here because m may point to it until the end.
  json parsed;
  const json* m = &raw;
  if (raw.is_string()) {
    parsed = parse_json(raw.get_ref<const std::string&>()).value_or(json());
    m = &parsed;
  }
  static const json EMPTY = json::object();
  // Text that does not parse, or any other non-object, reads as an empty object and so gives the
  // defaults.
  if (!m->is_object()) m = &EMPTY;

  Settings s;
  if (const auto n = number_field(*m, "sensitivity")) s.sensitivity = clamp(*n, SENSITIVITY_MIN, SENSITIVITY_MAX);
  s.vibration = single_flag(*m, "vibration", true);
  s.auto_fire = flag(*m, "auto_fire", "autoFire", true);
  s.music = single_flag(*m, "music", true);
  s.reduce_fx = flag(*m, "reduce_fx", "reduceFx", false);
  s.music_level = level_field(*m, "music_level");
  s.effects_level = level_field(*m, "effects_level");
  return s;
}

Settings load_settings(const Dir& directory) {
  try {
    std::lock_guard lock(persistence_lock());
    return normalize_settings(read_json(path(SETTINGS_FILE, directory)));
  } catch (...) {
    return {};
  }
}

// Replaces the whole file without merging: a key absent from settings is saved at its default, not
// kept from the old file.
SaveResult _save_settings(const json& settings, const Dir& directory, std::chrono::milliseconds wait) {
  try {
    const json cleaned = to_json(normalize_settings(settings));
    RecordUpdate record(path(SETTINGS_FILE, directory), json(), wait);
    if (!record.locked()) return SaveResult::busy;
    return record.write(cleaned) ? SaveResult::saved : SaveResult::failed;
  } catch (...) {
    return SaveResult::failed;
  }
}

bool save_settings(const json& settings, const Dir& directory) {
  return _save_settings(settings, directory, folder_lock_wait()) == SaveResult::saved;
}

// Goes through JSON so that the struct's values are clamped too; the try covers the conversion,
// which can throw.
bool save_settings(const Settings& settings, const Dir& directory) {
  try {
    return save_settings(to_json(settings), directory);
  } catch (...) {
    return false;
  }
}

// Judged by truthy, so the value need not be a boolean, unlike the settings switches. A missing
// key or a failed read means not muted.
bool load_muted(const Dir& directory) {
  try {
    const json v = read_json(path(AUDIO_PREFS, directory), json::object());
    if (!v.is_object()) return false;
    const auto it = v.find("muted");
    return it != v.end() && truthy(*it);
  } catch (...) {
    return false;
  }
}

SaveResult _save_muted(const json& muted, const Dir& directory, std::chrono::milliseconds wait) {
  try {
    RecordUpdate record(path(AUDIO_PREFS, directory), json(), wait);
    if (!record.locked()) return SaveResult::busy;
    // Stored as a plain boolean, whatever type the caller passed.
    return record.write({{"muted", truthy(muted)}}) ? SaveResult::saved : SaveResult::failed;
  } catch (...) {
    return SaveResult::failed;
  }
}

bool save_muted(const json& muted, const Dir& directory) {
  return _save_muted(muted, directory, folder_lock_wait()) == SaveResult::saved;
}

}  // namespace vextaris::storage
