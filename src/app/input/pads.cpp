/*
 * Starts SDL's controller layer, loads optional extra mappings and owns the open pads. start_pads
 * has to come first, since Pads::open finds nothing until the layer runs. From then on pads are
 * known by instance id, which stays with a device while its index can shift as others come and go.
 */
#include "app/input/pads.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "platform/files.hpp"

namespace vextaris::app {

std::optional<std::string> read_pad_mappings(const std::filesystem::path& file) {
  using platform::FileRead;
  // A link could point anywhere, even at a FIFO that would hold up the start.
  std::string text;
  switch (platform::read_plain_file(file, MAX_PAD_MAPPINGS_BYTES, text, platform::Links::refuse)) {
    case FileRead::read: return text;
    case FileRead::too_large:
      std::cerr << file.string() << " is over 1 MiB; its pad mappings were not read" << std::endl;
      break;
    case FileRead::special:
      std::cerr << file.string() << " is not a plain file; its pad mappings were not read" << std::endl;
      break;
    // The file is optional, so its absence is not reported.
    case FileRead::missing:
    case FileRead::unreadable: break;
  }
  return std::nullopt;
}

int add_pad_mappings(std::string_view text) {
  if (text.empty()) return 0;  // SDL takes no empty memory
  // SDL takes the size as an int, so a longer text would not survive the cast.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return -1;
  // SDL reads the caller's memory without copying it, so text must stay alive until the mappings
  // are added.
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return -1;
  return SDL_GameControllerAddMappingsFromRW(rw, 1);  // frees rw
}

bool start_pads(const std::filesystem::path& file) {
  // SDL counts these starts, so each success needs its own matching quit.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // A broken file only costs its own mappings; SDL's built-in ones stay.
  if (const std::optional<std::string> text = read_pad_mappings(file)) add_pad_mappings(*text);
  return true;
}

std::optional<PadButton> pad_button(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::BACK;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::START;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::RIGHT;
    default: return std::nullopt;
  }
}

std::optional<SDL_JoystickID> Pads::open(int device_index) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(device_index)) return std::nullopt;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  if (id < 0) return std::nullopt;
  // Checked before opening, because SDL would otherwise add a reference to the same controller.
  if (open_.contains(id)) return id;
  platform::ControllerPtr pad(SDL_GameControllerOpen(device_index));
  if (!pad) return std::nullopt;
  open_.emplace(id, std::move(pad));
  return id;
}

// Erasing the entry destroys the owning pointer, so pointers taken from it must not be used
// afterwards.
bool Pads::close(SDL_JoystickID id) { return open_.erase(id) > 0; }

void Pads::rumble(const Rumble& r) {
  // Maps 0..1 to SDL's 16-bit range: 0.25 becomes 16384 and 1 becomes 65535. Clamping first keeps
  // the cast in range.
  auto strength = [](double v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0, 1.0) * 0xFFFF)); };
  for (auto& [id, pad] : open_)
    if (SDL_GameControllerHasRumble(pad.get()))
      SDL_GameControllerRumble(pad.get(), strength(r.low), strength(r.high), static_cast<Uint32>(std::max(0, r.ms)));
}

}  // namespace vextaris::app
