#pragma once
// The shell's window folder. Here: the real window and presenting a frame.
// viewport.hpp: window pixels to logical ones and back. frame_loop.hpp: the
// fixed-step clock and the loop. scale.hpp, damage.hpp, present_path.hpp,
// renderer_probe.hpp, window_manager.hpp: scaling, changed rows, the choice
// of GPU or surface, the probe of SDL's renderer, fullscreen without a
// window manager. pixels.hpp: the cursor and the veil.
//
// The real display window and the way frames reach it. On a real GPU the
// logical picture is uploaded to a streaming texture and scaled on the way
// to the screen; everywhere else it is scaled by our own code straight into
// the window surface, whose letterbox bars are painted only when the
// geometry changes.
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <SDL.h>

#include "app/window/damage.hpp"
#include "app/window/present_path.hpp"
#include "app/window/scale.hpp"
#include "app/window/viewport.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

class Window {
 public:
  explicit Window(bool fullscreen = false, std::pair<int, int> size = {LOGICAL_W, LOGICAL_H});

  bool fullscreen() const { return fullscreen_; }
  // The size to come back to from fullscreen.
  std::pair<int, int> windowed_size() const { return windowed_size_; }

  std::pair<int, int> size() const;
  void toggle_fullscreen();
  // With `changed`, the logical rectangles (inside the picture, possibly
  // overlapping, possibly none) outside which `logical` equals the picture
  // given last: the surface path then writes and sends only the window
  // pixels that show them, and keeps no copy of the picture to compare.
  // Without it the surface path finds the changed rows itself.
  void present(SDL_Surface* logical, Viewport& viewport,
               std::optional<std::span<const SDL_Rect>> changed = std::nullopt);
  // The next present paints the bars again and sends the whole window.
  void repaint() { presented_.reset(); }
  // The window surface itself, when a picture of `format` can be drawn
  // straight into it: the surface path, a window exactly the picture's size
  // in that 32-bit format, nothing to lock. Null otherwise: the picture is
  // drawn on a surface of its own and presented. Drawing straight in saves
  // copying every changed pixel once more.
  SDL_Surface* drawing_surface(Uint32 format);
  // Sends what was drawn straight into the window surface: the `changed`
  // window rectangles, or all of it the first time, after a new surface or
  // a repaint, or when the last update failed.
  void present_drawn(std::optional<std::span<const SDL_Rect>> changed);

  PresentPath path() const { return path_; }
  // The renderer SDL chose and, for OpenGL, the driver's renderer string.
  const std::string& renderer_description() const { return renderer_description_; }
  // A copy of what the last present put on the screen (ARGB8888), for
  // checking pixels; null when nothing can be read back.
  platform::SurfacePtr read_screen() const;

  SDL_Window* sdl_window() const { return window_.get(); }
  SDL_Renderer* sdl_renderer() const { return renderer_.get(); }
  bool has_cursor() const { return cursor_ != nullptr; }
  bool has_icon() const { return has_icon_; }

 private:
  struct Geometry {
    int w = 0, h = 0;
    Rect dest;
    SDL_Surface* screen = nullptr;
    bool operator==(const Geometry&) const = default;
  };

  void create_display();
  // Shows the window that was opened hidden for fullscreen, made fullscreen.
  void show_fullscreen();
  // Fullscreen without a window manager to do it: a borderless window over
  // the whole screen, and back.
  void cover_screen();
  void uncover_screen();
  bool open_gpu_renderer(bool forced);
  void present_gpu(SDL_Surface* logical, Viewport& viewport);
  void present_surface(SDL_Surface* logical, Viewport& viewport, std::optional<std::span<const SDL_Rect>> changed);
  // Rare screens of other than 32 bits a pixel: SDL converts and scales.
  void present_by_sdl(SDL_Surface* logical, SDL_Surface* screen, const Geometry& now, Uint32 bg);
  // The logical picture in `format`, converted through a kept buffer when needed.
  SDL_Surface* in_format(SDL_Surface* logical, Uint32 format);

  bool fullscreen_;
  std::pair<int, int> windowed_size_;
  PresentPath path_ = PresentPath::surface;
  std::string renderer_description_;
  platform::WindowPtr window_;
  platform::RendererPtr renderer_;
  platform::TexturePtr texture_;
  platform::SurfacePtr upload_;  // conversion buffer for surfaces of another format
  platform::CursorPtr cursor_;
  std::optional<Geometry> presented_;  // absent: the bars are due
  bool bars_shown_ = false;            // the bars of presented_ have reached the screen
  Scaler scaler_;
  RowDamage damage_;  // what the window surface shows, to send only changed rows
  // The window surface shows the picture given last, scaled as now: the
  // caller's changed rectangles can be trusted.
  bool current_ = false;
  bool has_icon_ = false;
  bool covering_ = false;  // fullscreen by cover_screen
};

}  // namespace vextaris::app
