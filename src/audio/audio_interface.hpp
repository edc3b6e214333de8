#pragma once
// What the shell asks of the audio object. The silent NullAudio and the
// mixer-backed audio object both fill it, so the App holds one pointer and
// never asks which it has. No operation throws: without a device or a file
// the affected sound simply does not play.
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "audio/music_plan.hpp"
#include "core/events.hpp"
#include "core/sound_levels.hpp"

namespace vextaris::core {
class Game;
}

namespace vextaris::audio {

class AudioInterface {
 public:
  explicit AudioInterface(bool muted = false) : muted(muted) {}
  virtual ~AudioInterface() = default;
  AudioInterface(const AudioInterface&) = delete;
  AudioInterface& operator=(const AudioInterface&) = delete;

  bool muted;                                   // no effects and no music
  bool music_enabled = true;                    // the music setting; the App writes it
  int music_level = core::SOUND_LEVEL_DEFAULT;  // the player's levels, 0 to 10
  int effects_level = core::SOUND_LEVEL_DEFAULT;
  // Given each new mute flag by the mixer-backed object, which is how the
  // flag gets saved; the silent one keeps its flag to itself.
  std::function<void(bool)> on_mute_change;

  // Opens the mixer and loads the sounds; false when there is no sound.
  virtual bool init() = 0;
  // Flips the mute flag and returns the new value.
  virtual bool toggle_mute() = 0;
  void set_muted(bool flag) {
    if (flag != muted) toggle_mute();
  }
  // The settings' two levels; the mixer takes them up within one buffer.
  virtual void set_levels(int music, int effects) {
    music_level = music;
    effects_level = effects;
  }
  // Music is heard: switched on and not muted.
  bool music_on() const { return music_enabled && !muted; }
  // False once it is known that nothing can sound in this run (no device, or
  // the silent object): the menus then show sound and music as off.
  virtual bool available() const { return true; }
  // Whether the files of that effect or track were loaded.
  virtual bool has_sfx(std::string_view) const { return false; }
  virtual bool has_music(std::string_view) const { return false; }
  // Focus lost and regained: effects stop, the music holds its place.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Stops the music thread and closes the mixer; a second call is harmless.
  virtual void close() = 0;
  // The interface sounds.
  virtual void select() = 0;
  virtual void warn() = 0;
  // The play sounds.
  virtual void laser() = 0;
  virtual void hit() = 0;
  virtual void explosion() = 0;
  virtual void powerup() = 0;
  virtual void emp() = 0;
  // Brings the music in line with what the App shows (and the game in play).
  virtual void sync_music(MusicCue cue, const core::Game* game) = 0;
  // Called every tick of a game in play: follows sector and boss changes.
  virtual void watch_music(MusicCue cue, const core::Game* game) = 0;
  // A game event: its sound effect and any music change it brings.
  virtual void on_event(const core::GameEvent& event) = 0;
};

}  // namespace vextaris::audio
