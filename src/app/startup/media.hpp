#pragma once
// Starting and stopping SDL2 and its companions.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vextaris::app {

// Why the media libraries found at run time cannot serve, or absent when they can.
std::optional<std::string> media_library_problem();

// There is no display to open a window on: SDL could only start a video
// driver that shows nothing, and it was not asked for that one by name.
struct NoDisplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Whether SDL's video driver `driver` shows no window (dummy, offscreen) while
// `asked`, the comma-separated list of SDL_VIDEODRIVER, does not name it.
bool headless_unasked(std::string_view driver, std::string_view asked);

// Video, the font renderer, game controllers (with the data folder's extra
// mappings) and the mixer's preferred format (for when the audio object
// opens it); throws when video or fonts cannot start.
bool init_media();
// Throws NoDisplay when the running video shows nothing and was not asked to.
void require_display();
// Undoes init_media; harmless when nothing was started.
void quit_media();

// Starts the media for a scope and shuts them down however it ends.
struct MediaSession {
  MediaSession() { init_media(); }
  ~MediaSession() { quit_media(); }
  MediaSession(const MediaSession&) = delete;
  MediaSession& operator=(const MediaSession&) = delete;
};

}  // namespace vextaris::app
