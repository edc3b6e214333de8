#pragma once
// Hard-pixel images the shell builds itself: the mouse cursor and the veil
// laid over a game behind a menu.
#include <SDL.h>

#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

// 11 x 16 art, each pixel a scale x scale block; hotspot top left.
platform::SurfacePtr make_cursor(int scale = 2);
// 960 x 680, colour-keyed (255, 0, 255): 12 of every 16 pixels backdrop,
// the lower-left 2 x 2 block of each 4 x 4 cell lets the picture through.
// Built once; owned here.
SDL_Surface* _dither_75();

}  // namespace vextaris::app
