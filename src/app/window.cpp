/*
 * Owns the SDL window, its renderer and one streaming texture of the logical size. The constructor
 * opens the display first and then adds the icon and the cursor, which may both be missing without
 * harm, while a missing window, renderer or texture throws. Each frame goes through present, which
 * converts the picture if its format differs, uploads it and draws it scaled into the rectangle
 * the viewport gives. Switching to fullscreen and back keeps the windowed size in windowed_size.
 */
#include "app/window.hpp"

#include <SDL_image.h>

#include <stdexcept>
#include <string>

#include "app/cli.hpp"
#include "app/frame_loop.hpp"
#include "app/pixels.hpp"
#include "platform/paths.hpp"

namespace vextaris::app {

namespace {
// A picture already in this format is uploaded without a conversion.
constexpr Uint32 TEXTURE_FORMAT = SDL_PIXELFORMAT_RGB888;
}

Window::Window(bool fullscreen, std::pair<int, int> size)
    : fullscreen(fullscreen), windowed_size(size) {
  // Must come first: the icon is set on window_.
  create_display();
  const std::string icon_path = platform::asset_path({"favicon.png"}).string();
  if (platform::SurfacePtr icon{IMG_Load(icon_path.c_str())}) {
    SDL_SetWindowIcon(window_.get(), icon.get());
    has_icon_ = true;
  }
  if (auto art = make_cursor()) {
    cursor_.reset(SDL_CreateColorCursor(art.get(), 0, 0));
    if (cursor_) SDL_SetCursor(cursor_.get());
  }
}

void Window::create_display() {
  const std::string title(TITLE);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 windowed_size.first, windowed_size.second, flags));
  if (!window_) {
    // The plain fixed window, counted as windowed.
    fullscreen = false;
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   windowed_size.first, windowed_size.second, 0));
  }
  if (!window_) throw std::runtime_error(std::string("could not open the window: ") + SDL_GetError());
  // SDL reads this hint when a texture is created, so it has to be set before the texture below.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) throw std::runtime_error(std::string("could not draw to the window: ") + SDL_GetError());
  texture_.reset(SDL_CreateTexture(renderer_.get(), TEXTURE_FORMAT, SDL_TEXTUREACCESS_STREAMING,
                                   LOGICAL_W, LOGICAL_H));
  if (!texture_) throw std::runtime_error(std::string("could not create the frame: ") + SDL_GetError());
}

std::pair<int, int> Window::size() const {
  if (!window_) return windowed_size;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  return {w, h};
}

void Window::toggle_fullscreen() {
  if (!window_) return;
  if (!fullscreen) {
    // Taken before the switch, since afterwards size() would give the fullscreen size.
    windowed_size = size();
    // The flag changes only on success, so a refused switch leaves it telling the window's real
    // mode.
    if (SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen = true;
  } else {
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_SetWindowSize(window_.get(), windowed_size.first, windowed_size.second);
    fullscreen = false;
  }
}

void Window::present(SDL_Surface* logical, Viewport& viewport) {
  if (!renderer_ || !logical) return;
  int ow = 0, oh = 0;
  // The output size is in pixels, which on a high-density display can differ from the window's
  // size.
  if (SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0) return;
  const Rect d = viewport.fit(ow, oh);

  SDL_Surface* src = logical;
  if (logical->format->format != TEXTURE_FORMAT) {
    // The buffer is kept between frames and made again only when the picture's size changes.
    if (!upload_ || upload_->w != logical->w || upload_->h != logical->h)
      upload_.reset(SDL_CreateRGBSurfaceWithFormat(0, logical->w, logical->h, 32, TEXTURE_FORMAT));
    if (!upload_ || SDL_BlitSurface(logical, nullptr, upload_.get(), nullptr) != 0) return;
    src = upload_.get();
  }
  // A null rectangle updates the whole texture, so the picture must be at least LOGICAL_W x
  // LOGICAL_H or the read runs past its pixels.
  SDL_UpdateTexture(texture_.get(), nullptr, src->pixels, src->pitch);
  // A renderer's back buffer holds nothing from the last frame, so the bars
  // are cleared every time; on the GPU that costs next to nothing.
  SDL_SetRenderDrawColor(renderer_.get(), BG_RGB.r, BG_RGB.g, BG_RGB.b, 255);
  SDL_RenderClear(renderer_.get());
  const SDL_Rect dst{d.x, d.y, d.w, d.h};
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vextaris::app
