#include "audio/mixer_channels.hpp"

#include <algorithm>
#include <cmath>

#include "audio/mix_stage.hpp"

namespace vextaris::audio {

void SdlMixerChannels::play(int channel, Sound sound, bool loop, int fade_in_ms) {
  const bool hooked = hook_mix_stage(channel, true);
  if (Mix_FadeInChannel(channel, sound, loop ? -1 : 0, fade_in_ms) < 0 && hooked) unhook_mix_stage(channel, true);
}

int SdlMixerChannels::play_effect(Sound sound) {
  const MixStage* stage = attached_mix_stage();
  // Channel -1 picks among the channels not reserved for music.
  if (!stage) return Mix_PlayChannel(-1, sound, 0);
  // The same pick, made here so the stage is on the channel before it plays.
  const int count = Mix_AllocateChannels(-1);
  for (int ch = stage->music_channels(); ch < count; ++ch) {
    if (Mix_Playing(ch)) continue;
    const bool hooked = hook_mix_stage(ch, false);
    const int got = Mix_PlayChannel(ch, sound, 0);
    if (got < 0 && hooked) unhook_mix_stage(ch, false);
    return got;
  }
  return -1;
}

void SdlMixerChannels::halt(int channel) { Mix_HaltChannel(channel); }

void SdlMixerChannels::fade_out(int channel, int ms) {
  // The mixer refuses to fade a channel whose fade-in has not lifted it off
  // zero yet; it is silent still, so it is stopped instead of left playing.
  if (Mix_FadeOutChannel(channel, ms) == 0 && Mix_Playing(channel)) Mix_HaltChannel(channel);
}

void SdlMixerChannels::pause(int channel) { Mix_Pause(channel); }

void SdlMixerChannels::resume(int channel) { Mix_Resume(channel); }

void SdlMixerChannels::set_volume(Sound sound, double volume) {
  const double v = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
  Mix_VolumeChunk(sound, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

bool SdlMixerChannels::plays(Sound sound) {
  // A channel keeps the chunk it last played; only a playing one counts.
  const int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == sound) return true;
  return false;
}

}  // namespace vextaris::audio
