// The WAV files the build renders for the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "audio/audio_files.hpp"
#include "audio/notation.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "wavgen/render.hpp"
#include "wavgen/wav_file.hpp"

namespace audio = vextaris::audio;
namespace wg = vextaris::wavgen;
using Samples = std::vector<std::int16_t>;

namespace {

// Every file rendered once for the whole test program.
const std::map<std::string, Samples>& rendered() {
  static const std::map<std::string, Samples> files = [] {
    std::map<std::string, Samples> out;
    for (const std::string& f : audio::expected_files()) out[f] = wg::render_file(f).value();
    return out;
  }();
  return files;
}

int largest_step(const Samples& s) {
  int most = 0;
  for (std::size_t i = 1; i < s.size(); ++i) most = std::max(most, std::abs(s[i] - s[i - 1]));
  return most;
}

int peak(const Samples& s) {
  int most = 0;
  for (std::int16_t v : s) most = std::max(most, std::abs(static_cast<int>(v)));
  return most;
}

std::uint32_t u32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

TEST(Wavgen, LengthsInSamples) {
  const std::map<std::string, std::size_t> music = {
      {"music_menu.wav", 423360},    {"music_stage_1.wav", 302400},
      {"music_stage_2.wav", 302400}, {"music_stage_3.wav", 302400},
      {"music_boss.wav", 264600},    {"music_gameover.wav", 94815},  // 4.0 s and the 0.3 s release
      {"music_victory.wav", 77175},                                  // 3.2 s and the release
  };
  for (const auto& [file, samples] : music) EXPECT_EQ(rendered().at(file).size(), samples) << file;
  for (std::string_view name : {"laser", "hit", "explosion", "powerup", "emp", "select", "warn", "player_hit"}) {
    const std::size_t n = rendered().at(audio::sfx_filename(name)).size();
    EXPECT_GE(n, 1323u) << name;  // 0.06 s
    EXPECT_LE(n, 9923u) << name;  // 0.45 s
  }
  EXPECT_EQ(rendered().at("sfx_select.wav").size(), 1323u);
  EXPECT_EQ(rendered().at("sfx_emp.wav").size(), 9923u);
  EXPECT_EQ(rendered().at("sfx_boss_kill.wav").size(), 39690u);  // 1.8 s: a boss goes down slowly
  EXPECT_FALSE(wg::render_file("music_credits.wav").has_value());
}

TEST(Wavgen, HeaderIsMonoSixteenBitPcm) {
  const Samples samples = {0, 1, -1, 32767, -32768};
  const std::string b = wg::wav_bytes(samples, audio::SAMPLE_RATE);
  ASSERT_EQ(b.size(), 44u + 10u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(b, 4), 36u + 10u);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1u);  // PCM
  EXPECT_EQ(u16(b, 22), 1u);  // mono
  EXPECT_EQ(u32(b, 24), 22050u);
  EXPECT_EQ(u32(b, 28), 44100u);  // bytes per second
  EXPECT_EQ(u16(b, 32), 2u);      // bytes per frame
  EXPECT_EQ(u16(b, 34), 16u);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(u32(b, 40), 10u);
  EXPECT_EQ(static_cast<std::int16_t>(u16(b, 50)), 32767);
  EXPECT_EQ(static_cast<std::int16_t>(u16(b, 52)), -32768);
}

// The mixer loops a file end to start: the step across that seam must be no
// larger than steps the music makes anyway, and the last notes' tails must
// sound at the start (a loop rendered straight would start from silence).
TEST(Wavgen, LoopsAreSeamless) {
  for (const char* file :
       {"music_menu.wav", "music_stage_1.wav", "music_stage_2.wav", "music_stage_3.wav", "music_boss.wav"}) {
    const Samples& s = rendered().at(file);
    const int seam = std::abs(s.front() - s.back());
    EXPECT_LE(seam, largest_step(s) / 4) << file;
    EXPECT_NE(s.front(), 0) << file;
  }
}

// Sounds that start and stop on their own begin and end at rest, and nothing
// reaches full scale.
TEST(Wavgen, EdgesAtRestAndNoClipping) {
  for (const auto& [file, s] : rendered()) {
    const bool loop = file == "music_menu.wav" || file.starts_with("music_stage") || file == "music_boss.wav";
    if (!loop) {
      EXPECT_LE(std::abs(s.front()), 50) << file;
      EXPECT_LE(std::abs(s.back()), 50) << file;
    }
    EXPECT_GT(peak(s), 2000) << file;
    EXPECT_LT(peak(s), 0.9 * 32767) << file;
  }
}

// No file leans to one side: the mean of its samples stays within 0.0007 of
// full scale, so nothing thumps when it starts and stops.
TEST(Wavgen, NoOffset) {
  for (const auto& [file, s] : rendered()) {
    double sum = 0;
    for (std::int16_t v : s) sum += v;
    EXPECT_LT(std::fabs(sum / static_cast<double>(s.size()) / 32768), 0.0007) << file;
  }
}

// Upward zero crossings per second between two times.
double crossing_rate(const Samples& s, double from, double to) {
  const auto a = static_cast<std::size_t>(from * 22050), b = static_cast<std::size_t>(to * 22050);
  int n = 0;
  for (std::size_t i = a + 1; i < b; ++i) n += s[i - 1] < 0 && s[i] >= 0;
  return n / (to - from);
}

double energy(const Samples& s) {
  double e = 0;
  for (std::int16_t v : s) e += static_cast<double>(v) * v;
  return e;
}

// Being hit and felling a boss each have a sound of their own: the hit a
// tone that falls where the kill's explosion is noise, the boss's fall a
// much bigger one than any enemy's.
TEST(Wavgen, HitAndBossKillSoundsOfTheirOwn) {
  const Samples& kill = rendered().at("sfx_explosion.wav");
  const Samples& hit = rendered().at("sfx_player_hit.wav");
  const Samples& boss = rendered().at("sfx_boss_kill.wav");
  EXPECT_GT(crossing_rate(hit, 0.1, 0.2), 1.3 * crossing_rate(hit, 0.2, 0.3));
  EXPECT_GT(crossing_rate(kill, 0.1, 0.3), 3 * crossing_rate(hit, 0.1, 0.3));
  EXPECT_GT(energy(boss), 3 * energy(kill));
  EXPECT_GT(boss.size(), 3 * kill.size());
}

// A single note sounds at its pitch.
TEST(Wavgen, NotesSoundAtTheirPitch) {
  struct Case {
    const char* channel;
    const char* kind;
    double freq;
  };
  for (const Case& c : {Case{"lead", "pulse", 440.0}, Case{"bass", "triangle", 110.0}, Case{"arp", "pulse", 1318.5}}) {
    audio::Track t;
    t.bpm = 120;
    t.loop = true;
    t.length = 16;
    t.step_sec = 0.125;
    t.step_events.resize(16);
    t.step_events[0].push_back({c.channel, c.kind, 0.5, "", c.freq, 0.25, 16});
    const wg::Buffer mix = wg::render_track(t);
    ASSERT_EQ(mix.size(), 44100u);
    // Upward zero crossings between 0.5 s and 1.5 s, while the note is steady.
    int crossings = 0;
    for (std::size_t i = 11025; i < 33075; ++i) crossings += mix[i - 1] < 0 && mix[i] >= 0;
    EXPECT_NEAR(crossings, c.freq, c.freq * 0.015) << c.channel;
  }
}

TEST(Wavgen, SameSourceSameFiles) {
  for (const char* f : {"music_stage_3.wav", "sfx_explosion.wav", "music_victory.wav"})
    EXPECT_EQ(wg::render_file(f), rendered().at(f)) << f;

  // The tool itself, run twice, writes the same bytes, and the build's own
  // files are those bytes too.
  TempDir a, b;
  const std::string tool = std::string(VEXTARIS_BUILD_DIR) + "/wavgen";
  ASSERT_EQ(run_process(tool, {a.path().string()}).status, 0);
  ASSERT_EQ(run_process(tool, {b.path().string()}).status, 0);
  const std::filesystem::path built = std::filesystem::path(VEXTARIS_BUILD_DIR) / "assets" / "audio";
  for (const std::string& f : audio::expected_files()) {
    const std::string bytes = file_text(a.path() / f);
    EXPECT_EQ(bytes, wg::wav_bytes(rendered().at(f), audio::SAMPLE_RATE)) << f;
    EXPECT_EQ(bytes, file_text(b.path() / f)) << f;
    EXPECT_EQ(bytes, file_text(built / f)) << f;
  }
  EXPECT_EQ(run_process(tool, {}).status, 2);
}
