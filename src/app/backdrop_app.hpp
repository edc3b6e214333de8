#pragma once
// The application object the frame loop drives until the full App exists:
// it owns the logical picture, follows the window's geometry and shows the
// backdrop until the window is closed.
#include <optional>
#include <string>

#include <SDL.h>

#include <memory>
#include "app/cli.hpp"
#include "app/viewport.hpp"
#include "app/window.hpp"

#include "audio/audio_interface.hpp"
#include "leaderboard/leaderboard_interface.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

class BackdropApp {
 public:
  BackdropApp(std::unique_ptr<audio::AudioInterface> audio, leaderboard::LeaderboardInterface* leaderboard,
              std::string viewport_mode, Window* window, std::optional<DebugStart> debug_start);

  // Loop fields.
  bool running = true;
  bool dirty = true;
  double last_ts = 0;
  double acc = 0;
  platform::SurfacePtr logical;
  Viewport viewport;
  Window* window;
  std::optional<PointF> mouse_logical;

  std::unique_ptr<audio::AudioInterface> audio;
  leaderboard::LeaderboardInterface* leaderboard;  // not owned
  std::optional<DebugStart> debug_start;
  long long ticks = 0;

  void run();
  int advance(double ts);
  void reset_clock();
  void update_game();
  SDL_Surface* render();
  void handle_event(const SDL_Event& e);
  void toggle_fullscreen();
  bool fullscreen() const;
  // Fits the viewport to the window's current size (when there is a window).
  void fit_viewport();
  void close();

 private:
  bool fullscreen_flag_ = false;  // stands in when there is no window
};

}  // namespace vextaris::app
