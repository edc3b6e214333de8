#pragma once
// The game controller mappings file a player may drop into the data folder:
// read as the game reads it, then handed to SDL's mapping parser. Needs SDL's
// controller layer started. The seed corpus is replayed through this body by
// the test suite.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/input/pads.hpp"
#include "fuzz_check.hpp"

namespace vextaris::fuzz {

inline void pad_mappings_body(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  put_file(app::PAD_MAPPINGS_FILE, data, size);
  const std::optional<std::string> read = app::read_pad_mappings(scratch() / app::PAD_MAPPINGS_FILE);
  require(size <= app::MAX_PAD_MAPPINGS_BYTES ? read == text : !read, "a plain file is read whole up to 1 MiB");

  require(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0, "the controller layer is started");
  const int before = SDL_GameControllerNumMappings();
  const int added = app::add_pad_mappings(text);
  const int after = SDL_GameControllerNumMappings();
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  require(added >= -1 && added <= lines, "at most one mapping a line");
  require(after >= before && after - before <= std::max(added, 0), "only what was added is new");
}

}  // namespace vextaris::fuzz
