#pragma once
// Renders the game's WAV files: the music from its compiled tracks, the
// effects from their own recipes. Everything is deterministic.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/music_plan.hpp"

namespace vextaris::wavgen {

using Buffer = std::vector<double>;

// A jingle rings on for this long after its last step.
inline constexpr double JINGLE_RELEASE_SEC = 0.3;

// The sample at which a step starts (steps may be fractional samples long;
// bars never are).
long long step_start(const audio::Track& track, long long step);
// A loop lasts exactly its steps; a jingle its steps and the release.
std::size_t track_samples(const audio::Track& track);

// Full-scale mixes, before the master gain.
Buffer render_track(const audio::Track& track);
// Empty for a name that is not an effect.
Buffer render_sfx(std::string_view name);

// The master gain applied, rounded to 16 bits.
std::vector<std::int16_t> to_pcm(const Buffer& mix);
// One of the files of expected_files; none for any other name.
std::optional<std::vector<std::int16_t>> render_file(std::string_view file);

}  // namespace vextaris::wavgen
