#include "app/window/window.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/cli.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/pixels.hpp"
#include "app/window/renderer_probe.hpp"
#include "app/window/window_manager.hpp"
#include "platform/os.hpp"
#include "platform/paths.hpp"

namespace vextaris::app {

namespace {

constexpr Uint32 TEXTURE_FORMAT = SDL_PIXELFORMAT_RGB888;
// The window pixels a box may cover beyond the changed rectangles it joins:
// on the safe side of what one rectangle fewer saves.
constexpr long long JOIN_SLACK = 256;

// The changed rectangles with near ones joined: each rectangle sent has a
// cost of its own, on X11 about that of 350 of its pixels (Xvfb: 0.8 us a
// rectangle, 2.2 ns a pixel). The slack is in the rectangles' own pixels.
std::vector<Rect> joined(std::span<const SDL_Rect> changed, long long slack) {
  std::vector<Rect> parts;
  parts.reserve(changed.size());
  for (const SDL_Rect& r : changed) parts.push_back({r.x, r.y, r.w, r.h});
  return join_rects(parts, slack);
}

PixelView view_of(SDL_Surface* s) { return {static_cast<std::uint32_t*>(s->pixels), s->w, s->h, s->pitch}; }

// Holds a surface's lock for a scope where its pixels are touched.
struct SurfaceLock {
  explicit SurfaceLock(SDL_Surface* s) : s(s), ok(!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0) {}
  ~SurfaceLock() {
    if (ok && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  SDL_Surface* s;
  bool ok;
};

}  // namespace

Window::Window(bool fullscreen, std::pair<int, int> size) : fullscreen_(fullscreen), windowed_size_(size) {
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
  const auto forced = forced_present_path(platform::process_env(ENV_RENDER));
  if (!forced) {
    std::optional<RendererProbe> probe = take_renderer_probe();
    if (!probe) probe = probe_renderer();
    path_ = probe->software ? PresentPath::surface : PresentPath::gpu;
    renderer_description_ = probe->description;
  } else {
    path_ = *forced;
  }

  const std::string title(TITLE);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  // Made fullscreen before it is first shown, once it is known who does it.
  if (fullscreen_) flags |= SDL_WINDOW_HIDDEN;
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed_size_.first,
                                 windowed_size_.second, flags));
  if (!window_) {
    // The plain fixed window, counted as windowed.
    fullscreen_ = false;
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed_size_.first,
                                   windowed_size_.second, 0));
  }
  if (!window_) throw std::runtime_error(std::string("could not open the window: ") + SDL_GetError());
  covering_ = false;
  presented_.reset();

  // Made fullscreen only now: an OpenGL renderer may make the window anew,
  // where it was first placed.
  if (path_ == PresentPath::gpu && open_gpu_renderer(forced == PresentPath::gpu)) return show_fullscreen();
  path_ = PresentPath::surface;
  if (forced == PresentPath::surface || renderer_description_.empty()) renderer_description_ = "window surface";
  // Without this SDL on X11 routes the plain window surface through OpenGL
  // as well, which on a software OpenGL is the very cost we avoid here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  show_fullscreen();
  if (!SDL_GetWindowSurface(window_.get()))
    throw std::runtime_error(std::string("could not draw to the window: ") + SDL_GetError());
}

void Window::show_fullscreen() {
  if (!fullscreen_) return;
  if (!fullscreen_honoured(window_.get()))
    cover_screen();
  else if (SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    fullscreen_ = false;
  SDL_ShowWindow(window_.get());
}

bool Window::open_gpu_renderer(bool forced) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) {
    if (forced) throw std::runtime_error(std::string("could not draw to the window: ") + SDL_GetError());
    return false;
  }
  renderer_description_ = inspect_renderer(renderer_.get()).description;
  texture_.reset(SDL_CreateTexture(renderer_.get(), TEXTURE_FORMAT, SDL_TEXTUREACCESS_STREAMING, LOGICAL_W, LOGICAL_H));
  if (!texture_) throw std::runtime_error(std::string("could not create the frame: ") + SDL_GetError());
  return true;
}

std::pair<int, int> Window::size() const {
  if (!window_) return windowed_size_;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  return {w, h};
}

void Window::toggle_fullscreen() {
  if (!window_) return;
  if (!fullscreen_) {
    windowed_size_ = size();
    if (!fullscreen_honoured(window_.get())) {
      cover_screen();
      fullscreen_ = true;
    } else if (SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
      fullscreen_ = true;
    }
  } else if (covering_) {
    uncover_screen();
    fullscreen_ = false;
  } else {
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_SetWindowSize(window_.get(), windowed_size_.first, windowed_size_.second);
    fullscreen_ = false;
  }
  presented_.reset();
}

void Window::cover_screen() {
  SDL_Rect screen{0, 0, windowed_size_.first, windowed_size_.second};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &screen);
  SDL_SetWindowBordered(window_.get(), SDL_FALSE);
  SDL_SetWindowPosition(window_.get(), screen.x, screen.y);
  SDL_SetWindowSize(window_.get(), screen.w, screen.h);
  covering_ = true;
}

void Window::uncover_screen() {
  SDL_SetWindowBordered(window_.get(), SDL_TRUE);
  SDL_SetWindowSize(window_.get(), windowed_size_.first, windowed_size_.second);
  SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  covering_ = false;
}

void Window::present(SDL_Surface* logical, Viewport& viewport, std::optional<std::span<const SDL_Rect>> changed) {
  if (!window_ || !logical) {
    current_ = false;
    return;
  }
  if (path_ == PresentPath::gpu)
    present_gpu(logical, viewport);  // a GPU takes the whole picture each time anyway
  else
    present_surface(logical, viewport, changed);
}

SDL_Surface* Window::in_format(SDL_Surface* logical, Uint32 format) {
  if (logical->format->format == format) return logical;
  if (!upload_ || upload_->w != logical->w || upload_->h != logical->h || upload_->format->format != format)
    upload_.reset(SDL_CreateRGBSurfaceWithFormat(0, logical->w, logical->h, 32, format));
  if (!upload_ || SDL_BlitSurface(logical, nullptr, upload_.get(), nullptr) != 0) return nullptr;
  return upload_.get();
}

void Window::present_gpu(SDL_Surface* logical, Viewport& viewport) {
  if (!renderer_) return;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0) return;
  const Rect d = viewport.fit(ow, oh);
  SDL_Surface* src = in_format(logical, TEXTURE_FORMAT);
  if (!src) return;
  SDL_UpdateTexture(texture_.get(), nullptr, src->pixels, src->pitch);
  // A renderer's back buffer holds nothing from the last frame, so the bars
  // are cleared every time; on a GPU that costs next to nothing.
  SDL_SetRenderDrawColor(renderer_.get(), BG_RGB.r, BG_RGB.g, BG_RGB.b, 255);
  SDL_RenderClear(renderer_.get());
  const SDL_Rect dst{d.x, d.y, d.w, d.h};
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
  SDL_RenderPresent(renderer_.get());
}

void Window::present_by_sdl(SDL_Surface* logical, SDL_Surface* screen, const Geometry& now, Uint32 bg) {
  if (presented_ != now) SDL_FillRect(screen, nullptr, bg);
  presented_ = now;
  SDL_Rect dst{now.dest.x, now.dest.y, now.dest.w, now.dest.h};
  SDL_BlitScaled(logical, nullptr, screen, &dst);
  SDL_UpdateWindowSurface(window_.get());
}

void Window::present_surface(SDL_Surface* logical, Viewport& viewport,
                             std::optional<std::span<const SDL_Rect>> changed) {
  // The rectangles say what changed since the picture given last; a screen
  // that shows anything else (or a new geometry, below) takes the whole picture.
  const bool was_current = std::exchange(current_, false);  // true again once this one is shown
  SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
  if (!screen) return;  // the window is gone: skip the frame
  const Rect d = viewport.fit(screen->w, screen->h);
  const Geometry now{screen->w, screen->h, d, screen};
  const Uint32 bg = SDL_MapRGB(screen->format, BG_RGB.r, BG_RGB.g, BG_RGB.b);
  if (screen->format->BytesPerPixel != 4) return present_by_sdl(logical, screen, now, bg);
  SDL_Surface* src = in_format(logical, screen->format->format);
  if (!src) return;
  std::vector<SDL_Rect> rects;
  {
    SurfaceLock lock_dst(screen);
    SurfaceLock lock_src(src);
    if (!lock_dst.ok || !lock_src.ok) return;
    if (presented_ != now) {
      // A new size or a new surface: its contents are undefined, bars included.
      fill_pixels(view_of(screen), 0, 0, screen->w, screen->h, bg);
      presented_ = now;
      bars_shown_ = false;
      damage_.forget();
    }
    if (changed) {
      damage_.forget();                    // the caller knows what changed: no copy to compare with
      if (!was_current || !bars_shown_) {  // bars_shown_ is false after a new geometry
        scaler_.scale(view_of(src), view_of(screen), d.x, d.y, d.w, d.h, bg);
        rects.push_back({d.x, d.y, d.w, d.h});
      } else {
        // The slack counted in logical pixels.
        const long long slack = JOIN_SLACK * LOGICAL_W * LOGICAL_H / std::max(1LL, static_cast<long long>(d.w) * d.h);
        for (const Rect& r : joined(*changed, slack)) {
          const Rect out = scaler_.scale_rect(view_of(src), view_of(screen), d.x, d.y, d.w, d.h, r);
          if (out.w > 0 && out.h > 0) rects.push_back({out.x, out.y, out.w, out.h});
        }
      }
    } else {
      // Rows the screen already shows as they are now are left alone.
      for (const RowRun run : damage_.changed(view_of(src))) {
        const RowRun out = scaler_.scale(view_of(src), view_of(screen), d.x, d.y, d.w, d.h, bg, run);
        if (out.end > out.begin) rects.push_back({d.x, out.begin, d.w, out.end - out.begin});
      }
    }
  }
  // Once the bars are on the screen only the changed parts of the picture need sending.
  int sent = 0;
  if (!bars_shown_)
    sent = SDL_UpdateWindowSurface(window_.get());
  else if (!rects.empty())
    sent = SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size()));
  if (sent == 0) {
    bars_shown_ = true;
    current_ = true;
  } else {
    damage_.forget();  // what reached the screen is unknown: send it all next time
  }
}

SDL_Surface* Window::drawing_surface(Uint32 format) {
  if (!window_ || path_ != PresentPath::surface) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w != LOGICAL_W || h != LOGICAL_H) return nullptr;
  SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
  if (!screen || screen->w != LOGICAL_W || screen->h != LOGICAL_H || screen->format->format != format ||
      screen->format->BytesPerPixel != 4 || SDL_MUSTLOCK(screen))
    return nullptr;
  return screen;
}

void Window::present_drawn(std::optional<std::span<const SDL_Rect>> changed) {
  SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
  if (!screen) return;
  const Geometry now{screen->w, screen->h, Rect{0, 0, screen->w, screen->h}, screen};
  // A picture presented through the scaler next takes the whole window.
  current_ = false;
  damage_.forget();
  int sent = 0;
  if (presented_ != now || !bars_shown_ || !changed) {
    presented_ = now;
    sent = SDL_UpdateWindowSurface(window_.get());
  } else if (!changed->empty()) {
    std::vector<SDL_Rect> rects;
    for (const Rect& r : joined(*changed, JOIN_SLACK)) rects.push_back({r.x, r.y, r.w, r.h});
    sent = SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size()));
  }
  // bars_shown_ doubles as "the screen shows this surface": none to paint here.
  bars_shown_ = sent == 0;
}

platform::SurfacePtr Window::read_screen() const {
  if (!window_) return nullptr;
  if (path_ == PresentPath::gpu) {
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) return nullptr;
    platform::SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out || SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0)
      return nullptr;
    return out;
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
  if (!screen) return nullptr;
  return platform::SurfacePtr(SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace vextaris::app
