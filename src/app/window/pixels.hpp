#pragma once
// Hard-pixel images the shell builds itself: the mouse cursor and the veil
// laid over a game behind a menu.
#include <SDL.h>

#include "platform/sdl_ptr.hpp"

namespace vextaris::render {
class Sprites;
}

namespace vextaris::app {

// The cursor sprite (11 x 16 art), each pixel a scale x scale block, the
// rest fully transparent; hotspot top left. Null when the sprite is missing.
platform::SurfacePtr make_cursor(int scale = 2);
// The same, drawn from the given sprites.
platform::SurfacePtr _make_cursor(render::Sprites& sprites, int scale);
// 960 x 680, colour-keyed (255, 0, 255): 12 of every 16 pixels backdrop,
// the lower-left 2 x 2 block of each 4 x 4 cell lets the picture through.
// Built once; owned here.
SDL_Surface* dither_75();
// What blitting the veil over `target` gives, written straight in (the
// frame of every menu over a game pays for it once a frame).
void lay_veil(SDL_Surface* target);

}  // namespace vextaris::app
