/*
 * Keeps many loud sounds at once from clipping in the 16-bit mix. The channel callbacks scale each
 * hooked channel down by a headroom factor, SDL_mixer sums them, and the post-mix callback
 * multiplies the factor back out in floating point and limits what is too loud. New levels wait
 * until a buffer is finished. A stage must be detached before it is destroyed, since the callbacks
 * hold its bare address.
 */
#include "audio/mix_stage.hpp"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "core/sound_levels.hpp"

namespace vextaris::audio {

namespace {

constexpr double FULL = 32768;
// A frame counts as turned down from a thousandth of a decibel on.
constexpr double LIMITED = 0.99989;

std::atomic<MixStage*> attached{nullptr};

void keep_max(std::atomic<double>& slot, double v) {
  // A failed exchange reloads cur, so the loop ends once the slot holds v or more.
  double cur = slot.load();
  while (v > cur && !slot.compare_exchange_weak(cur, v)) {
  }
}

}  // namespace

double level_gain(int level) {
  const int l = std::clamp(level, core::SOUND_LEVEL_MIN, core::SOUND_LEVEL_MAX);
  if (l == 0) return 0;
  return std::pow(10.0, LEVEL_STEP_DB * (l - core::SOUND_LEVEL_DEFAULT) / 20);
}

// ---- Limiter ----------------------------------------------------------------

Limiter::Limiter(double sample_rate) : release_(1 - std::exp(-1 / (LIMIT_RELEASE_SEC * sample_rate))) {}

double Limiter::curve(double peak) {
  if (peak <= LIMIT_KNEE) return peak;
  const double room = LIMIT_CEILING - LIMIT_KNEE;
  // The slope of tanh at 0 is 1, so the curve leaves the knee without a kink and flattens towards
  // the ceiling.
  return LIMIT_KNEE + room * std::tanh((peak - LIMIT_KNEE) / room);
}

void Limiter::process(double* samples, int frames, int channels, MixFigures& figures) {
  for (int f = 0; f < frames; ++f) {
    double* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
    double peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
    // One gain for the whole frame keeps the balance between left and right; a silent frame takes
    // the 1.0 branch and never divides by zero.
    const double wanted = peak > LIMIT_KNEE ? curve(peak) / peak : 1.0;
    // Down at once, back up slowly: below the wanted gain either way, so
    // the frame never comes out above the curve.
    gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
    if (gain_ > 1 - 1e-6) gain_ = 1;  // home again, not forever a hair below
    for (int c = 0; c < channels; ++c) frame[c] *= gain_;
    figures.peak_in = std::max(figures.peak_in, peak);
    figures.peak_out = std::max(figures.peak_out, peak * gain_);
    figures.min_gain = std::min(figures.min_gain, gain_);
    if (gain_ < LIMITED) ++figures.limited_frames;
  }
  figures.frames += frames;
}

// ---- MixStage ---------------------------------------------------------------

MixStage::MixStage(int music_peak, int effect_peak, int music_channels, int effect_channels)
    : music_peak_(std::clamp(music_peak, 0, 32768)),
      effect_peak_(std::clamp(effect_peak, 0, 32768)),
      music_channels_(std::max(0, music_channels)),
      effect_channels_(std::max(0, effect_channels)),
      wanted_music_(core::SOUND_LEVEL_DEFAULT),
      wanted_effects_(core::SOUND_LEVEL_DEFAULT),
      scratch_(2 * SCRATCH_FRAMES) {
  _adopt(core::SOUND_LEVEL_DEFAULT, core::SOUND_LEVEL_DEFAULT);
}

void MixStage::set_levels(int music, int effects) {
  wanted_music_ = music;
  wanted_effects_ = effects;
}

double MixStage::headroom(int music, int effects) const {
  const double gm = level_gain(music), ge = level_gain(effects);
  // Every channel at once at its loudest peak, each rounded up half a step.
  const double worst = music_channels_ * gm * music_peak_ + effect_channels_ * ge * effect_peak_;
  const double room = 32767 - 0.5 * (music_channels_ + effect_channels_);
  double h = 1;
  // With 6 music and 12 effect channels, all peaking at 32768 with gain 1, worst is 589824 and
  // room 32758, so h is about 0.0555.
  if (worst > room) h = room / worst;
  // A channel is only ever turned down, so its own samples stay 16-bit.
  const double g = std::max(gm, ge);
  // With quiet files and a gain of 2, say, h drops from 1 to 0.5, and the makeup puts the doubling
  // back after the mix.
  if (g * h > 1) h = 1 / g;
  return h;
}

void MixStage::_adopt(int music, int effects) {
  music_ = music;
  effects_ = effects;
  const double h = headroom(music, effects);
  music_scale_ = level_gain(music) * h;
  effect_scale_ = level_gain(effects) * h;
  // Scale times makeup is the plain level gain. With both levels at 0, worst is 0 and h stays 1,
  // so this does not divide by zero.
  makeup_ = 1 / h;
}

void MixStage::_scale(std::int16_t* samples, int count, double k) {
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples[i] * k), -32768L, 32767L));
}

void MixStage::finish(std::int16_t* stream, int count) {
  const int frames = count / 2;
  double* buf = scratch_.data();
  MixFigures seen;
  for (int at = 0; at < frames;) {
    // Pieces that fit the scratch buffer let a stream of any length pass without allocating in the
    // audio callback; the limiter's gain carries over between them.
    const int n = std::min(frames - at, SCRATCH_FRAMES);
    std::int16_t* part = stream + static_cast<std::ptrdiff_t>(at) * 2;
    for (int i = 0; i < 2 * n; ++i) buf[i] = part[i] * makeup_ / FULL;
    limiter_.process(buf, n, 2, seen);
    const double top = std::floor(LIMIT_CEILING * FULL);
    for (int i = 0; i < 2 * n; ++i)
      part[i] = static_cast<std::int16_t>(std::clamp(std::round(buf[i] * FULL), -top, top));
    at += n;
  }
  frames_ += seen.frames;
  limited_frames_ += seen.limited_frames;
  keep_max(peak_in_, seen.peak_in);
  keep_max(peak_out_, seen.peak_out);
  double cur = min_gain_.load();
  while (seen.min_gain < cur && !min_gain_.compare_exchange_weak(cur, seen.min_gain)) {
  }
  // Taken up only now: this buffer's channels were scaled by the old factors, and the makeup above
  // had to match them.
  const int m = wanted_music_, e = wanted_effects_;
  if (m != music_ || e != effects_) _adopt(m, e);
}

MixFigures MixStage::figures() const {
  return {frames_.load(), limited_frames_.load(), peak_in_.load(), peak_out_.load(), min_gain_.load()};
}

// ---- On the mixer -----------------------------------------------------------

namespace {

// len counts bytes, two to a sample; the cast needs 16-bit output, which the audio object checks
// before attaching a stage.
void SDLCALL on_music(int, void* stream, int len, void* stage) {
  static_cast<MixStage*>(stage)->scale_music(static_cast<std::int16_t*>(stream), len / 2);
}

void SDLCALL on_effect(int, void* stream, int len, void* stage) {
  static_cast<MixStage*>(stage)->scale_effect(static_cast<std::int16_t*>(stream), len / 2);
}

void SDLCALL on_buffer(void* stage, Uint8* stream, int len) {
  static_cast<MixStage*>(stage)->finish(reinterpret_cast<std::int16_t*>(stream), len / 2);
}

}  // namespace

void attach_mix_stage(MixStage* stage) {
  Mix_SetPostMix(stage ? on_buffer : nullptr, stage);
  if (!stage) {
    const int n = Mix_AllocateChannels(-1);
    // Which callback a channel carries is not recorded here, so both are removed; one left behind
    // would call into a stage its owner then frees.
    for (int ch = 0; ch < n; ++ch) {
      Mix_UnregisterEffect(ch, on_music);
      Mix_UnregisterEffect(ch, on_effect);
    }
  }
  attached = stage;
}

MixStage* attached_mix_stage() { return attached; }

bool hook_mix_stage(int channel, bool music) {
  MixStage* stage = attached;
  if (!stage) return false;
  // A channel still playing would drop its effects when the new sound
  // starts on it; halted now, it has none left, as every idle channel.
  if (Mix_Playing(channel)) Mix_HaltChannel(channel);
  return Mix_RegisterEffect(channel, music ? on_music : on_effect, nullptr, stage) != 0;
}

// The callback's address identifies the effect, so music must be the flag the channel was hooked
// with.
void unhook_mix_stage(int channel, bool music) { Mix_UnregisterEffect(channel, music ? on_music : on_effect); }

}  // namespace vextaris::audio
