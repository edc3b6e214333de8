#pragma once
// The game controllers that are plugged in, opened as they arrive and closed
// as they leave. SDL's GameController layer names their buttons the same way
// on every pad it has a mapping for.
#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/input/pad_map.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

// The extra mappings file a player may drop into the data folder.
inline constexpr const char* PAD_MAPPINGS_FILE = "gamecontrollerdb.txt";

// The community's whole database is well under this; a file above it is not
// one, and reading it would hold up every start.
inline constexpr std::size_t MAX_PAD_MAPPINGS_BYTES = 1 << 20;

// The text of a mappings file: absent when it is missing, and also, with a
// line on standard error naming it, when it is larger than
// MAX_PAD_MAPPINGS_BYTES or not a plain file (links included).
std::optional<std::string> read_pad_mappings(const std::filesystem::path& file);
// Hands mappings text to SDL as its file reader would: lines of other
// platforms and comments are skipped. How many new mappings it added, or -1
// when SDL refused the text. Needs the controller layer started.
int add_pad_mappings(std::string_view text);

// Starts SDL's controller layer (harmless when it is running) and adds the
// mappings of `file` when it can be read. False when the layer would not start.
bool start_pads(const std::filesystem::path& file);

// The button of ours an SDL controller button is, if the game uses it.
std::optional<PadButton> pad_button(Uint8 sdl_button);

class Pads {
 public:
  // Opens the controller at a device index; its instance id, or absent when
  // it is not a controller or cannot be opened. A pad already open stays as it is.
  std::optional<SDL_JoystickID> open(int device_index);
  // Closes a pad by instance id; false when it was not open.
  bool close(SDL_JoystickID id);
  bool is_open(SDL_JoystickID id) const { return open_.contains(id); }
  std::size_t size() const { return open_.size(); }
  // Every open pad that has motors; the others are left alone.
  void rumble(const Rumble& r);

 private:
  std::map<SDL_JoystickID, platform::ControllerPtr> open_;
};

}  // namespace vextaris::app
