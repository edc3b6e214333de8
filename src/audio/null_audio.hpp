#pragma once
// The silent audio object: used with --no-audio or when the mixer cannot be
// opened. It answers every call the App makes and never makes a sound.
#include "audio/audio_interface.hpp"

namespace vextaris::audio {

class NullAudio final : public AudioInterface {
 public:
  explicit NullAudio(bool muted = false) : AudioInterface(muted) {}

  bool init() override { return false; }
  bool available() const override { return false; }
  // In memory only: a silent game has nothing to save.
  bool toggle_mute() override;
  void suspend() override {}
  void resume() override {}
  void close() override {}
  void select() override {}
  void warn() override {}
  void laser() override {}
  void hit() override {}
  void explosion() override {}
  void powerup() override {}
  void emp() override {}
  void sync_music(MusicCue, const core::Game*) override {}
  void watch_music(MusicCue, const core::Game*) override {}
  void on_event(const core::GameEvent&) override {}
};

}  // namespace vextaris::audio
