/*
 * Flips the mute flag in memory and returns its new value.
 */
#include "audio/null_audio.hpp"

namespace vextaris::audio {

bool NullAudio::toggle_mute() {
  muted = !muted;
  return muted;
}

}  // namespace vextaris::audio
