#pragma once
// A logical picture in which every pixel has its own colour, so a pixel
// taken from the wrong place shows: red x & 255, green y & 255, blue the
// high bits of both.
#include <SDL.h>

#include "app/window/viewport.hpp"
#include "platform/sdl_ptr.hpp"

inline vextaris::platform::SurfacePtr pattern_picture() {
  using vextaris::app::LOGICAL_H;
  using vextaris::app::LOGICAL_W;
  vextaris::platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
  for (int y = 0; y < LOGICAL_H; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < LOGICAL_W; ++x) row[x] = SDL_MapRGB(s->format, x & 255, y & 255, ((x >> 8) << 4) | (y >> 8));
  }
  return s;
}
