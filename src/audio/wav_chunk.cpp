#include "audio/wav_chunk.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace vextaris::audio {

namespace fs = std::filesystem;

namespace {

// Sample frames converted at a time: small beside any track, a multiple of
// 16 so every slice lines up in memory as the whole file would.
constexpr std::uint32_t SLICE_FRAMES = 4096;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct PcmData {
  int channels = 1;
  int rate = 0;
  std::uint32_t bytes = 0;  // the samples follow where the stream stands
};

// A RIFF WAVE file of whole 16-bit PCM frames, all of them in the file, the
// stream left at the first; none for anything else.
std::optional<PcmData> find_pcm(std::ifstream& in) {
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return std::nullopt;
  const std::uint64_t riff_end = 8 + static_cast<std::uint64_t>(le32(head + 4));
  in.seekg(0, std::ios::end);
  const auto file_end = static_cast<std::uint64_t>(in.tellg());
  in.seekg(12);
  std::optional<PcmData> pcm;
  while (true) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return std::nullopt;
    const std::uint32_t size = le32(chunk + 4);
    const auto body = static_cast<std::uint64_t>(in.tellg());
    if (body + size > std::min(riff_end, file_end)) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char f[16];
      if (pcm || size < sizeof f || !in.read(reinterpret_cast<char*>(f), sizeof f)) return std::nullopt;
      const int tag = le16(f), channels = le16(f + 2), align = le16(f + 12), bits = le16(f + 14);
      const std::uint32_t rate = le32(f + 4);
      if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || align != 2 * channels || rate == 0 ||
          rate > INT_MAX)
        return std::nullopt;
      pcm = PcmData{channels, static_cast<int>(rate), 0};
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!pcm || size == 0 || size % (2 * pcm->channels) != 0) return std::nullopt;
      pcm->bytes = size;
      return pcm;
    }
    in.seekg(static_cast<std::streamoff>(body + size + (size & 1)));
  }
}

// The file's samples in the mixer's format, a slice at a time: `begin` is
// told the whole converted length first, `take` then gets every slice in
// order. False when the file is not one for this (it needs resampling or
// is not plain PCM), when the mixer is closed, a read fails or either says no.
bool convert_slices(const fs::path& path, const std::function<bool(std::uint32_t)>& begin,
                    const std::function<bool(const std::uint8_t*, std::uint32_t)>& take) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::optional<PcmData> pcm = find_pcm(in);
  if (!pcm || pcm->rate != frequency) return false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, static_cast<Uint8>(pcm->channels), pcm->rate, format,
                        static_cast<Uint8>(channels), frequency) < 0)
    return false;
  const std::uint32_t in_frame = 2 * static_cast<std::uint32_t>(pcm->channels);
  const std::uint32_t out_frame = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<std::uint32_t>(channels);
  const std::uint64_t total = static_cast<std::uint64_t>(pcm->bytes / in_frame) * out_frame;
  if (total > UINT32_MAX || !begin(static_cast<std::uint32_t>(total))) return false;
  std::vector<std::uint8_t> slice(static_cast<std::size_t>(SLICE_FRAMES * in_frame) * std::max(1, cvt.len_mult));
  for (std::uint32_t left = pcm->bytes; left > 0;) {
    const std::uint32_t n = std::min(left, SLICE_FRAMES * in_frame);
    if (!in.read(reinterpret_cast<char*>(slice.data()), n)) return false;
    cvt.buf = slice.data();
    cvt.len = static_cast<int>(n);
    if (SDL_ConvertAudio(&cvt) < 0 || cvt.len_cvt != static_cast<int>(n / in_frame * out_frame)) return false;
    if (!take(slice.data(), static_cast<std::uint32_t>(cvt.len_cvt))) return false;
    left -= n;
  }
  return true;
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The mixer converts a file into its own format in a buffer sized for the
// widest step of the conversion (four times a mono 16-bit file) and keeps all
// of it; only the first alen bytes are sound. The rest is given back.
void fit_buffer(Mix_Chunk* chunk) {
  if (!chunk || !chunk->allocated || !chunk->abuf || chunk->alen == 0) return;
  if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
}

// A chunk as the mixer makes one, its own buffer freed with it.
Mix_Chunk* new_chunk(std::uint32_t bytes) {
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!chunk) return nullptr;
  chunk->abuf = static_cast<Uint8*>(SDL_malloc(bytes));
  if (!chunk->abuf) {
    SDL_free(chunk);
    return nullptr;
  }
  chunk->allocated = 1;
  chunk->alen = bytes;
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

}  // namespace

int sample_peak(const std::uint8_t* samples, std::size_t bytes) {
  int most = 0;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    std::int16_t s;
    std::memcpy(&s, samples + i, sizeof s);
    most = std::max(most, std::abs(static_cast<int>(s)));
  }
  return most;
}

Mix_Chunk* load_chunk(const fs::path& path) {
  if (!is_file(path)) return nullptr;
  Mix_Chunk* chunk = nullptr;
  std::uint32_t filled = 0;
  const bool sliced = convert_slices(
      path, [&](std::uint32_t total) { return (chunk = new_chunk(total)) != nullptr; },
      [&](const std::uint8_t* bytes, std::uint32_t n) {
        if (n > chunk->alen - filled) return false;
        std::memcpy(chunk->abuf + filled, bytes, n);
        filled += n;
        return true;
      });
  if (sliced && filled == chunk->alen) return chunk;
  if (chunk) Mix_FreeChunk(chunk);
  chunk = Mix_LoadWAV(path.string().c_str());
  fit_buffer(chunk);
  return chunk;
}

int chunk_peak(const fs::path& path) {
  if (!is_file(path)) return -1;
  int peak = 0;
  const auto take = [&](const std::uint8_t* bytes, std::uint32_t n) {
    peak = std::max(peak, sample_peak(bytes, n));
    return true;
  };
  if (convert_slices(
          path, [](std::uint32_t) { return true; }, take))
    return peak;
  Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
  if (!chunk) return -1;
  peak = sample_peak(chunk->abuf, chunk->alen);
  Mix_FreeChunk(chunk);
  return peak;
}

}  // namespace vextaris::audio
