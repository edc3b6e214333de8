#pragma once
// An audio object that only remembers what it was asked, for checking what
// the App plays and when.
#include <algorithm>
#include <string>
#include <vector>

#include "audio/audio_interface.hpp"

class RecordingAudio final : public vextaris::audio::AudioInterface {
 public:
  explicit RecordingAudio(bool muted = false) : AudioInterface(muted) {}
  std::vector<std::string> calls;                // every operation asked for, in order
  std::vector<std::string> sounds;               // the sounds that were heard (asked for while not muted)
  std::vector<vextaris::audio::MusicCue> music;  // the cues of sync_music calls
  std::vector<std::string> events;               // event types passed on

  // How often an operation was asked for.
  int operator[](const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }
  bool heard(const std::string& what) const { return std::find(sounds.begin(), sounds.end(), what) != sounds.end(); }

  bool init() override { return note("init"), false; }
  bool toggle_mute() override {
    note("toggle_mute");
    return muted = !muted;
  }
  void suspend() override { note("suspend"); }
  void resume() override { note("resume"); }
  void close() override { note("close"); }
  void select() override { sound("select"); }
  void warn() override { sound("warn"); }
  void laser() override { sound("laser"); }
  void hit() override { sound("hit"); }
  void explosion() override { sound("explosion"); }
  void powerup() override { sound("powerup"); }
  void emp() override { sound("emp"); }
  void sync_music(vextaris::audio::MusicCue cue, const vextaris::core::Game*) override {
    note("sync_music");
    music.push_back(cue);
  }
  void watch_music(vextaris::audio::MusicCue, const vextaris::core::Game*) override { note("watch_music"); }
  void on_event(const vextaris::core::GameEvent& e) override {
    note("on_event");
    events.emplace_back(vextaris::core::name(e.type));
  }

 private:
  void note(const char* what) { calls.emplace_back(what); }
  void sound(const char* what) {
    note(what);
    if (!muted) sounds.emplace_back(what);
  }
};
