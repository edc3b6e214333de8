#pragma once
// The end of the mix: the player's music and effects levels, a headroom that
// keeps the mixer's own sum from ever clipping, and a limiter that gives the
// level back and holds every sample under a ceiling.
//
// SDL_mixer adds the channels one by one into a 16-bit buffer and clips at
// every add, so a level above the prepared files' own cannot simply be a
// louder sum. Each channel is scaled instead by its level's gain times a
// headroom small enough that every channel at once, each at the loudest
// loaded file's peak, still fits; after the sum the headroom is undone in
// floating point and the limiter bends any peak above its knee under the
// ceiling. At the default levels even a busy fight stays below the knee,
// so the mix is the prepared files' own, as rounded by the headroom.
#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/notation.hpp"

namespace vextaris::audio {

inline constexpr double LEVEL_STEP_DB = 3;
// Level (0 to 10) -> linear gain: 1 at the default level 7, 3 dB a step
// (level 10 is +9 dB, level 1 -18 dB), 0 at level 0; clamped into range.
double level_gain(int level);

// Full scale is 1: the loudest sample out, -0.18 dBFS, and where the limiter
// starts to bend, -1.9 dBFS.
inline constexpr double LIMIT_CEILING = 32112.0 / 32768;
inline constexpr double LIMIT_KNEE = 0.8;
inline constexpr double LIMIT_RELEASE_SEC = 0.08;

// What the stage has seen since it was made. Levels are fractions of full scale.
struct MixFigures {
  long long frames = 0;          // stereo frames handed on to the device
  long long limited_frames = 0;  // frames the limiter turned down (by 0.001 dB or more)
  double peak_in = 0;            // loudest sample of the sum, headroom undone, before the limiter
  double peak_out = 0;           // loudest sample handed on
  double min_gain = 1;           // the deepest the limiter went
};

// A peak limiter over interleaved frames: the gain drops at once to what a
// frame needs and recovers over the release time, so a burst is turned down
// as a whole rather than squared off.
class Limiter {
 public:
  explicit Limiter(double sample_rate = SAMPLE_RATE);
  // The static curve: up to the knee a peak passes; above it, it bends
  // towards the ceiling and never passes it.
  static double curve(double peak);
  // In place; adds to the figures' counts and peaks.
  void process(double* samples, int frames, int channels, MixFigures& figures);

 private:
  double release_;   // the share of the way back to the wanted gain made each frame
  double gain_ = 1;  // carried from buffer to buffer
};

class MixStage {
 public:
  // The loudest sample (16-bit) of any loaded music file and of any loaded
  // effect, and how many mixer channels play each.
  MixStage(int music_peak, int effect_peak, int music_channels, int effect_channels);

  // Any thread; the mixer takes them up at the end of its next buffer, so
  // one buffer is never scaled one way and restored another.
  void set_levels(int music, int effects);
  // The scale that keeps the 16-bit sum whole at these levels.
  double headroom(int music, int effects) const;
  int music_channels() const { return music_channels_; }
  int music_peak() const { return music_peak_; }
  int effect_peak() const { return effect_peak_; }

  // The mixer's thread, inside its callback. A channel's samples before they
  // are added in (16-bit, any count):
  void scale_music(std::int16_t* samples, int count) const { _scale(samples, count, music_scale_); }
  void scale_effect(std::int16_t* samples, int count) const { _scale(samples, count, effect_scale_); }
  // The summed stereo buffer, in place: the headroom undone, the limiter run.
  void finish(std::int16_t* stream, int count);

  MixFigures figures() const;

 private:
  static void _scale(std::int16_t* samples, int count, double k);
  void _adopt(int music, int effects);

  const int music_peak_, effect_peak_, music_channels_, effect_channels_;
  std::atomic<int> wanted_music_, wanted_effects_;
  // The mixer thread's own: what this buffer was scaled with.
  int music_ = -1, effects_ = -1;
  double music_scale_ = 1, effect_scale_ = 1, makeup_ = 1;
  Limiter limiter_;
  // Made once: the mixer's callback neither allocates nor fills its small
  // stack with a buffer (the mixer hands 512 frames at a time).
  static constexpr int SCRATCH_FRAMES = 1024;
  std::vector<double> scratch_;
  std::atomic<long long> frames_{0}, limited_frames_{0};
  std::atomic<double> peak_in_{0}, peak_out_{0}, min_gain_{1};
};

// The mixer is one per process and so is the stage on it: attached, it runs
// after every buffer and on every channel SdlMixerChannels starts from then
// on (it needs the mixer open at signed 16 bits). Null takes it off again,
// from the mixer and every channel. Not owned.
void attach_mix_stage(MixStage* stage);
MixStage* attached_mix_stage();
// Puts the attached stage on a channel about to start a sound, as music or
// as an effect; false without a stage. A channel still playing is halted
// first (a new sound on it would drop the stage again). A channel that then
// fails to start is unhooked, so an idle channel never holds the stage and
// it is never put on one twice.
bool hook_mix_stage(int channel, bool music);
void unhook_mix_stage(int channel, bool music);

}  // namespace vextaris::audio
