#pragma once
// One object per application state: what its keys do, what a pad is in it,
// what one tick advances, what lies under its panel, which panel it draws and
// the music it asks for. The App keeps the state and hands each of these
// questions to the screen of its current state; the screens keep nothing.
#include <SDL.h>

#include <initializer_list>
#include <string_view>

#include "app/input/pad_map.hpp"
#include "app/window/viewport.hpp"
#include "audio/music_plan.hpp"
#include "screens/panels.hpp"

namespace vextaris::app {

class App;
enum class State;

// What the frame shows under the panel.
struct Backdrop {
  enum class Scene { sky, game, demo } scene = Scene::sky;  // sky: the backdrop's sky and stars alone
  bool veil = false;                                        // dithered over, so that the panel stays readable
  bool shake = false;                                       // the camera shake of play
  bool banner = true;                                       // the wave banner or card over the game
};

class Screen {
 public:
  virtual ~Screen() = default;
  // A key by name, after the keys every screen shares (fullscreen, mute).
  virtual void key(App& app, std::string_view name, Uint16 mod) const = 0;
  // One tick of the App in this state.
  virtual void tick(App& app) const = 0;
  virtual PadMode pad_mode(const App&) const { return PadMode::MENU; }
  // By default the quiet sky under the veil, as behind every plain menu.
  virtual Backdrop backdrop() const { return {Backdrop::Scene::sky, true}; }
  // The panel drawn on top; null for none.
  virtual screens::Panel panel() const = 0;
  // The music this screen asks for.
  virtual audio::MusicCue music() const = 0;
  // Key presses switch the panel to its keyboard highlight.
  virtual bool keyboard_highlight() const { return false; }
  // A left press at a logical point (absent outside the picture); `at` is
  // the window point. By default a press on the panel's widgets.
  virtual void mouse_down(App& app, PointF at) const;
  // The pointer moved to the window point `at`.
  virtual void mouse_move(App&, PointF) const {}
  // A release on the pressed widget activates it; not in play.
  virtual bool takes_clicks() const { return true; }
};

// The screen of a state.
const Screen& screen_of(State s);

// The keys that step a highlight back (-1: left, up, a, w) or on (+1); 0 for others.
int key_step(std::string_view name);
bool is_key(std::string_view name, std::initializer_list<std::string_view> names);
// Enter and the space bar take the highlighted choice.
inline bool is_confirm(std::string_view name) { return name == "enter" || name == " "; }

}  // namespace vextaris::app
