/*
 * Maps a state to its screen object and holds what the screens share: the key helpers and the
 * default mouse press. The screens are built once, on the first lookup, and handed out as const
 * references, so whatever a press changes is written to the App.
 */
#include "app/state/screen.hpp"

#include <algorithm>
#include <array>

#include "app/state/app.hpp"
#include "app/state/screens_all.hpp"

namespace vextaris::app {

int key_step(std::string_view name) {
  if (is_key(name, {"arrowleft", "arrowup", "a", "w"})) return -1;
  if (is_key(name, {"arrowright", "arrowdown", "d", "s"})) return 1;
  return 0;
}

bool is_key(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Hit-tests the App's logical mouse position, not the window point passed in. A press on no widget
// clears pressed_id_, so no earlier press stays pending.
void Screen::mouse_down(App& app, PointF) const {
  app.over_focus_.reset();
  const std::optional<screens::Widget> w = app.hit_widget(app.mouse_logical_);
  app.pressed_id_ = w ? std::optional<std::string>(w->id) : std::nullopt;
  // The initials box takes the keyboard; a press anywhere else lets it go.
  const bool field = w && w->kind == "input";
  app.initials_focus_ = field;
  if (field) app.initials_sel_ = true;
  app.dirty_ = true;
}

const Screen& screen_of(State s) {
  static const TitleScreen title;
  static const ControlsScreen controls;
  static const ScoresScreen scores;
  static const SettingsScreen settings;
  static const ShipsScreen ships;
  static const StoryScreen story;
  static const PlayScreen play;
  static const UpgradeScreen upgrade;
  static const PauseScreen pause;
  static const OverScreen over;
  static const ReplayScreen replay;
  // In the order of STATES.
  static const std::array<const Screen*, STATES.size()> table{&title, &controls, &scores, &settings, &ships, &story,
                                                              &play,  &upgrade,  &pause,  &over,     &replay};
  return *table[static_cast<std::size_t>(s)];
}

}  // namespace vextaris::app
