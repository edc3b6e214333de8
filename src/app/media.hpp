#pragma once
// Starting and stopping SDL2 and its companions.
#include <optional>
#include <string>

namespace vextaris::app {

// Why the media libraries found at run time cannot serve, or absent when they can.
std::optional<std::string> media_library_problem();

// Video, the font renderer, game controllers (with the data folder's extra
// mappings) and the mixer's preferred format (for when the audio object
// opens it); throws when video or fonts cannot start.
bool init_media();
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
