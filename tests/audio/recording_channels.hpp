#pragma once
// Mixer channels that write down every call, and pass it on to real ones
// when given them. On their own they keep track of what each channel plays:
// a sound plays from its start until halted, and a fade goes on until the
// test ends it.
#include <map>
#include <string>
#include <vector>

#include "audio/mixer_channels.hpp"

struct MixerCall {
  std::string op;  // play, effect, halt, fade_out, pause, resume
  int channel = -1;
  vextaris::audio::Sound sound = nullptr;
  bool loop = false;
  int ms = 0;
};

class RecordingChannels final : public vextaris::audio::MixerChannels {
 public:
  using Sound = vextaris::audio::Sound;
  explicit RecordingChannels(vextaris::audio::MixerChannels* through = nullptr) : through_(through) {}

  std::vector<MixerCall> calls;
  std::map<Sound, double> volume;  // the last volume given each sound

  std::vector<MixerCall> of(const std::string& op) const {
    std::vector<MixerCall> out;
    for (const MixerCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::vector<int> channels_of(const std::string& op) const {
    std::vector<int> out;
    for (const MixerCall& c : of(op)) out.push_back(c.channel);
    return out;
  }

  std::map<int, Sound> sounding;  // on their own: what each channel plays
  std::map<int, bool> fading;     // and which of them fade out

  // On their own: every fade out has run its course.
  void end_fades() {
    for (const auto& [channel, fade] : fading)
      if (fade) sounding.erase(channel);
    fading.clear();
  }

  void play(int channel, Sound sound, bool loop, int fade_in_ms) override {
    calls.push_back({"play", channel, sound, loop, fade_in_ms});
    sounding[channel] = sound;
    fading.erase(channel);
    if (through_) through_->play(channel, sound, loop, fade_in_ms);
  }
  int play_effect(Sound sound) override {
    const int channel = through_ ? through_->play_effect(sound) : 6;
    calls.push_back({"effect", channel, sound});
    return channel;
  }
  void halt(int channel) override {
    sounding.erase(channel);
    fading.erase(channel);
    pass("halt", channel, 0, &MixerChannels::halt);
  }
  void fade_out(int channel, int ms) override {
    calls.push_back({"fade_out", channel, nullptr, false, ms});
    if (sounding.count(channel)) fading[channel] = true;
    if (through_) through_->fade_out(channel, ms);
  }
  void pause(int channel) override { pass("pause", channel, 0, &MixerChannels::pause); }
  void resume(int channel) override { pass("resume", channel, 0, &MixerChannels::resume); }
  void set_volume(Sound sound, double v) override {
    volume[sound] = v;
    if (through_) through_->set_volume(sound, v);
  }
  bool plays(Sound sound) override {
    if (through_) return through_->plays(sound);
    for (const auto& [channel, s] : sounding)
      if (s == sound) return true;
    return false;
  }

 private:
  void pass(const char* op, int channel, int ms, void (MixerChannels::*call)(int)) {
    calls.push_back({op, channel, nullptr, false, ms});
    if (through_) (through_->*call)(channel);
  }
  vextaris::audio::MixerChannels* through_;
};
