#pragma once
// The four files the game remembers things in: settings, the local top 10,
// the player's choices and progress, and the mute flag. Every read cleans
// what it finds; every write is atomic and reports success. A write waits for
// a second copy of the game to finish with the folder and is refused when it
// does not in time; a damaged file is kept as its damaged copy (see
// record_update.hpp) before a write replaces it. Nothing throws. The game
// itself saves through its queue (pending_saves.hpp), which never waits.
// The storage module, no SDL:
//   records.hpp        the four files (settings.cpp, scores.cpp, player.cpp)
//   pending_saves.hpp  the game's queue of saves, retried until on disk
//   record_update.hpp  one guarded read-modify-write, keeping damaged copies
//   json_read.hpp      tolerant reading and the lenient field rules
//   atomic_write.hpp   the temporary file renamed over the target, and the
//                      process-wide lock
//   folder_lock.hpp    the data folder's lock between copies of the game
//   data_dir.hpp       where the data folder is on each system
// What differs between systems is in src/platform/ (files, file_lock, os).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/initials.hpp"
#include "core/numbers.hpp"
#include "core/sound_levels.hpp"
#include "storage/json_read.hpp"

namespace vextaris::storage {

inline constexpr std::string_view DEFAULT_DIFFICULTY = "NORMAL";
using core::DEFAULT_INITIALS;
inline constexpr int MAX_LOCAL_SCORES = 10;
inline constexpr double SENSITIVITY_MIN = 0.5;
inline constexpr double SENSITIVITY_MAX = 2.0;
inline constexpr double SENSITIVITY_DEFAULT = 1.15;
inline constexpr std::string_view DEFAULT_SHIP = "quetzal";
inline constexpr int MAX_PROGRESS = 999;
inline constexpr std::string_view SETTINGS_FILE = "settings.json";
inline constexpr std::string_view SCORES_FILE = "scores.json";
inline constexpr std::string_view PLAYER_FILE = "player.json";
inline constexpr std::string_view AUDIO_PREFS = "audio.json";

// An empty directory everywhere below means the data folder.
using Dir = std::filesystem::path;

// How a save went: done (also when nothing needed writing), refused for now
// because another copy of the game kept the folder for the whole wait, or
// refused by the system (no space, a read-only folder, a record there that
// cannot be read and so must not be replaced).
enum class SaveResult { saved, busy, failed };

// Cleaning rules, shared with the game-over flow and the leaderboard.
using core::sanitize_initials;
// One of DIFFICULTIES exactly (case counts), else "NORMAL".
std::string sanitize_difficulty(const json& raw);
// One of SHIP_IDS exactly, else "quetzal".
std::string sanitize_ship(const json& raw);
// Null, false, 0, "", [] and {} are false; every other value is true.
using core::truthy;
// The first present field of run, rounded down; fallback when none is
// present or its number is not finite.
double _int_field(const json& run, std::initializer_list<std::string_view> names, double fallback);
// Rounded down and kept within 0 to MAX_PROGRESS; 0 when not a finite number.
int progress_int(const json& value);

struct Settings {
  double sensitivity = SENSITIVITY_DEFAULT;
  bool vibration = true;
  bool auto_fire = true;
  bool music = true;
  bool reduce_fx = false;
  int music_level = core::SOUND_LEVEL_DEFAULT;    // 0 to 10
  int effects_level = core::SOUND_LEVEL_DEFAULT;  // 0 to 10
};
json to_json(const Settings& s);

// A map (or a text holding one) with the old camelCase keys read too;
// anything unusable gives the defaults. The two sound levels are read like
// the sensitivity, rounded down and kept within 0 to 10; a file from before
// they existed simply lacks them.
Settings normalize_settings(const json& raw);
Settings load_settings(const Dir& directory = {});
bool save_settings(const json& settings, const Dir& directory = {});
bool save_settings(const Settings& settings, const Dir& directory = {});
// The saves below with their outcome, waiting at most `wait` for the folder.
SaveResult _save_settings(const json& settings, const Dir& directory, std::chrono::milliseconds wait);

// score and duration_s are whole numbers kept as doubles; the score is
// brought into the game's range (up to SCORE_CAP) on reading, the duration
// keeps any size the file gives it.
struct ScoreEntry {
  std::string name;
  double score = 0;
  std::string difficulty;
  int wave = 1;
  double duration_s = 0;
  std::string created_at;
  std::string replay;  // the run's recording in the replays folder; empty when it has none
};
json to_json(const ScoreEntry& e);
bool operator==(const ScoreEntry& a, const ScoreEntry& b);

// Absent when the row is not a map or its score is not finite or rounded
// down not above 0. A score above SCORE_CAP reads as SCORE_CAP.
std::optional<ScoreEntry> clean_entry(const json& raw);
// At most MAX_LOCAL_SCORES entries, best first, equal scores in file order.
std::vector<ScoreEntry> top_scores(const Dir& directory = {});
// The table as the file holds it; absent when the file is there but could
// not be read cleanly (damaged, unreadable, not a plain file).
std::optional<std::vector<ScoreEntry>> _read_scores(const Dir& directory);
// The new entry's 0-based rank, or absent when it does not enter the table
// (the file is then left as it was) or the write failed. run is the run
// summary as a map; duration_s may also come as durationS, and a plain
// "replay" names its recording.
std::optional<int> add_score(const json& name, const json& run, const Dir& directory = {});
// rank becomes the new entry's place, or absent when the entry is unusable or
// does not enter the table (both saved: nothing had to be written).
SaveResult _add_score(const json& name, const json& run, const Dir& directory, std::chrono::milliseconds wait,
                      std::optional<int>& rank);

struct Player {
  std::string initials{DEFAULT_INITIALS};
  std::string difficulty{DEFAULT_DIFFICULTY};
  std::string ship{DEFAULT_SHIP};
  int max_sector = 0;
  int max_boss_sector = 0;
  bool intro_seen = false;
};
json to_json(const Player& p);
bool operator==(const Player& a, const Player& b);

Player load_player(const Dir& directory = {});

// What save_player changes; a field left null keeps the stored value.
struct PlayerUpdate {
  json initials = nullptr;
  json difficulty = nullptr;
  json ship = nullptr;
  json max_sector = nullptr;       // progress only grows
  json max_boss_sector = nullptr;  // progress only grows
  json intro_seen = nullptr;       // taken by its truth
};
bool save_player(const PlayerUpdate& update, const Dir& directory = {});
SaveResult _save_player(const PlayerUpdate& update, const Dir& directory, std::chrono::milliseconds wait);

bool load_muted(const Dir& directory = {});
bool save_muted(const json& muted, const Dir& directory = {});
SaveResult _save_muted(const json& muted, const Dir& directory, std::chrono::milliseconds wait);

}  // namespace vextaris::storage
