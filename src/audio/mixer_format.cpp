/*
 * Holds one process-wide mixer format, the defaults until one is set, and returns copies.
 */
#include "audio/mixer_format.hpp"

namespace vextaris::audio {

namespace {
MixerFormat preferred;
}  // namespace

void prefer_mixer_format(const MixerFormat& format) { preferred = format; }

MixerFormat preferred_mixer_format() { return preferred; }

}  // namespace vextaris::audio
