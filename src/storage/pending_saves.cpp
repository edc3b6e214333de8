/*
 * Holds each record in memory until it has been written, with one place per kind of record and a
 * list for the scored runs. The save methods and add_score first store the new value and then call
 * flush, which takes the data folder once, tries what is queued in a fixed order and drops only
 * what was written. _note turns each result into the state of that record's slot. poll reads those
 * slots to decide whether a frame calls for another flush, and score_state reads the runs' slot to
 * say how a run stands.
 */
#include "storage/pending_saves.hpp"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "storage/atomic_write.hpp"
#include "storage/data_dir.hpp"
#include "storage/folder_lock.hpp"

namespace vextaris::storage {

namespace {

constexpr std::chrono::milliseconds NO_WAIT{0};

// The last run's recording as the messages name it, from the data folder.
std::string last_replay_file() { return std::string(REPLAYS_DIR) + "/" + std::string(LAST_REPLAY); }

// A newer update over a queued one: the newer choices win, progress keeps
// the larger value.
void merge(PlayerUpdate& into, const PlayerUpdate& u) {
  // Null means the update leaves that field alone, so the queued choice survives.
  for (auto field :
       {&PlayerUpdate::initials, &PlayerUpdate::difficulty, &PlayerUpdate::ship, &PlayerUpdate::intro_seen})
    if (!(u.*field).is_null()) into.*field = u.*field;
  // With 7 queued, an update of 5 keeps 7 and one of 9 gives 9. A value that meets an empty field
  // is copied as it came; _save_player cleans it later.
  for (auto field : {&PlayerUpdate::max_sector, &PlayerUpdate::max_boss_sector}) {
    if ((u.*field).is_null()) continue;
    into.*field =
        (into.*field).is_null() ? u.*field : json(std::max(progress_int(into.*field), progress_int(u.*field)));
  }
}

}  // namespace

PendingSaves::PendingSaves(Dir directory) : dir_(std::move(directory)) {}

void PendingSaves::save_settings(const Settings& settings) {
  settings_ = settings;
  flush();
}

void PendingSaves::save_player(const PlayerUpdate& update) {
  if (player_)
    merge(*player_, update);
  else
    player_ = update;
  flush();
}

void PendingSaves::save_muted(bool muted) {
  muted_ = muted;
  flush();
}

void PendingSaves::save_last_replay(Bytes bytes) {
  last_replay_ = std::move(bytes);
  flush();
}

PendingSaves::Ticket PendingSaves::add_score(const std::string& name, const json& run, Bytes replay) {
  // Tickets only count up, so one is not reused after its run has left the queue.
  const Ticket ticket = next_++;
  std::string replay_name = replay.empty() ? std::string() : new_replay_name();
  runs_.push_back({ticket, name, run, std::move(replay_name), std::move(replay)});
  flush();
  return ticket;
}

// Changes memory only and starts no write; the next try carries the new name.
void PendingSaves::rename_score(Ticket ticket, const std::string& name) {
  for (Run& r : runs_)
    if (r.ticket == ticket) r.name = name;
}

PendingSaves::State PendingSaves::score_state(Ticket ticket) const {
  const bool queued = std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.ticket == ticket; });
  // Runs leave the queue by being saved, so a ticket not found there counts as saved.
  if (!queued) return State::saved;
  // All queued runs share one slot, so they are refused or waiting together.
  return runs_slot_.refused() ? State::refused : State::waiting;
}

bool PendingSaves::empty() const { return !settings_ && !player_ && !muted_ && !last_replay_ && runs_.empty(); }

void PendingSaves::poll() {
  // One held-up record is enough to set off a flush of everything queued.
  const auto held_up = [](const Slot& s) { return s.last == SaveResult::busy; };
  if ((settings_ && held_up(settings_slot_)) || (player_ && held_up(player_slot_)) ||
      (muted_ && held_up(muted_slot_)) || (last_replay_ && held_up(last_replay_slot_)) ||
      (!runs_.empty() && held_up(runs_slot_)))
    flush();
}

void PendingSaves::flush(std::chrono::milliseconds wait) {
  if (empty()) return;
  try {
    // The folder is taken once for every record; each save below takes it
    // again without waiting, which the holder always may.
    std::lock_guard process(persistence_lock());
    FolderLock folder(path(SCORES_FILE, dir_).parent_path(), wait);
    // When the folder is not held, nothing is written, yet each queued record is noted as busy, so
    // its count of tries goes on.
    const bool held = folder.held();
    const auto attempt = [&](Slot& slot, std::string_view file, const auto& save) {
      const SaveResult r = held ? save() : SaveResult::busy;
      _note(slot, r, file);
      return r == SaveResult::saved;
    };
    if (player_ && attempt(player_slot_, PLAYER_FILE, [&] { return _save_player(*player_, dir_, NO_WAIT); }))
      player_.reset();
    if (settings_ &&
        attempt(settings_slot_, SETTINGS_FILE, [&] { return _save_settings(to_json(*settings_), dir_, NO_WAIT); }))
      settings_.reset();
    if (muted_ && attempt(muted_slot_, AUDIO_PREFS, [&] { return _save_muted(*muted_, dir_, NO_WAIT); }))
      muted_.reset();
    if (last_replay_ && attempt(last_replay_slot_, last_replay_file(),
                                [&] { return _save_replay(LAST_REPLAY, *last_replay_, dir_, NO_WAIT); }))
      last_replay_.reset();
    if (!runs_.empty()) {
      std::vector<Run> left;
      SaveResult worst = SaveResult::saved;
      for (Run& r : runs_) {
        std::optional<int> rank;
        const SaveResult res =
            held ? _add_recorded_score(r.name, r.run, r.replay_name, r.replay, dir_, NO_WAIT, rank) : SaveResult::busy;
        if (res == SaveResult::saved) continue;
        // One failed run marks the whole slot as failed: failed then busy stays failed, and busy
        // then failed becomes failed.
        if (worst != SaveResult::failed) worst = res;
        left.push_back(std::move(r));
      }
      runs_ = std::move(left);
      _note(runs_slot_, worst, SCORES_FILE);
    }
  } catch (...) {
    // Whatever is still queued is tried again later.
  }
}

bool PendingSaves::finish(std::chrono::milliseconds wait) {
  flush(wait);
  if (empty()) return true;
  try {
    const auto lost = [&](bool queued, std::string_view file) {
      if (queued) std::cerr << path(file, dir_).string() << ": could not be saved before quitting; lost" << std::endl;
    };
    lost(player_.has_value(), PLAYER_FILE);
    lost(settings_.has_value(), SETTINGS_FILE);
    lost(muted_.has_value(), AUDIO_PREFS);
    lost(last_replay_.has_value(), last_replay_file());
    lost(!runs_.empty(), SCORES_FILE);
  } catch (...) {
  }
  return false;
}

void PendingSaves::_note(Slot& slot, SaveResult result, std::string_view file) {
  if (result == SaveResult::saved) {
    // Starting afresh clears told as well, so a refusal after a good save is reported again.
    slot = {};
    return;
  }
  // Only an unbroken row of busy tries counts: the 120th in a row reaches PATIENCE, while a failed
  // try sets the count back to 0.
  slot.busy_tries = result == SaveResult::busy ? slot.busy_tries + 1 : 0;
  slot.last = result;
  if (!slot.refused() || slot.told) return;
  slot.told = true;
  try {
    std::cerr << path(file, dir_).string()
              << (result == SaveResult::busy ? ": another copy of the game keeps the folder"
                                             : ": the system refused to write it")
              << "; the game keeps it and tries again at the next save" << std::endl;
  } catch (...) {
  }
}

}  // namespace vextaris::storage
