#include <algorithm>
#include <cmath>

#include "app/state/app.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include "core/run_summary.hpp"
#include "core/story_data.hpp"
#include "core/upgrades.hpp"
#include "platform/utf8.hpp"

namespace vextaris::app {

namespace {

// One entry of a table for a draw in [0, 1).
template <class Table>
std::string pick(const Table& table, double d) {
  const double i = std::floor(d * static_cast<double>(table.size()));
  const std::size_t k = i > 0 ? std::min(table.size() - 1, static_cast<std::size_t>(i)) : 0;
  return std::string(table[k]);
}

// The last two parts of a folder for the share line: "Pictures/VextarisKORVANE".
// Windows paths come with back-slashes; "." and ".." are resolved as a path
// normalisation would, and empty parts dropped.
std::string folder_tail(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (const char c : path) {
    if (c == '/' || c == '\\')
      flush();
    else
      part += c;
  }
  flush();
  if (parts.empty()) return "";
  if (parts.size() == 1) return parts.back();
  return parts[parts.size() - 2] + "/" + parts.back();
}

}  // namespace

void App::render_game_over() {
  if (game_) {
    bump_progress(game_.get());
    last_fresh = core::unlock_check(progress_stats(progress_), unlocked_at_start_);
  }
  // Once per run: coming back to this screen keeps the pair already shown.
  if (over_line.empty()) {
    const core::Rng rng = random_source();
    over_line = pick(core::GAME_OVER_LINES, rng());
    over_hint = "CONSEJO: " + pick(core::HINTS, rng());
  }
}

void App::enter_game_over() {
  finish_recording();
  render_game_over();
  initials_ = platform::utf8_prefix(stored_initials_, 3);
  initials_sel_ = true;
  initials_focus_ = !score_saved_ && game_ && game_->score > 0;
}

void App::save_current_record() {
  if (score_saved_ || !game_ || game_->score <= 0) return;
  const std::string name = storage::sanitize_initials(initials_);
  stored_initials_ = name;
  if (record_ticket) {
    // Refused before: the same run tries again, under the initials now typed.
    saves_.rename_score(*record_ticket, name);
    saves_.save_player({.initials = name});
  } else {
    saves_.save_player({.initials = name});
    const nlohmann::json run = game_->run_summary();
    // The recording goes with the row, in a file of its own the row names,
    // and with the run to the board, which proves the score by it.
    const storage::Bytes replay = recording_done_ ? core::write_replay(recording_) : storage::Bytes{};
    record_ticket = saves_.add_score(name, run, replay);
    // Impossible runs and debug starts stay on this machine; the board has
    // its own way of trying again, so it gets the run once, whatever the disk does.
    if (core::is_plausible_run(run) && !debug_run) {
      nlohmann::json sent = run;
      if (!replay.empty()) sent["replay"] = nlohmann::json::binary(replay);
      record_sent = leaderboard_->submit(name, sent);
    }
  }
  record_t0 = anim_tick_;
  follow_record(true);
}

void App::follow_record(bool pressed) {
  if (!record_ticket || score_saved_) return;
  switch (saves_.score_state(*record_ticket)) {
    case storage::PendingSaves::State::saved:
      score_saved_ = true;
      audio_->powerup();
      // The form is gone: its field and button no longer take the keyboard.
      initials_focus_ = false;
      if (over_focus_ == "save") over_focus_ = "share";
      dirty_ = true;
      break;
    case storage::PendingSaves::State::refused:
      if (pressed) audio_->warn();
      dirty_ = true;
      break;
    case storage::PendingSaves::State::waiting: break;
  }
}

void App::save_widget() {
  const bool was_focused = over_focus_ == "save";
  save_current_record();
  initials_focus_ = false;
  // Refused, the button stays for another try and keeps the focus.
  if (was_focused && score_saved_) over_focus_ = game_ && game_->score > 0 ? "share" : "retry";
}

std::vector<std::string> App::over_actions() const {
  const long long score = game_ ? game_->score : 0;
  std::vector<std::string> ids;
  if (score > 0 && !score_saved_) ids.emplace_back("save");
  if (score > 0) ids.emplace_back("share");
  ids.emplace_back("retry");
  ids.emplace_back("over_menu");
  return ids;
}

void App::move_over_focus(int step) {
  const std::vector<std::string> ids = over_actions();
  const auto at = over_focus_ ? std::find(ids.begin(), ids.end(), *over_focus_) : ids.end();
  if (at == ids.end()) {
    over_focus_ = step > 0 ? ids.front() : ids.back();
    return;
  }
  const auto n = static_cast<long long>(ids.size());
  over_focus_ = ids[static_cast<std::size_t>(core::floor_mod((at - ids.begin()) + step, n))];
}

void App::share_card() {
  if (!game_ || game_->score <= 0) return;
  audio_->select();
  nlohmann::json run = game_->run_summary();
  if (game_->sector != 0) run["wave"] = game_->sector;
  run["best_combo"] = game_->best_combo;
  ShareState result;
  try {
    // A fullscreen window would hide the file manager behind it.
    const std::optional<ShareResult> r = sharer_ ? sharer_(run, stored_initials_, !fullscreen()) : std::nullopt;
    if (r && r->ok) static_cast<ShareResult&>(result) = *r;
  } catch (...) {
    // A failed card is reported on the screen, never raised.
  }
  result.t0 = anim_tick_;
  share_ = std::move(result);
#if defined(__GLIBC__)
  // The card's surfaces are several megabytes each and freed at once; hand
  // that memory back rather than let the allocator keep it for the next share.
  malloc_trim(0);
#endif
}

std::pair<std::string, bool> App::share_message() const {
  std::pair<std::string, bool> line{"", false};
  if (share_) {
    const long long age = anim_tick_ - share_->t0;
    if (!share_->ok) {
      if (age < SHARE_ERROR_TICKS) line = {"NO SE PUDO CREAR LA IMAGEN", true};
    } else if (age < SHARE_MAIN_TICKS) {
      line = {share_->copied ? "TARJETA GUARDADA - TEXTO COPIADO" : "TARJETA GUARDADA", false};
    } else if (age < SHARE_FOLDER_TICKS && share_->folder) {
      const std::string tail = folder_tail(*share_->folder);
      if (!tail.empty()) line = {"CARPETA: " + tail, false};
    }
  }
  if (!record_ticket || score_saved_) return line;
  // The record's line until it is saved, unless a newer share line is showing.
  if (!line.first.empty() && share_->t0 >= record_t0) return line;
  if (saves_.score_state(*record_ticket) == storage::PendingSaves::State::refused)
    return {std::string(RECORD_REFUSED), true};
  return {std::string(RECORD_SAVING), false};
}

}  // namespace vextaris::app
