#pragma once
// A 960 x 680 off-screen surface for pixel checks, read back as 0xrrggbb.
#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/sdl_ptr.hpp"

struct Canvas {
  vextaris::platform::SurfacePtr s{SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888)};
  Uint32 at(int x, int y) const {
    Uint32 v;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
  }
  void fill(Uint32 c) {
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c)));
  }
  void clear() { fill(0); }
  // The x range of colour c in row y, or (-1, -1).
  std::pair<int, int> span(int y, Uint32 c) const {
    int lo = -1, hi = -1;
    for (int x = 0; x < 960; ++x)
      if (at(x, y) == c) {
        if (lo < 0) lo = x;
        hi = x;
      }
    return {lo, hi};
  }
  // Pixels of colour c inside [x0, x1) x [y0, y1).
  int count(int x0, int y0, int x1, int y1, Uint32 c) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }
  // The first column holding colour c in rows [y0, y1), or -1.
  int first_column(int y0, int y1, Uint32 c) const {
    for (int x = 0; x < 960; ++x)
      for (int y = y0; y < y1; ++y)
        if (at(x, y) == c) return x;
    return -1;
  }
};
