#include <algorithm>
#include <cstdio>

#include "app/state/app.hpp"
#include "core/story_data.hpp"
#include "fx/banner.hpp"

namespace vextaris::app {

void App::show_story(std::string title, std::vector<Page> pages, std::function<void()> cb) {
  story_title = std::move(title);
  story_pages_ = std::move(pages);
  story_idx_ = 0;
  story_lines = story_pages_.empty() ? Page{} : story_pages_.front();
  story_chars = 0;
  story_cb_ = std::move(cb);
  story_age_ = 0;
  set_state(State::STORY);
}

bool App::story_done() const { return story_chars >= static_cast<double>(fx::count_chars(story_lines)); }

void App::story_advance(bool everything) {
  // An early key press (the one that opened the story, often) skips nothing.
  if (state_ != State::STORY || story_age_ < STORY_SKIP_GUARD) return;
  if (!everything && !story_done()) {
    story_chars = static_cast<double>(fx::count_chars(story_lines));
    return;
  }
  if (!everything && story_idx_ + 1 < static_cast<int>(story_pages_.size())) {
    ++story_idx_;
    story_lines = story_pages_[static_cast<std::size_t>(story_idx_)];
    story_chars = 0;
    return;
  }
  // Taken out first: the continuation may open another story.
  std::function<void()> cb = std::move(story_cb_);
  story_cb_ = nullptr;
  audio_->select();
  if (cb) cb();
}

void App::enter_upgrade_ui() {
  if (!game_ || game_->state != core::GameState::upgrade) return;
  // Only the first pass through sector 5 ends the cycle; its later laps
  // (9, 13, ...) reuse the sector's texts but not the ending.
  if (game_->sector == core::LAST_SECTOR && !ending_shown_) {
    ending_shown_ = true;
    const auto& e = core::ENDING;
    show_story("EL CICLO SE CIERRA", {Page(e.begin(), e.begin() + 3), Page(e.begin() + 3, e.end())},
               [this] { enter_upgrade_ui(); });
    return;
  }
  bump_progress(game_.get());
  char title[48];
  std::snprintf(title, sizeof title, "SECTOR %lld COMPLETO", game_->sector);
  up_title = title;
  const auto& outro = core::sector_entry(static_cast<double>(game_->sector)).outro;
  up_lines_.assign(outro.begin(), outro.end());
  up_chars = 0;
  up_idx = 0;
  up_ticks_ = 0;
  set_state(State::UPGRADE);
}

void App::pick_upgrade(int i) {
  // A key still held from the boss fight must not take a card unseen.
  if (state_ != State::UPGRADE || !game_ || up_ticks_ < UPGRADE_GUARD) return;
  if (i < 0 || i >= static_cast<int>(game_->upgrade_options.size())) return;
  // The card is taken by a recorded step, as a recording takes it.
  core::Input take;
  take.pick = i;
  step_game(take);
  if (game_->state == core::GameState::upgrade) return;
  audio_->powerup();
  bump_progress(game_.get());
  set_state(State::PLAYING);
  reset_clock();
}

void App::set_up_idx(int i) {
  const auto n = static_cast<long long>(game_ ? game_->upgrade_options.size() : 0);
  if (n > 0) up_idx = static_cast<int>(core::floor_mod(i, n));
}

void App::up_finish_typing() { up_chars = static_cast<double>(fx::count_chars(up_lines_)); }

}  // namespace vextaris::app
