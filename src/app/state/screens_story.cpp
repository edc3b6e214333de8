// The story pages and the upgrade choice.
#include <algorithm>

#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"
#include "core/autopilot.hpp"
#include "fx/banner.hpp"

namespace vextaris::app {

// Any key advances the story; escape alone passes true.
void StoryScreen::key(App& app, std::string_view name, Uint16) const { app.story_advance(name == "escape"); }

void StoryScreen::tick(App& app) const {
  ++app.story_age_;
  // The age is counted first and the test is strict, so from 0 the autopilot waits DELAY full
  // ticks and acts on the next.
  if (app.autopilot_ && app.story_age_ > AUTOPILOT_STORY_DELAY) app.story_advance(true);
  // The state is read again because the advance above may have left the story.
  if (app.state_ == State::STORY && !app.story_done()) app.story_chars += fx::TYPE_RATE;
  app.renderer_->update(nullptr);
}

audio::MusicCue StoryScreen::music() const { return audio::MusicCue::menu; }

void StoryScreen::mouse_down(App& app, PointF) const { app.story_advance(false); }

void UpgradeScreen::key(App& app, std::string_view name, Uint16) const {
  const int step = key_step(name);
  if (name == "1" || name == "2" || name == "3") {
    // The keys 1 to 3 become the indices 0 to 2.
    app.pick_upgrade(name[0] - '1');
  } else if (step != 0) {
    app.audio_->select();
    app.set_up_idx(app.up_idx + step);
  } else if (is_confirm(name)) {
    app.pick_upgrade(app.up_idx);
  } else if (name == "shift") {
    app.up_finish_typing();
  }
}

void UpgradeScreen::tick(App& app) const {
  if (!app.game_) {
    app.renderer_->update(nullptr);
    return;
  }
  ++app.up_ticks_;
  // The max turns a negative answer from the autopilot into the first card.
  if (app.autopilot_ && app.up_ticks_ > AUTOPILOT_UPGRADE_DELAY)
    app.pick_upgrade(std::max(0, core::autopilot_pick_upgrade(*app.game_)));
  // A pick may have closed this screen; stepping on would then run the game once more under the
  // wrong state.
  if (app.state_ != State::UPGRADE) return;
  // The count may pass the text's length by less than one TYPE_RATE, then stops growing.
  if (app.up_chars < static_cast<double>(fx::count_chars(app.up_lines_))) app.up_chars += fx::TYPE_RATE;
  // The game keeps stepping with empty input while the choice is open.
  app.step_game(core::Input{});
  app.renderer_->update(app.game_.get());
}

audio::MusicCue UpgradeScreen::music() const { return audio::MusicCue::playing; }

}  // namespace vextaris::app
