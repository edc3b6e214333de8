#pragma once
// The mixer calls the music and the effects make, behind one small
// interface: the game plays through SDL_mixer, the tests through a stand-in
// that records what it was asked.
#include <SDL_mixer.h>

namespace vextaris::audio {

// A loaded sound; owned by the audio object's tables.
using Sound = Mix_Chunk*;

class MixerChannels {
 public:
  virtual ~MixerChannels() = default;

  // Starts the sound on the channel, looped forever or played once, fading
  // in over fade_in_ms.
  virtual void play(int channel, Sound sound, bool loop, int fade_in_ms) = 0;
  // Once, on the first free channel not kept for music; -1 when every such
  // channel is busy (nothing is cut to make room).
  virtual int play_effect(Sound sound) = 0;
  virtual void halt(int channel) = 0;
  virtual void fade_out(int channel, int ms) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  // 0 to 1, for every channel that plays the sound.
  virtual void set_volume(Sound sound, double volume) = 0;
  // Whether any channel plays the sound, paused or fading out included.
  virtual bool plays(Sound sound) = 0;
};

class SdlMixerChannels final : public MixerChannels {
 public:
  void play(int channel, Sound sound, bool loop, int fade_in_ms) override;
  int play_effect(Sound sound) override;
  void halt(int channel) override;
  void fade_out(int channel, int ms) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void set_volume(Sound sound, double volume) override;
  bool plays(Sound sound) override;
};

}  // namespace vextaris::audio
