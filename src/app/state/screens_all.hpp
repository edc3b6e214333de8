#pragma once
// The eleven screens, declared together for the table of screen.cpp. The
// title and the menus behind it are in screens_menu.cpp, play and pause in
// screens_play.cpp, the story and upgrade screens in screens_story.cpp, game
// over in screens_over.cpp and the viewer of recordings in screens_replay.cpp.
#include "app/state/screen.hpp"
#include "core/game.hpp"

namespace vextaris::app {

class TitleScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  PadMode pad_mode(const App&) const override { return PadMode::TITLE; }
  Backdrop backdrop() const override { return {Backdrop::Scene::demo, true, false}; }
  screens::Panel panel() const override { return screens::panel_start; }
  audio::MusicCue music() const override;
  bool keyboard_highlight() const override { return true; }
};

// Controls and scores: a panel to read and a way back.
class ReadScreen : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
};

class ControlsScreen final : public ReadScreen {
 public:
  screens::Panel panel() const override { return screens::panel_controls; }
  audio::MusicCue music() const override;
};

class ScoresScreen final : public ReadScreen {
 public:
  // Up and down walk the rows that have a recording; confirm watches it.
  void key(App& app, std::string_view name, Uint16 mod) const override;
  screens::Panel panel() const override { return screens::panel_scores; }
  audio::MusicCue music() const override;
};

class SettingsScreen final : public ReadScreen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  screens::Panel panel() const override { return screens::panel_settings; }
  audio::MusicCue music() const override;
};

class ShipsScreen final : public ReadScreen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  screens::Panel panel() const override { return screens::panel_ships; }
  audio::MusicCue music() const override;
  bool keyboard_highlight() const override { return true; }
};

class StoryScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  screens::Panel panel() const override { return screens::panel_story; }
  audio::MusicCue music() const override;
  void mouse_down(App& app, PointF at) const override;
};

class PlayScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  PadMode pad_mode(const App&) const override { return PadMode::PLAY; }
  Backdrop backdrop() const override { return {Backdrop::Scene::game, false, true}; }
  screens::Panel panel() const override { return nullptr; }
  audio::MusicCue music() const override;
  void mouse_down(App& app, PointF at) const override;
  void mouse_move(App& app, PointF at) const override;
  bool takes_clicks() const override { return false; }

 private:
  // The game in its own upgrade state while the boss's fall plays out.
  static void upgrade_wait(App& app, core::Game& g);
  // The tick's input: the autopilot's (firing the EMP it asks for) or the held keys and mouse.
  static core::Input tick_input(App& app, core::Game& g);
};

class UpgradeScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  Backdrop backdrop() const override { return {Backdrop::Scene::game, true, false}; }
  screens::Panel panel() const override { return screens::panel_upgrade; }
  // The music stays that of play.
  audio::MusicCue music() const override;
  bool keyboard_highlight() const override { return true; }
};

class PauseScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  // The banner waits behind the panel instead of sticking out of it.
  Backdrop backdrop() const override { return {Backdrop::Scene::game, false, false, false}; }
  screens::Panel panel() const override { return screens::panel_pause; }
  audio::MusicCue music() const override;
};

class OverScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  PadMode pad_mode(const App& app) const override;
  Backdrop backdrop() const override { return {Backdrop::Scene::game, false, false}; }
  screens::Panel panel() const override { return screens::panel_over; }
  audio::MusicCue music() const override;
};

// A recording played again over the field, as its run was played.
class ReplayScreen final : public Screen {
 public:
  void key(App& app, std::string_view name, Uint16 mod) const override;
  void tick(App& app) const override;
  Backdrop backdrop() const override { return {Backdrop::Scene::game, false, true}; }
  screens::Panel panel() const override { return screens::panel_replay; }
  audio::MusicCue music() const override;
  void mouse_down(App& app, PointF at) const override;

 private:
  // One tick of play's frame rules with the next recorded step for input.
  void frame(App& app, core::Game& g) const;
};

}  // namespace vextaris::app
