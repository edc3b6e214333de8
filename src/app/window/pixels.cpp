/*
 * Builds the mouse cursor by enlarging a sprite, and darkens a picture with a fixed pattern of
 * backdrop pixels. The pattern exists in two forms that must agree: dither_75 holds it as a
 * colour-keyed surface, and veil_clipped writes the same pixels straight into a target. lay_veil
 * is the way in: it draws at once, or hands the drawing to a recorder when the target is being
 * recorded.
 */
#include "app/window/pixels.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <stdexcept>
#include <string>

#include "app/window/frame_loop.hpp"
#include "app/window/viewport.hpp"
#include "render/record.hpp"
#include "render/sprites.hpp"

namespace vextaris::app {

platform::SurfacePtr make_cursor(int scale) {
  // These sprites live only for this call; the cursor returned has its own pixels.
  render::Sprites sprites;
  return _make_cursor(sprites, scale);
}

platform::SurfacePtr _make_cursor(render::Sprites& sprites, int scale) {
  SDL_Surface* art = sprites.load("cursor");
  if (!art) return nullptr;
  platform::SurfacePtr s(
      SDL_CreateRGBSurfaceWithFormat(0, art->w * scale, art->h * scale, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return s;
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  Uint32 key = 0;
  SDL_GetColorKey(art, &key);
  for (int y = 0; y < art->h; ++y) {
    // Pixels are read as 32-bit words, so the sprite must be a 32-bit surface. Rows are found by
    // pitch, which may exceed the width.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(art->pixels) + y * art->pitch);
    for (int x = 0; x < art->w; ++x) {
      // Skipped pixels keep the transparent fill from above.
      if (row[x] == key) continue;
      Uint8 r, g, b;
      SDL_GetRGB(row[x], art->format, &r, &g, &b);
      // At scale 2 the art pixel (3, 5) fills the 2 x 2 block at (6, 10).
      SDL_Rect block{x * scale, y * scale, scale, scale};
      SDL_FillRect(s.get(), &block, SDL_MapRGBA(s->format, r, g, b, 255));
    }
  }
  return s;
}

SDL_Surface* dither_75() {
  static const platform::SurfacePtr veil = [] {
    platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
    if (!s) throw std::runtime_error(std::string("dither veil: ") + SDL_GetError());
    const Uint32 key = SDL_MapRGB(s->format, 255, 0, 255);
    const Uint32 bg = SDL_MapRGB(s->format, BG_RGB.r, BG_RGB.g, BG_RGB.b);
    SDL_FillRect(s.get(), nullptr, key);
    // Of each four rows, two are filled whole and two only at x = 2, 3, 6, 7 and so on. The rest
    // keeps the key colour.
    for (int y = 0; y < LOGICAL_H; y += 4) {
      SDL_Rect rows{0, y, LOGICAL_W, 2};
      SDL_FillRect(s.get(), &rows, bg);
      for (int x = 2; x < LOGICAL_W; x += 4) {
        SDL_Rect block{x, y + 2, 2, 2};
        SDL_FillRect(s.get(), &block, bg);
      }
    }
    SDL_SetColorKey(s.get(), SDL_TRUE, key);
    return s;
  }();
  return veil.get();
}

namespace {

// The veil inside the target's clip rectangle, anchored to the picture.
void veil_clipped(SDL_Surface* target) {
  // The direct path writes 32-bit words without locking. Other surfaces take the blit, which keeps
  // to the clip rectangle as well.
  if (target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target)) {
    SDL_Rect at{0, 0, 0, 0};
    SDL_BlitSurface(dither_75(), nullptr, target, &at);
    return;
  }
  const Uint32 bg = SDL_MapRGB(target->format, BG_RGB.r, BG_RGB.g, BG_RGB.b);
  const SDL_Rect& clip = target->clip_rect;
  // The veil is no larger than the logical picture, so a wider clip is cut to it.
  const int x0 = clip.x, x1 = std::min(clip.x + clip.w, LOGICAL_W);
  const int y1 = std::min(clip.y + clip.h, LOGICAL_H);
  if (x0 >= x1) return;
  // Both halves are the same pixel, so byte order does not matter.
  const std::uint64_t two = static_cast<std::uint64_t>(bg) << 32 | bg;
  for (int y = clip.y; y < y1; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch);
    if (y % 4 < 2) {
      std::fill(row + x0, row + x1, bg);  // two whole rows of backdrop
      continue;
    }
    // Then the right half of every cell of four: whole halves two pixels at
    // a time, the halves the clip cuts one by one.
    for (int cell = x0 / 4 * 4; cell < x1; cell += 4) {
      // With x0 = 3 and x1 = 9, cell 0 writes only pixel 3, cell 4 writes 6 and 7 together, and
      // cell 8 starts at 10 and writes nothing.
      const int a = cell + 2;
      if (a >= x0 && a + 2 <= x1)
        std::memcpy(row + a, &two, sizeof two);
      else
        for (int x = std::max(a, x0); x < std::min(a + 2, x1); ++x) row[x] = bg;
    }
  }
}

constexpr std::uint64_t VEIL_STEP = 0x7e11000000000000ULL;

}  // namespace

void lay_veil(SDL_Surface* target) {
  if (!target) return;
  // A recorded target gets the veil as one step covering all of it, with veil_clipped to draw it.
  if (render::Recorder* rec = render::recording(target)) {
    rec->custom(VEIL_STEP, {0, 0, target->w, target->h}, veil_clipped);
    return;
  }
  veil_clipped(target);
}

}  // namespace vextaris::app
