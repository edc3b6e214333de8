#pragma once
// The audio object: opens the mixer, loads the prepared WAV files, plays
// the sound effects, keeps the music in line with the App's state through
// the music engine, turns game events into sounds and holds the mute flag.
// It never throws: without a device or a file the affected sound is silent.
//
// The effects are loaded once and kept; they fire at any time and are
// small. A music track's layers are loaded when the engine first asks for
// them, on the music thread while it runs, and let go once the engine needs
// them no more and no channel plays them, so only the music being heard is
// held decoded.
//
// The sound module: audio.hpp and null_audio.hpp (the real and the silent
// audio object, both behind audio_interface.hpp), music_engine.hpp (the music
// thread), music_plan.hpp and notation.hpp (pure: cues, tracks and their
// notation), mixer_channels.hpp, mixer_format.hpp and mix_stage.hpp (what the
// mixer is asked, its format, levels and the limiter), audio_files.hpp (the
// prepared WAV files).
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/audio_interface.hpp"
#include "audio/mix_stage.hpp"
#include "audio/mixer_channels.hpp"
#include "audio/music_engine.hpp"
#include "audio/music_plan.hpp"

namespace vextaris::audio {

inline constexpr int MIXER_CHANNEL_COUNT = 18;
// Channels 0-2 and 3-5 are the two music groups; 6-17 play the effects.
inline constexpr int _MUSIC_RESERVED = 6;
inline constexpr int MUSIC_GROUP_SIZE = 3;
inline constexpr double MUTE_FADE_MS = 250;
inline constexpr double EVENT_DUCK_MS = 320;
// The shot sounds on every volley, so it sits below the rest: -6 dB.
inline constexpr double LASER_VOLUME = 0.5;
// An effect asked for again within this long of its last start would start
// in the same mixer buffer, on the same sample: not a second sound, only the
// first one twice as loud (three bullets striking the boss in one tick). It
// is left out.
inline constexpr double EFFECT_REPEAT_SEC = 0.025;

// Game event -> sound effect, indexed by the event type; "" is silent. A
// hazard warning sounds only for a beam.
inline constexpr auto _EVENT_SFX = [] {
  using E = core::EventType;
  constexpr std::pair<E, std::string_view> sounds[] = {
      {E::shoot, "laser"},
      {E::enemy_hit, "hit"},
      {E::boss_hit, "hit"},
      {E::hazard_break, "hit"},
      {E::calavera_split, "hit"},
      {E::enemy_kill, "explosion"},
      {E::player_hit, "player_hit"},
      {E::boss_kill, "boss_kill"},
      {E::solar_burst, "explosion"},
      {E::powerup, "powerup"},
      {E::combo_up, "powerup"},
      {E::upgrade_offered, "powerup"},
      {E::emp, "emp"},
      {E::boss_spawn, "emp"},
      {E::boss_phase, "emp"},
      {E::boss_swap, "emp"},
      {E::upgrade_chosen, "select"},
      {E::hazard_warn, "warn"},
  };
  std::array<std::string_view, core::EVENT_TYPES.size()> table{};
  for (const auto& [event, sfx] : sounds) table[static_cast<std::size_t>(event)] = sfx;
  return table;
}();

struct AudioOptions {
  bool muted = false;
  bool music_enabled = true;
  std::optional<std::filesystem::path> directory;  // the asset folder when absent
  std::function<void(bool)> on_mute_change;        // given each new mute flag
  MusicEngine::Clock clock = monotonic_seconds;
  bool threaded = true;               // false: the caller drives music.tick()
  MixerChannels* channels = nullptr;  // SDL_mixer when absent; not owned
};

class Audio final : public AudioInterface, public MusicOwner {
 public:
  explicit Audio(AudioOptions options = {});
  ~Audio() override;

  std::atomic<bool> ready{false};  // the mixer is open and the files looked for
  bool suspended = false;          // focus lost: no effects, the music holds its place
  std::filesystem::path directory;

  // Opens the mixer on the first call; later calls only end a suspension.
  // Without a sound device it says so once on standard error.
  bool init() override;
  // Until the first init nothing is known against it.
  bool available() const override { return !init_tried_ || ready; }
  bool toggle_mute() override;
  void suspend() override;
  void resume() override;
  void close() override;
  void select() override { _play_sfx("select"); }
  void warn() override { _play_sfx("warn"); }
  void laser() override { _play_sfx("laser"); }
  void hit() override { _play_sfx("hit"); }
  void explosion() override { _play_sfx("explosion"); }
  void powerup() override { _play_sfx("powerup"); }
  void emp() override { _play_sfx("emp"); }
  void sync_music(MusicCue cue, const core::Game* game) override;
  void sync_music(MusicCue cue, const std::optional<MusicGame>& game);
  void watch_music(MusicCue cue, const core::Game* game) override;
  void watch_music(MusicCue cue, const std::optional<MusicGame>& game);
  void on_event(const core::GameEvent& event) override;
  void set_levels(int music, int effects) override;
  // The mixer's end stage while the mixer is open at 16 bits, else null.
  const MixStage* mix_stage() const { return stage_.get(); }
  bool has_sfx(std::string_view name) const override;
  bool has_music(std::string_view name) const override;

  // For the music engine; these may be called from its thread. The sounds
  // of a track not loaded yet are loaded by the call that asks for them.
  bool music_ready() const override { return ready; }
  Layers music_sounds(std::string_view name) override;
  std::vector<int> music_channels(int group, int count) override;
  void music_release_except(const std::vector<std::string>& keep) override;
  bool music_at_hand(std::string_view name) override;
  // The tracks whose layers are held now, in name order.
  std::vector<std::string> loaded_music() const;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  struct MixerSession;
  struct MixerSessionDeleter {
    void operator()(MixerSession* session) const;
  };

  void _open();
  void _load();
  void _attach_stage();
  void _detach_stage();
  void _play_sfx(std::string_view name);

  std::recursive_mutex lock_;  // serialises init
  bool init_tried_ = false;
  SdlMixerChannels sdl_channels_;
  MixerChannels* channels_;
  std::unique_ptr<MixerSession, MixerSessionDeleter> mixer_;
  // Complete before `ready` is set and untouched until the engine is gone.
  std::map<std::string, ChunkPtr, std::less<>> sfx_;
  std::map<std::string, std::map<int, std::filesystem::path>, std::less<>> music_files_;  // the readable ones
  int music_peak_ = 0;  // the loudest sample of them all, as the mixer holds them
  // The layers held now, loaded and let go on either thread.
  mutable std::mutex music_lock_;
  std::map<std::string, std::map<int, ChunkPtr>, std::less<>> music_tracks_;
  std::unique_ptr<MixStage> stage_;
  std::string music_key_;
  bool victory_pending_ = false;
  MusicEngine::Clock clock_;
  std::map<std::string, double, std::less<>> effect_started_;  // clock time of each effect's last start
  struct LastSync {
    MusicCue cue;
    std::optional<MusicGame> game;
  };
  std::optional<LastSync> last_sync_;

 public:
  // Last, so it is gone before the sounds and the mixer it plays.
  MusicEngine music;
};

}  // namespace vextaris::audio
