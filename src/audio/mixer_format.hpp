#pragma once
// The format the mixer is opened with. Start-up states it before any window
// exists; the audio object opens the mixer with it later.
#include <SDL.h>

namespace vextaris::audio {

struct MixerFormat {
  int frequency = 22050;         // samples per second
  Uint16 format = AUDIO_S16SYS;  // signed 16-bit, native byte order
  int channels = 2;
  int chunk_size = 512;  // sample frames per buffer
};

void prefer_mixer_format(const MixerFormat& format = {});
MixerFormat preferred_mixer_format();

}  // namespace vextaris::audio
