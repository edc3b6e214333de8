/*
 * Ties each SDL resource to a std::unique_ptr, with one shared deleter whose overloads pick the
 * matching SDL release call by pointer type.
 */
#pragma once
// Owning handles for SDL resources. Header-only: whoever includes it links SDL.
#include <memory>

#include <SDL.h>

namespace vextaris::platform {

// Destroying a renderer also frees its textures, so a TexturePtr has to go before the RendererPtr
// it came from. unique_ptr skips the deleter for null.
struct SdlDeleter {
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Cursor* p) const { SDL_FreeCursor(p); }
  void operator()(SDL_GameController* p) const { SDL_GameControllerClose(p); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, SdlDeleter>;
using ControllerPtr = std::unique_ptr<SDL_GameController, SdlDeleter>;

}  // namespace vextaris::platform
