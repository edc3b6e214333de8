#pragma once
// An audio object that only remembers what it was asked, for checking what
// the App plays and when.
#include <string>
#include <vector>

#include "audio/audio_interface.hpp"

class RecordingAudio final : public vextaris::audio::AudioInterface {
 public:
  explicit RecordingAudio(bool muted = false) : AudioInterface(muted) {}
  std::vector<std::string> calls;   // every sound and operation, in order
  std::vector<std::string> music;   // the states of sync_music calls
  std::vector<std::string> events;  // event types passed on
  bool heard(const std::string& what) const {
    for (const auto& c : calls)
      if (c == what) return true;
    return false;
  }

  bool init() override { return note("init"), true; }
  bool toggle_mute() override {
    muted = !muted;
    note("toggle_mute");
    return muted;
  }
  void suspend() override { note("suspend"); }
  void resume() override { note("resume"); }
  void close() override { note("close"); }
  // A muted object plays nothing, so only what would be heard is noted.
  void select() override { sound("select"); }
  void warn() override { sound("warn"); }
  void laser() override { sound("laser"); }
  void hit() override { sound("hit"); }
  void explosion() override { sound("explosion"); }
  void powerup() override { sound("powerup"); }
  void emp() override { sound("emp"); }
  void sync_music(std::string_view state, const vextaris::core::Game*) override { music.emplace_back(state); }
  void watch_music(std::string_view, const vextaris::core::Game*) override {}
  void on_event(std::string_view type, const nlohmann::json&) override { events.emplace_back(type); }

 private:
  void note(const char* what) { calls.emplace_back(what); }
  void sound(const char* what) {
    if (!muted) calls.emplace_back(what);
  }
};
