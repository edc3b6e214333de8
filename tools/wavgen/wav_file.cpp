/*
 * Builds a whole mono WAV image in memory, then writes it to disk in one go; sizes precede the
 * samples, so they are computed first.
 */
#include "wav_file.hpp"

#include <fstream>

namespace vextaris::wavgen {

namespace {

// Shifting takes the lowest byte first whatever the host's byte order: 0x01020304 goes out as 04
// 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string wav_bytes(const std::vector<std::int16_t>& samples, int sample_rate) {
  constexpr std::uint16_t channels = 1, bits = 16, block = channels * bits / 8;
  const auto data_size = static_cast<std::uint32_t>(samples.size() * block);
  std::string out;
  out.reserve(44 + data_size);
  out += "RIFF";
  // Counts all that follows this field, 44 - 8 header bytes plus the data: 100 samples give 236.
  put_u32(out, 36 + data_size);
  out += "WAVE";
  out += "fmt ";
  put_u32(out, 16);  // the PCM format chunk
  put_u16(out, 1);   // integer PCM
  put_u16(out, channels);
  put_u32(out, static_cast<std::uint32_t>(sample_rate));
  put_u32(out, static_cast<std::uint32_t>(sample_rate) * block);
  put_u16(out, block);
  put_u16(out, bits);
  out += "data";
  put_u32(out, data_size);
  // The cast keeps the two's complement bits, so -2 becomes 0xfffe, stored as fe ff.
  for (std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

bool write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int sample_rate) {
  const std::string bytes = wav_bytes(samples, sample_rate);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream failed, so this one test after flushing covers every
  // step.
  return static_cast<bool>(out.flush());
}

}  // namespace vextaris::wavgen
