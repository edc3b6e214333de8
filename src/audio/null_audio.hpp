#pragma once
// The silent audio object: used with --no-audio or when the mixer cannot be
// opened. It answers every call the App makes and never makes a sound.
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::core {
class Game;
}

namespace vextaris::audio {

class NullAudio {
 public:
  explicit NullAudio(bool muted = false) : muted(muted) {}

  bool muted;
  bool music_enabled = true;

  bool init() { return false; }
  // In memory only: a silent game has nothing to save.
  bool toggle_mute();
  void suspend() {}
  void resume() {}
  void close() {}
  void select() {}
  void warn() {}
  void laser() {}
  void hit() {}
  void explosion() {}
  void powerup() {}
  void emp() {}
  void sync_music(std::string_view, const core::Game*) {}
  void watch_music(std::string_view, const core::Game*) {}
  void on_event(std::string_view, const nlohmann::json&) {}
};

}  // namespace vextaris::audio
