#pragma once
// The game's saves, kept until they are on disk. A save the system refuses
// (a full disk, a read-only folder) or one that finds another copy of the
// game holding the folder is not lost: it stays queued and is tried again at
// the next save of any record, every frame while the folder is held, and
// once more, waiting for the folder, when the game quits. Nothing here ever
// waits unless told to, so the frame loop never stalls on a file.
//
// Not thread-safe: the App calls it from the main thread only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/records.hpp"
#include "storage/replays.hpp"

namespace vextaris::storage {

class PendingSaves {
 public:
  // Tries in a row that find the folder held before a save counts as refused:
  // two seconds of frames, as long as a write once waited for the folder.
  static constexpr int PATIENCE = 120;

  explicit PendingSaves(Dir directory = {});

  // Each queues its record (a later settings or mute value replaces a queued
  // one; a player update is merged into the queued one) and then tries
  // everything queued, without waiting.
  void save_settings(const Settings& settings);
  void save_player(const PlayerUpdate& update);
  void save_muted(bool muted);
  // The last run's recording, replacing a queued one.
  void save_last_replay(Bytes bytes);
  // A run for the local top 10, with its recording when there is one (a
  // file of its own, which the row names); the ticket follows it.
  using Ticket = std::uint64_t;
  Ticket add_score(const std::string& name, const json& run, Bytes replay = {});
  // The queued run under other initials; nothing once it is saved.
  void rename_score(Ticket ticket, const std::string& name);

  // A run's save: in the table (or too low for it), waiting for the folder, or
  // refused: by the system, or by a folder held for PATIENCE tries.
  enum class State { saved, waiting, refused };
  State score_state(Ticket ticket) const;

  // Once a frame: tries again what found the folder held, without waiting.
  // What the system refused waits for the next save or flush.
  void poll();
  // Tries everything queued once, waiting up to `wait` in all for the folder.
  void flush(std::chrono::milliseconds wait = {});
  // The last try, at quitting: a flush, then a line on standard error for
  // each record that is lost all the same. True when nothing was lost.
  bool finish(std::chrono::milliseconds wait);
  bool empty() const;

 private:
  // How one record's saves are going; its refusal is told once on standard error.
  struct Slot {
    SaveResult last = SaveResult::saved;
    int busy_tries = 0;
    bool told = false;
    bool refused() const { return last == SaveResult::failed || (last == SaveResult::busy && busy_tries >= PATIENCE); }
  };
  struct Run {
    Ticket ticket;
    std::string name;
    json run;
    std::string replay_name;  // its recording's file, named once for every try
    Bytes replay;
  };
  void _note(Slot& slot, SaveResult result, std::string_view file);

  Dir dir_;
  std::optional<Settings> settings_;
  std::optional<PlayerUpdate> player_;
  std::optional<bool> muted_;
  std::optional<Bytes> last_replay_;
  std::vector<Run> runs_;
  Ticket next_ = 1;
  Slot settings_slot_, player_slot_, muted_slot_, last_replay_slot_, runs_slot_;
};

}  // namespace vextaris::storage
