/*
 * Drives a window that shows one plain colour through the shared frame loop. Events change the
 * state the loop works with: running, dirty, the clock fields and the viewport. A resize or
 * fullscreen switch refits the viewport, resets the clock and marks the picture dirty; render
 * repaints it and clears the mark.
 */
#include "app/backdrop_app.hpp"

#include <stdexcept>

#include "app/frame_loop.hpp"

namespace vextaris::app {

BackdropApp::BackdropApp(std::unique_ptr<audio::AudioInterface> audio, leaderboard::LeaderboardInterface* leaderboard,
                         std::string viewport_mode, Window* window, std::optional<DebugStart> debug_start)
    : logical(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888)),
      viewport({LOGICAL_W, LOGICAL_H}, std::move(viewport_mode)),
      window(window),
      audio(std::move(audio)),
      leaderboard(leaderboard),
      debug_start(std::move(debug_start)) {
  // SDL returns null on failure; throwing here lets render use the surface unchecked.
  if (!logical) throw std::runtime_error(std::string("could not create the picture: ") + SDL_GetError());
}

void BackdropApp::run() { run_frame_loop(*this); }

int BackdropApp::advance(double ts) {
  // update_game is the step handed to the clock, so ticks counts the steps run.
  return advance_clock(last_ts, acc, ts, [this] { update_game(); });
}

void BackdropApp::reset_clock() {
  last_ts = 0;
  acc = 0;
}

void BackdropApp::update_game() { ++ticks; }

SDL_Surface* BackdropApp::render() {
  SDL_FillRect(logical.get(), nullptr, SDL_MapRGB(logical->format, BG_RGB.r, BG_RGB.g, BG_RGB.b));
  dirty = false;
  // The surface stays owned by logical; callers must not free it.
  return logical.get();
}

void BackdropApp::handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          // The screen may have lost what it showed: the next frame sends it all.
          if (window) window->repaint();
          fit_viewport();
          reset_clock();
          dirty = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Regaining focus only restarts the timing; the geometry is left as it was.
        case SDL_WINDOWEVENT_SHOWN: reset_clock(); break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      mouse_logical = viewport.to_logical({static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)});
      break;
    case SDL_KEYDOWN: {
      const auto key = e.key.keysym.sym;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // Key repeats are ignored, or holding F11 would keep switching back and forth.
      if (!e.key.repeat && (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))))
        toggle_fullscreen();
      break;
    }
    default: break;
  }
}

void BackdropApp::toggle_fullscreen() {
  if (window)
    window->toggle_fullscreen();
  else
    fullscreen_flag_ = !fullscreen_flag_;
  fit_viewport();
  reset_clock();
  dirty = true;
}

void BackdropApp::fit_viewport() {
  // Without a window the viewport keeps its present fit.
  if (!window) return;
  const auto [w, h] = window->size();
  viewport.fit(w, h);
}

bool BackdropApp::fullscreen() const { return window ? window->fullscreen : fullscreen_flag_; }

void BackdropApp::close() {
  // Exceptions from the audio shutdown stop here, so closing goes on.
  try {
    audio->close();
  } catch (...) {
  }
}

}  // namespace vextaris::app
