#pragma once
// 16-bit PCM mono WAV: the RIFF header and the samples, little-endian.
#include <cstdint>
#include <string>
#include <vector>

namespace vextaris::wavgen {

std::string wav_bytes(const std::vector<std::int16_t>& samples, int sample_rate);
// False (with errno set by the stream) when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int sample_rate);

}  // namespace vextaris::wavgen
