#pragma once
// Starting and stopping SDL2 and its companions.
#include <optional>
#include <string>

#include <SDL.h>

namespace vextaris::app {

// The format the mixer asks for when the audio object opens it.
struct MixerFormat {
  int frequency = 22050;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  int chunk_size = 512;
};
MixerFormat preferred_mixer_format();

// Why the media libraries found at run time cannot serve, or absent when they can.
std::optional<std::string> media_library_problem();

// Video, the font renderer and the mixer's preferred format; throws when
// video or fonts cannot start.
bool init_media();
// Undoes init_media; harmless when nothing was started.
void quit_media();

}  // namespace vextaris::app
