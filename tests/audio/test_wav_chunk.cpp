// The sliced loader against Mix_LoadWAV itself, on the build's files and on
// files made here, with the mixer open in the game's format and in others.
#include "audio/wav_chunk.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_files.hpp"
#include "temp_dir.hpp"

namespace audio = vextaris::audio;
namespace fs = std::filesystem;

namespace {

// The build directory is fixed when the test is compiled, so the test can run from any working
// directory.
const fs::path BUILT_AUDIO = fs::path(VEXTARIS_BUILD_DIR) / "assets" / "audio";

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and comes out as 22 56. The braces build
// the string from two characters, so a zero byte is kept.
std::string u16(unsigned v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string u32(unsigned v) { return u16(v & 0xffff) + u16(v >> 16); }
// Chunks start on even offsets, so an odd body gets one zero byte that the size does not count:
// "odd" has size 3 and takes 4 bytes.
std::string chunk(const std::string& id, const std::string& body) {
  return id + u32(static_cast<unsigned>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// Tag 1 is plain PCM. The block is one frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4
// bytes, and 88200 bytes a second at 22050 Hz.
std::string fmt(unsigned tag, unsigned channels, unsigned rate, unsigned bits = 16) {
  const unsigned block = channels * bits / 8;
  return chunk("fmt ", u16(tag) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits));
}
// The size covers "WAVE" and the chunks but not the eight bytes before them, hence the 4.
std::string riff(const std::string& chunks) {
  return "RIFF" + u32(static_cast<unsigned>(4 + chunks.size())) + "WAVE" + chunks;
}
// A sweep at full swing, so a slip of one sample anywhere shows.
std::string samples(int frames, int channels) {
  // Stereo samples are interleaved, so 5000 frames run i up to 9999, whose square still fits an
  // int. The lowest value is -32767 - 1, which still fits 16 bits.
  std::string out;
  for (int i = 0; i < frames * channels; ++i)
    out += u16(static_cast<unsigned>(static_cast<std::int16_t>(32767 * std::sin(i * i * 1e-5) - (i % 7 == 0))));
  return out;
}

// Mix_LoadWAV's chunk with the slack of its buffer cut, as the game held it.
struct Reference {
  explicit Reference(const fs::path& path) : chunk(Mix_LoadWAV(path.string().c_str())) {}
  ~Reference() { Mix_FreeChunk(chunk); }
  Mix_Chunk* chunk;
};

// Whatever the mixer does with a file is the expected result, refusal included, so callers need
// not say which files are valid.
void expect_same_as_mixer(const fs::path& path) {
  SCOPED_TRACE(path.filename().string());
  const Reference ref(path);
  Mix_Chunk* got = audio::load_chunk(path);
  ASSERT_EQ(got != nullptr, ref.chunk != nullptr);
  if (ref.chunk) {
    EXPECT_EQ(got->alen, ref.chunk->alen);
    // The length is tested again because the check above does not stop on failure, and memcmp
    // would then read past the shorter buffer.
    EXPECT_TRUE(got->alen == ref.chunk->alen && std::memcmp(got->abuf, ref.chunk->abuf, got->alen) == 0);
    EXPECT_EQ(got->volume, ref.chunk->volume);
    // A value of 1 tells Mix_FreeChunk to free the samples along with the chunk.
    EXPECT_EQ(got->allocated, 1);
  }
  EXPECT_EQ(audio::chunk_peak(path), ref.chunk ? audio::sample_peak(ref.chunk->abuf, ref.chunk->alen) : -1);
  Mix_FreeChunk(got);
}

struct Spec {
  int frequency;
  Uint16 format;
  int channels;
};

class WavChunk : public ::testing::TestWithParam<Spec> {
 protected:
  // Both loaders convert to the format of the open device, so the mixer must be open before a test
  // body loads anything.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const Spec s = GetParam();
    ASSERT_EQ(Mix_OpenAudio(s.frequency, s.format, s.channels, 512), 0) << Mix_GetError();
  }
  void TearDown() override {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TEST_P(WavChunk, EveryBuiltFileLoadsAsTheMixerLoadsIt) {
  for (const std::string& file : audio::expected_files()) expect_same_as_mixer(BUILT_AUDIO / file);
}

TEST_P(WavChunk, MadeFilesLoadAsTheMixerLoadsThem) {
  const std::string data = chunk("data", samples(5000, 1));
  // The cut file promises 10000 bytes of samples but keeps 3956 after its 44 bytes of headers. The
  // LIST chunk has an odd size, so a loader that skips the padding byte wrongly loses its place.
  const std::pair<const char*, std::string> files[] = {
      {"plain.wav", riff(fmt(1, 1, 22050) + data)},
      {"stereo.wav", riff(fmt(1, 2, 22050) + chunk("data", samples(5000, 2)))},
      {"other_rate.wav", riff(fmt(1, 1, 11025) + data)},
      {"chunks_between.wav", riff(chunk("LIST", "odd") + fmt(1, 1, 22050) + chunk("fact", u32(5000)) + data)},
      {"one_frame.wav", riff(fmt(1, 1, 22050) + chunk("data", samples(1, 1)))},
      {"eight_bit.wav", riff(fmt(1, 1, 22050, 8) + chunk("data", std::string(3000, '\x40')))},
      {"cut_short.wav", riff(fmt(1, 1, 22050) + data).substr(0, 4000)},
      {"no_data.wav", riff(fmt(1, 1, 22050))},
      {"data_first.wav", riff(data + fmt(1, 1, 22050))},
      {"not_a_wav.wav", "RIFF????AVI LIST"},
      {"empty.wav", ""},
  };
  TempDir dir;
  for (const auto& [name, bytes] : files) {
    put_file(dir.path() / name, bytes);
    expect_same_as_mixer(dir.path() / name);
  }
  EXPECT_FALSE(audio::load_chunk(dir.path() / "missing.wav"));
  EXPECT_EQ(audio::chunk_peak(dir.path() / "missing.wav"), -1);
  // A directory exists but cannot be read as a file, and must also give null.
  EXPECT_FALSE(audio::load_chunk(dir.path()));
}

// The game's own format, then ones that make the mixer resample, change the
// sample type or keep one channel.
INSTANTIATE_TEST_SUITE_P(MixerFormats, WavChunk,
                         ::testing::Values(Spec{22050, AUDIO_S16SYS, 2}, Spec{44100, AUDIO_S16SYS, 2},
                                           Spec{22050, AUDIO_F32SYS, 2}, Spec{22050, AUDIO_S16SYS, 1}),
                         [](const ::testing::TestParamInfo<Spec>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so all three fields go in, as in 22050_s16_2ch.
                           const Spec& s = info.param;
                           return std::to_string(s.frequency) + (s.format == AUDIO_F32SYS ? "_float_" : "_s16_") +
                                  std::to_string(s.channels) + "ch";
                         });

TEST(SamplePeak, LoudestEitherWay) {
  // The peak of -32768 is 32768, one more than 16 bits can hold, so the result has to be wider
  // than a sample.
  const std::int16_t s[] = {3, -32768, 32767, -5};
  EXPECT_EQ(audio::sample_peak(reinterpret_cast<const std::uint8_t*>(s), sizeof s), 32768);
  // The length is in bytes: two bytes are one sample, so only the 3 is seen.
  EXPECT_EQ(audio::sample_peak(reinterpret_cast<const std::uint8_t*>(s), 2), 3);
  EXPECT_EQ(audio::sample_peak(nullptr, 0), 0);
}

}  // namespace
