#include <stdlib.h>

#include "fuzz_bodies_pads.hpp"

namespace {
int built_in = 0;  // the mappings SDL starts with
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No window, no sound and no real pads are needed to parse mappings.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  vextaris::fuzz::require(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0, "SDL's controller layer starts");
  built_in = SDL_GameControllerNumMappings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::pad_mappings_body(data, size);
  // Mappings pile up over millions of inputs; a restart of the layer drops them.
  if (SDL_GameControllerNumMappings() > built_in + 10000) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    vextaris::fuzz::require(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0, "SDL's controller layer starts again");
  }
  return 0;
}
