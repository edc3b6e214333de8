#pragma once
// Whether a window manager will honour a fullscreen request. On X11 that is
// a window manager of the extended hints (it is what SDL asks for the
// fullscreen state); without one the request is dropped, while SDL takes the
// window for screen-sized, so the game makes the window cover the screen
// itself. Every other system has a compositor that does it.
#include <SDL.h>

namespace vextaris::app {

bool fullscreen_honoured(SDL_Window* window);

}  // namespace vextaris::app
