#pragma once
// A prepared WAV file as a mixer chunk, the very bytes Mix_LoadWAV would
// give, without its working buffers: Mix_LoadWAV reads the whole file and
// converts it in a buffer four times its size, where this reads and converts
// a slice at a time straight into a chunk of the final size. A file that
// needs resampling, or is anything but plain 16-bit PCM, goes through
// Mix_LoadWAV itself. Both need the mixer open.
#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>

namespace vextaris::audio {

// Null when the file is missing or unreadable; freed with Mix_FreeChunk.
Mix_Chunk* load_chunk(const std::filesystem::path& path);

// The loudest 16-bit sample of the file as the mixer holds it, read the same
// way without keeping it; -1 when it cannot be read.
int chunk_peak(const std::filesystem::path& path);

// The loudest of signed 16-bit samples, `bytes` long.
int sample_peak(const std::uint8_t* samples, std::size_t bytes);

}  // namespace vextaris::audio
