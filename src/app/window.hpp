#pragma once
// The real display window. The logical picture is uploaded once a frame to a
// streaming texture and scaled by nearest neighbour on the way to the screen.
#include <optional>
#include <utility>

#include <SDL.h>

#include "app/viewport.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

class Window {
 public:
  explicit Window(bool fullscreen = false, std::pair<int, int> size = {LOGICAL_W, LOGICAL_H});

  bool fullscreen;
  std::pair<int, int> windowed_size;

  std::pair<int, int> size() const;
  void toggle_fullscreen();
  void present(SDL_Surface* logical, Viewport& viewport);

  SDL_Window* sdl_window() const { return window_.get(); }
  SDL_Renderer* sdl_renderer() const { return renderer_.get(); }
  bool has_cursor() const { return cursor_ != nullptr; }
  bool has_icon() const { return has_icon_; }

 private:
  void create_display();

  platform::WindowPtr window_;
  platform::RendererPtr renderer_;
  platform::TexturePtr texture_;
  platform::SurfacePtr upload_;  // conversion buffer for surfaces of another format
  platform::CursorPtr cursor_;
  bool has_icon_ = false;
};

}  // namespace vextaris::app
