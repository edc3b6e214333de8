#include "app/startup/media.hpp"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "app/input/pads.hpp"
#include "app/window/renderer_probe.hpp"
#include "audio/mixer_format.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::app {

namespace {
std::string version_text(const SDL_version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

// The libraries loaded must be at least as new as the ones we were built with.
std::optional<std::string> too_old(const char* name, const SDL_version* linked, const SDL_version& built) {
  if (!linked) return std::string(name) + " not found";
  if (SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) <
      SDL_VERSIONNUM(built.major, built.minor, built.patch))
    return std::string(name) + " " + version_text(*linked) + " is older than " + version_text(built);
  return std::nullopt;
}
// SDL's video drivers that run without showing anything.
constexpr std::array<std::string_view, 3> HEADLESS_DRIVERS{"dummy", "offscreen", "evdev"};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool headless_unasked(std::string_view driver, std::string_view asked) {
  const bool headless = std::any_of(HEADLESS_DRIVERS.begin(), HEADLESS_DRIVERS.end(),
                                    [&](std::string_view h) { return same_name(h, driver); });
  if (!headless) return false;
  for (std::size_t at = 0; at <= asked.size();) {
    const std::size_t end = std::min(asked.find(',', at), asked.size());
    if (same_name(asked.substr(at, end - at), driver)) return false;
    at = end + 1;
  }
  return true;
}

std::optional<std::string> media_library_problem() {
  SDL_version linked, built;
  SDL_GetVersion(&linked);
  SDL_VERSION(&built);
  if (auto p = too_old("SDL2", &linked, built)) return p;
  SDL_TTF_VERSION(&built);
  if (auto p = too_old("SDL2_ttf", TTF_Linked_Version(), built)) return p;
  SDL_IMAGE_VERSION(&built);
  if (auto p = too_old("SDL2_image", IMG_Linked_Version(), built)) return p;
  SDL_MIXER_VERSION(&built);
  if (auto p = too_old("SDL2_mixer", Mix_Linked_Version(), built)) return p;
  return std::nullopt;
}

bool init_media() {
  // Before our own video starts, so the child that asks is a clean process.
  start_renderer_probe();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("video could not start: ") + SDL_GetError());
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw std::runtime_error(std::string("fonts could not start: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);
  // Pads are welcome, never required: without the layer the game plays on.
  start_pads(storage::path(PAD_MAPPINGS_FILE));
  audio::prefer_mixer_format();
  return true;
}

void require_display() {
  // Without a display SDL quietly falls back to a driver that draws into
  // memory: the game would run where nobody can see it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!driver || !headless_unasked(driver, asked ? asked : "")) return;
  const std::string name = driver;
  drop_renderer_probe();
  throw NoDisplay("no display to open a window on (SDL could only start its " + name +
                  " driver); start it in a desktop session, or set SDL_VIDEODRIVER=" + name +
                  " to run it without a window");
}

void quit_media() {
  while (TTF_WasInit() > 0) TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

}  // namespace vextaris::app
