// The end of the mix: levels, headroom and the limiter, on buffers made here
// and on the game's own mix of a boss fight, heard through SDL's disk driver.
#include "audio/mix_stage.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.hpp"
#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "temp_dir.hpp"

namespace audio = vextaris::audio;
namespace core = vextaris::core;
namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;

namespace {

const fs::path BUILT_AUDIO = fs::path(VEXTARIS_BUILD_DIR) / "assets" / "audio";
constexpr int TOP = 32112;  // the ceiling in 16-bit steps

double db(double v) { return 20 * std::log10(v); }

TEST(MixStage, LevelsAreThreeDecibelsAStep) {
  struct Case {
    int level;
    double db;
  };
  for (const Case c : {Case{7, 0}, Case{10, 9}, Case{8, 3}, Case{6, -3}, Case{1, -18}, Case{12, 9}}) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(db(audio::level_gain(c.level)), c.db, 1e-9);
  }
  EXPECT_EQ(audio::level_gain(0), 0);
  EXPECT_EQ(audio::level_gain(-4), 0);
}

// What SDL_mixer does with the scaled channels: adds them into 16 bits,
// clipping at every add.
Samples sdl_sum(const std::vector<Samples>& channels) {
  Samples out(channels.front().size(), 0);
  for (const Samples& ch : channels)
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(std::clamp(out[i] + ch[i], -32768, 32767));
  return out;
}

// Every channel at once at its loudest, all in phase, at every pair of
// levels: the 16-bit sum never reaches its limits, so nothing is lost
// before the stage undoes the headroom.
TEST(MixStage, HeadroomKeepsTheWholeSum) {
  const int music_peak = 8305, effect_peak = 8710;
  for (int m = 0; m <= 10; ++m) {
    for (int e = 0; e <= 10; ++e) {
      SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(e));
      audio::MixStage stage(music_peak, effect_peak, 6, 12);
      stage.set_levels(m, e);
      std::vector<std::int16_t> buf(2, 0);
      stage.finish(buf.data(), 2);  // takes the levels up
      long long sum = 0;
      for (int ch = 0; ch < 18; ++ch) {
        std::int16_t s[2] = {static_cast<std::int16_t>(ch < 6 ? music_peak : effect_peak),
                             static_cast<std::int16_t>(ch < 6 ? -music_peak : -effect_peak)};
        if (ch < 6)
          stage.scale_music(s, 2);
        else
          stage.scale_effect(s, 2);
        EXPECT_LE(std::abs(s[0]), ch < 6 ? music_peak : effect_peak);
        sum += s[0];
      }
      EXPECT_LT(sum, 32767);
    }
  }
}

// One music and two effect channels of tones through the stage, summed as
// the mixer sums them. Below the knee the mix comes out as each channel
// turned by its level's gain, to within the rounding the headroom costs; a
// mix turned past full scale comes out under the ceiling.
std::vector<Samples> tones(int amplitude, int frames) {
  std::vector<Samples> out(3, Samples(2 * static_cast<std::size_t>(frames)));
  for (int i = 0; i < frames; ++i)
    for (std::size_t c = 0; c < 3; ++c) {
      const double v = amplitude * std::sin(2 * 3.14159265 * (220 + 110 * static_cast<double>(c)) * i / 22050.0);
      out[c][2 * static_cast<std::size_t>(i)] = out[c][2 * static_cast<std::size_t>(i) + 1] =
          static_cast<std::int16_t>(std::lround(v));
    }
  return out;
}

Samples through_stage(audio::MixStage& stage, std::vector<Samples> channels, int music, int effects) {
  stage.set_levels(music, effects);
  Samples warm(2, 0);
  stage.finish(warm.data(), 2);  // the levels are taken up at the end of a buffer
  const int count = static_cast<int>(channels[0].size());
  stage.scale_music(channels[0].data(), count);
  stage.scale_effect(channels[1].data(), count);
  stage.scale_effect(channels[2].data(), count);
  Samples out = sdl_sum(channels);
  stage.finish(out.data(), count);
  return out;
}

TEST(MixStage, GivesEachChannelItsLevel) {
  const int n = 4410;
  const std::vector<Samples> quiet = tones(3000, n);
  struct Case {
    int music, effects;
  };
  for (const Case c : {Case{7, 7}, Case{10, 7}, Case{7, 10}, Case{10, 10}, Case{4, 9}, Case{0, 7}}) {
    SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.effects));
    audio::MixStage stage(8305, 8710, 6, 12);
    const Samples out = through_stage(stage, quiet, c.music, c.effects);
    EXPECT_EQ(stage.figures().limited_frames, 0);
    // Each channel is rounded at the headroom's scale and scaled back up.
    const double tolerance = 1.5 / stage.headroom(c.music, c.effects) + 1;
    const double gm = audio::level_gain(c.music), ge = audio::level_gain(c.effects);
    double worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      worst = std::max(worst, std::fabs(out[i] - (gm * quiet[0][i] + ge * (quiet[1][i] + quiet[2][i]))));
    EXPECT_LE(worst, tolerance);
  }

  audio::MixStage stage(8305, 8710, 6, 12);
  const Samples loud = through_stage(stage, tones(7000, n), 10, 10);
  EXPECT_GT(stage.figures().peak_in, 1.5);  // the sum turned up runs well past full scale
  EXPECT_LE(stage.figures().peak_out, audio::LIMIT_CEILING);
  for (std::int16_t v : loud) ASSERT_LE(std::abs(static_cast<int>(v)), TOP);
}

// The limiter on its own: quiet passes, a burst is brought under the
// ceiling, and the gain comes back within a few release times.
TEST(MixStage, LimiterBendsBurstsAndRecovers) {
  EXPECT_EQ(audio::Limiter::curve(0.5), 0.5);
  EXPECT_EQ(audio::Limiter::curve(audio::LIMIT_KNEE), audio::LIMIT_KNEE);
  EXPECT_LT(audio::Limiter::curve(1.0), audio::LIMIT_CEILING);
  EXPECT_LE(audio::Limiter::curve(100), audio::LIMIT_CEILING);
  EXPECT_GT(audio::Limiter::curve(1.2), audio::Limiter::curve(1.0));

  audio::Limiter lim;
  audio::MixFigures f;
  const int burst = 2205, rest = 13230;  // 0.1 s at 3x full scale, then 0.6 s at a quarter
  std::vector<double> s(2 * (burst + rest));
  for (int i = 0; i < burst + rest; ++i) {
    const double v = (i < burst ? 3.0 : 0.25) * std::sin(2 * 3.14159265 * 440 * i / 22050.0);
    s[2 * static_cast<std::size_t>(i)] = v;
    s[2 * static_cast<std::size_t>(i) + 1] = -v;
  }
  lim.process(s.data(), burst + rest, 2, f);
  EXPECT_NEAR(f.peak_in, 3.0, 0.01);
  EXPECT_LT(f.peak_out, audio::LIMIT_CEILING);
  for (double v : s) ASSERT_LT(std::fabs(v), audio::LIMIT_CEILING);
  // The last 0.1 s, six release times after the burst, is back to as it came.
  for (int i = burst + rest - 2205; i < burst + rest; ++i)
    ASSERT_NEAR(s[2 * static_cast<std::size_t>(i)], 0.25 * std::sin(2 * 3.14159265 * 440 * i / 22050.0), 0.001);
}

// ---- The game's own mix -----------------------------------------------------

// Sets an environment variable for as long as it lives.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (was_)
      setenv(name_, was_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

struct Capture {
  Samples samples;  // interleaved stereo, as the device was handed it
  audio::MixFigures figures;
  std::map<std::string, int> events;  // game events of the fight
};

// A busy boss fight played by the autopilot into the real audio object, the
// device being SDL's disk driver, which writes each buffer to a file as it
// plays it. The game keeps pace with the sound, not with a clock: tick t is
// played once the mixer has handed on t/60 s of sound, so what is heard does
// not depend on how fast the machine is.
Capture capture_boss_fight(int music_level, int effects_level, double seconds, const fs::path& raw) {
  Capture out;
  {
    EnvVar driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw.string());
    audio::AudioOptions options;
    options.directory = BUILT_AUDIO;
    audio::Audio a(options);
    a.set_levels(music_level, effects_level);
    if (!a.init() || !a.mix_stage()) return out;
    bool heard = false;
    core::Game g(core::desktop_options({{"start_wave", 3}, {"difficulty", "HARDCORE"}}), core::create_rng(11),
                 [&](const core::GameEvent& e) {
                   if (!heard) return;
                   ++out.events[std::string(core::name(e.type))];
                   a.on_event(e);
                 });
    // A full spread of shots, so bullets strike the boss and its adds by the
    // volley; the boss's descent is left out, the fight is heard from the start.
    g.player.weapon_level = 3;
    for (int t = 0; t < 600; ++t) {
      const core::Input in = core::autopilot_input(g);
      if (in.emp) g.emp();
      g.step(in);
    }
    heard = true;
    a.sync_music(audio::MusicCue::playing, &g);
    // Counted from here: the device has been writing silence since it opened.
    const long long start = a.mix_stage()->figures().frames;
    const auto frames_for = [start](double s) { return start + static_cast<long long>(s * audio::SAMPLE_RATE); };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(seconds * 20 + 30));
    for (long long tick = 0;; ++tick) {
      // Wait for the sound to catch up; the deadline only guards a device that stalls.
      while (a.mix_stage()->figures().frames < frames_for(tick / 60.0) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (a.mix_stage()->figures().frames >= frames_for(seconds) || std::chrono::steady_clock::now() >= give_up) break;
      if (g.state == core::GameState::upgrade) g.choose_upgrade(core::autopilot_pick_upgrade(g));
      const core::Input in = core::autopilot_input(g);
      if (in.emp) g.emp();
      g.step(in);
      a.watch_music(audio::MusicCue::playing, &g);
    }
    out.figures = a.mix_stage()->figures();
    out.figures.frames -= start;
    a.close();  // the driver closes its file with the device
  }
  const std::string bytes = file_text(raw);
  out.samples.resize(bytes.size() / 2);
  std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
  return out;
}

// At the top of both levels the fight's mix would run well past full scale;
// what reaches the device has no sample at full scale or past the ceiling.
// The capture stays in the build tree to be listened to:
//   sox -t raw -r 22050 -e signed -b 16 -c 2 mix-capture/boss_fight_top.raw boss.wav
TEST(MixCapture, BusyBossFightAtTopLevelsNeverClips) {
  const fs::path dir = fs::path(VEXTARIS_BUILD_DIR) / "mix-capture";
  fs::create_directories(dir);
  const double seconds = 8;
  Capture c = capture_boss_fight(10, 10, seconds, dir / "boss_fight_top.raw");
  ASSERT_GE(c.figures.frames, static_cast<long long>(seconds * audio::SAMPLE_RATE)) << "the device stalled";
  ASSERT_GE(c.samples.size(), 2 * static_cast<std::size_t>(seconds * audio::SAMPLE_RATE));
  // Busy: volleys, hits on the boss, enemies going down.
  for (const char* type : {"shoot", "bossHit", "enemyKill"}) EXPECT_GE(c.events[type], 15) << type;

  int peak = 0, at_limit = 0;
  for (std::int16_t s : c.samples) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    at_limit += s >= 32767 || s <= -32768;
  }
  EXPECT_EQ(at_limit, 0);
  EXPECT_LE(peak, TOP);
  // The sum itself ran past full scale: without the limiter it would have clipped.
  EXPECT_GT(c.figures.peak_in, 1.0) << "not loud enough to show the limiter at work";
  EXPECT_LT(c.figures.min_gain, 1.0);
  // The fight's own seconds, after the silence the device wrote while it was set up.
  const std::size_t fight = 2 * static_cast<std::size_t>(seconds * audio::SAMPLE_RATE);
  double sum = 0;
  for (std::size_t i = c.samples.size() - fight; i < c.samples.size(); ++i)
    sum += static_cast<double>(c.samples[i]) * c.samples[i];
  const double rms = std::sqrt(sum / static_cast<double>(fight)) / 32768;
  std::cout << "boss fight, levels 10/10, " << c.samples.size() / 2 << " frames: rms " << db(rms) << " dBFS, peak "
            << db(peak / 32768.0) << " dBFS; sum before the limiter peaked at " << db(c.figures.peak_in)
            << " dBFS; limiter down to " << db(c.figures.min_gain) << " dB on " << c.figures.limited_frames
            << " frames\n";
}

}  // namespace
