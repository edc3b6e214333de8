#pragma once
// A card surface read back pixel by pixel, and a painter with the game's art.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "sharecard/card.hpp"

namespace vextaris::sharecard {

// 0xrrggbb of a pixel of a 32-bit surface.
inline Uint32 pixel(const SDL_Surface* s, int x, int y) {
  Uint32 v;
  std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

inline Uint32 hex(fx::Rgb c) { return (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b); }

inline std::vector<Uint32> pixels(const SDL_Surface* s) {
  std::vector<Uint32> out;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(pixel(s, x, y));
  return out;
}

inline std::tm day(int d, int m, int y, int hh = 12, int mm = 0, int ss = 0) {
  std::tm t{};
  t.tm_mday = d;
  t.tm_mon = m - 1;
  t.tm_year = y - 1900;
  t.tm_hour = hh;
  t.tm_min = mm;
  t.tm_sec = ss;
  return t;
}

inline const json SAMPLE_RUN = {{"score", 12345}, {"wave", 12}, {"best_combo", 7}, {"difficulty", "HARDCORE"}};

// The game's sprites and fonts from the build's assets.
class CardFixture : public ::testing::Test {
 protected:
  render::Sprites sprites;
  render::Fonts fonts;
  ShareCard card{sprites, fonts};
};

}  // namespace vextaris::sharecard
