/*
 * Draws two images with filled rectangles: a cursor from text art and a veil that covers three
 * quarters of the picture. The cursor is a new surface with real alpha for each call, while the
 * veil is built once and gets its holes from a colour key.
 */
#include "app/pixels.hpp"

#include <array>
#include <stdexcept>
#include <string_view>

#include "app/frame_loop.hpp"
#include "app/viewport.hpp"
#include "fx/colour.hpp"

namespace vextaris::app {

namespace {
// X is the outline, O the gold fill and a dot stays clear. make_cursor takes the width from the
// first row, so the others must be as long.
constexpr std::array<std::string_view, 16> CURSOR_ART{
    "X..........", "XX.........", "XOX........", "XOOX.......", "XOOOX......", "XOOOOX.....",
    "XOOOOOX....", "XOOOOOOX...", "XOOOOOOOX..", "XOOOOXXXXX.", "XOXXOX.....", "XX.XOX.....",
    "X..XOX.....", "....XOX....", "....XOX....", ".....XX....",
};
}  // namespace

// Returns null when SDL cannot create the surface, so the caller has to check. Scale 2 gives 22 x
// 32 pixels.
platform::SurfacePtr make_cursor(int scale) {
  const int cols = static_cast<int>(CURSOR_ART[0].size());
  const int rows = static_cast<int>(CURSOR_ART.size());
  platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, cols * scale, rows * scale, 32,
                                                        SDL_PIXELFORMAT_ARGB8888));
  if (!s) return s;
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  const Uint32 outline = SDL_MapRGBA(s->format, BG_RGB.r, BG_RGB.g, BG_RGB.b, 255);
  constexpr fx::Rgb gold = fx::hex_to_rgb(fx::PALETTE.gold);
  const Uint32 fill = SDL_MapRGBA(s->format, gold.r, gold.g, gold.b, 255);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const char c = CURSOR_ART[y][x];
      if (c == '.') continue;
      SDL_Rect r{x * scale, y * scale, scale, scale};
      SDL_FillRect(s.get(), &r, c == 'X' ? outline : fill);
    }
  return s;
}

// Throws when the surface cannot be created; the static then stays unset and the next call tries
// again.
SDL_Surface* _dither_75() {
  static const platform::SurfacePtr veil = [] {
    platform::SurfacePtr s(
        SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
    if (!s) throw std::runtime_error(std::string("dither veil: ") + SDL_GetError());
    const Uint32 key = SDL_MapRGB(s->format, 255, 0, 255);
    const Uint32 bg = SDL_MapRGB(s->format, BG_RGB.r, BG_RGB.g, BG_RGB.b);
    SDL_FillRect(s.get(), nullptr, key);
    for (int y = 0; y < LOGICAL_H; y += 4) {
      // In each 4 x 4 cell the two top rows give 8 backdrop pixels and the block at x = 2 gives 4
      // more, leaving 4 in the key colour.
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

}  // namespace vextaris::app
