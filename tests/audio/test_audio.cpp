// The audio object on SDL's dummy audio driver with the build's WAV files.
#include "audio/audio.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "audio/audio_files.hpp"
#include "audio/notation.hpp"
#include "audio/wav_chunk.hpp"
#include "recording_channels.hpp"
#include "temp_dir.hpp"
#include "wavgen/wav_file.hpp"

namespace audio = vextaris::audio;
namespace fs = std::filesystem;
using nlohmann::json;
namespace core = vextaris::core;
using E = core::EventType;

namespace {

// An event as the game sends it; the effects go by its type alone.
core::GameEvent event(E type, core::EventData data = core::NoData{}) { return {type, std::move(data)}; }

const fs::path BUILT_AUDIO = fs::path(VEXTARIS_BUILD_DIR) / "assets" / "audio";

// An audio object over the real mixer, every call written down, its music
// driven by hand on a clock set by hand.
struct AudioRig {
  explicit AudioRig(fs::path dir = BUILT_AUDIO, bool music_enabled = true)
      : audio({.muted = false,
               .music_enabled = music_enabled,
               .directory = std::move(dir),
               .on_mute_change = [this](bool flag) { saved.push_back(flag); },
               .clock = [this] { return now; },
               .threaded = false,
               .channels = &mixer}) {}

  // Runs the music's scheduler as its thread would, up to `until`.
  void run_music(double until) {
    while (now < until) now += audio.music.tick();
  }
  audio::Sound music_sound(const std::string& track, int intensity = 1) {
    return audio.music_sounds(track).at(intensity);
  }
  std::vector<int> effect_channels() const { return mixer.channels_of("effect"); }

  audio::SdlMixerChannels sdl;
  RecordingChannels mixer{&sdl};
  double now = 0;
  std::vector<bool> saved;
  audio::Audio audio;
};

// Whether the effect played is the one in that file.
bool same_sound(const Mix_Chunk* played, const fs::path& file) {
  Mix_Chunk* ref = Mix_LoadWAV(file.string().c_str());
  const bool same = ref && played && ref->alen == played->alen && std::memcmp(ref->abuf, played->abuf, ref->alen) == 0;
  Mix_FreeChunk(ref);
  return same;
}

const audio::MusicGame WAVE_1{1, false}, WAVE_3{3, false}, BOSS{2, true};

TEST(Audio, OpensTheMixerAndLoadsEveryFile) {
  AudioRig r;
  ASSERT_TRUE(r.audio.init());
  EXPECT_TRUE(r.audio.ready);
  for (std::string_view name : audio::SFX_NAMES) EXPECT_TRUE(r.audio.has_sfx(name)) << name;
  for (std::string_view name : audio::TRACK_NAMES) EXPECT_TRUE(r.audio.has_music(name)) << name;
  EXPECT_EQ(r.audio.music_sounds("stage").size(), 3u);
  EXPECT_EQ(Mix_AllocateChannels(-1), 18);
  EXPECT_EQ(r.audio.music_channels(1, 5), (std::vector<int>{3, 4, 5}));
  EXPECT_TRUE(r.audio.music_channels(2, 1).empty());
  // The shot plays on every volley, so it is turned down; nothing else is.
  ASSERT_EQ(r.mixer.volume.size(), 1u);
  EXPECT_TRUE(same_sound(r.mixer.volume.begin()->first, BUILT_AUDIO / "sfx_laser.wav"));
  EXPECT_EQ(r.mixer.volume.begin()->second, audio::LASER_VOLUME);
  // The mixer runs through the end stage while the files are open.
  ASSERT_TRUE(r.audio.mix_stage());
  EXPECT_EQ(audio::attached_mix_stage(), r.audio.mix_stage());
  r.audio.close();
  EXPECT_FALSE(r.audio.ready);
  EXPECT_FALSE(audio::attached_mix_stage());
  EXPECT_FALSE(r.audio.init());  // opened once per run
  r.audio.close();
}

TEST(Audio, MutingFadesTheMusicAndUnmutingRestartsIt) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  ASSERT_EQ(r.audio.music.current(), "menu");
  ASSERT_EQ(r.mixer.channels_of("play"), std::vector<int>{0});
  EXPECT_TRUE(Mix_Playing(0));

  EXPECT_TRUE(r.audio.toggle_mute());
  EXPECT_EQ(r.saved, std::vector<bool>{true});
  ASSERT_EQ(r.mixer.of("fade_out").size(), 1u);
  EXPECT_EQ(r.mixer.of("fade_out")[0].channel, 0);
  EXPECT_EQ(r.mixer.of("fade_out")[0].ms, 250);
  // Fading, or stopped outright when its own fade-in had not begun.
  EXPECT_TRUE(Mix_FadingChannel(0) == MIX_FADING_OUT || !Mix_Playing(0));
  EXPECT_FALSE(r.audio.music.current());
  r.audio.select();
  EXPECT_TRUE(r.effect_channels().empty());

  r.audio.set_muted(true);  // already muted: nothing changes
  EXPECT_EQ(r.saved.size(), 1u);
  r.audio.set_muted(false);
  EXPECT_EQ(r.saved, (std::vector<bool>{true, false}));
  EXPECT_EQ(r.audio.music.current(), "menu");
  EXPECT_EQ(r.mixer.channels_of("play"), (std::vector<int>{0, 3}));
  EXPECT_TRUE(Mix_Playing(3));
}

TEST(Audio, MusicSettingOffStopsTheMusicButNotTheEffects) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  ASSERT_EQ(r.audio.music.current(), "menu");
  r.audio.music_enabled = false;
  EXPECT_FALSE(r.audio.music_on());
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  EXPECT_FALSE(r.audio.music.current());
  EXPECT_EQ(r.mixer.of("fade_out").at(0).ms, 250);
  r.audio.select();
  ASSERT_EQ(r.effect_channels().size(), 1u);
  EXPECT_GE(r.effect_channels()[0], 6);
}

TEST(Audio, WhileSuspendedEffectsAreSilentAndTheMusicHolds) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  ASSERT_EQ(r.audio.music.current(), "stage");
  r.now = 1.0;
  r.audio.suspend();
  EXPECT_TRUE(r.audio.music.is_paused());
  EXPECT_EQ(r.mixer.channels_of("pause"), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(Mix_Paused(0));
  for (E type : {E::shoot, E::enemy_kill, E::powerup}) r.audio.on_event(event(type));
  r.audio.hit();
  EXPECT_TRUE(r.effect_channels().empty());

  r.now = 9.0;
  ASSERT_TRUE(r.audio.init());  // regaining focus
  EXPECT_FALSE(r.audio.suspended);
  EXPECT_TRUE(r.audio.music.is_playing());
  EXPECT_FALSE(Mix_Paused(0));
  r.audio.hit();
  ASSERT_EQ(r.effect_channels().size(), 1u);
  EXPECT_TRUE(Mix_Playing(r.effect_channels()[0]));
  // Nothing was restarted: the stage still plays from where it stood.
  EXPECT_EQ(r.mixer.of("play").size(), 3u);
}

TEST(Audio, EventsPlayTheirEffects) {
  struct Case {
    core::GameEvent event;
    const char* effect;  // nullptr: silent
  };
  const Case cases[] = {
      {event(E::shoot, core::Shoot{1}), "laser"},
      {event(E::calavera_split, core::Place{300, 200}), "hit"},
      {event(E::enemy_kill), "explosion"},
      {event(E::solar_burst), "explosion"},
      {event(E::player_hit), "player_hit"},
      {event(E::boss_kill), "boss_kill"},
      {event(E::combo_up), "powerup"},
      {event(E::boss_phase), "emp"},
      {event(E::upgrade_chosen, core::UpgradeChosen{core::UpgradeId::rapid, 1, 0}), "select"},
      {event(E::hazard_warn, core::BeamWarn{400, 56, 60, core::HazardStyle::flare}), "warn"},
      {event(E::hazard_warn, core::WindWarn{1, 45}), nullptr},
      {event(E::hazard_warn), nullptr},
      {event(E::wave_clear, core::WaveClear{2}), nullptr},
      {event(E::enemy_shot), nullptr},
  };
  AudioRig r;
  ASSERT_TRUE(r.audio.init());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::name(c.event.type)) + " " + json(c.event).dump());
    r.now += 1;
    const auto before = r.mixer.of("effect").size();
    r.audio.on_event(c.event);
    const auto effects = r.mixer.of("effect");
    if (!c.effect) {
      EXPECT_EQ(effects.size(), before);
      continue;
    }
    ASSERT_EQ(effects.size(), before + 1);
    EXPECT_TRUE(same_sound(effects.back().sound, BUILT_AUDIO / audio::sfx_filename(c.effect)));
    EXPECT_GE(effects.back().channel, 6);
  }
}

TEST(Audio, EmpAndPlayerHitDuckTheMusic) {
  for (E type : {E::emp, E::player_hit}) {
    SCOPED_TRACE(core::name(type));
    AudioRig r;
    r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
    const audio::Sound menu = r.music_sound("menu");
    r.audio.on_event(event(type));
    EXPECT_EQ(r.effect_channels().size(), 1u);
    r.run_music(0.1);
    EXPECT_NEAR(r.mixer.volume[menu], 0.3, 1e-9);
    r.run_music(0.3);
    EXPECT_NEAR(r.mixer.volume[menu], 0.3, 1e-9);
    r.run_music(0.7);
    EXPECT_EQ(r.mixer.volume[menu], 1.0);
  }
}

TEST(Audio, BossKillPlaysTheVictoryJingleIntoTheStage) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::playing, BOSS);
  ASSERT_EQ(r.audio.music.current(), "boss");
  r.audio.on_event(event(E::boss_kill));
  // The game clears its boss as it reports the kill.
  r.audio.watch_music(audio::MusicCue::playing, WAVE_3);
  EXPECT_EQ(r.audio.music.current(), "victory");
  r.audio.watch_music(audio::MusicCue::playing, WAVE_3);
  EXPECT_EQ(r.audio.music.current(), "victory");
  r.run_music(3.3);
  EXPECT_EQ(r.audio.music.current(), "stage");
  EXPECT_EQ(r.audio.music.playing_intensity(), 2);
  EXPECT_EQ(r.mixer.volume[r.music_sound("stage", 2)], 1.0);
  EXPECT_EQ(r.mixer.volume[r.music_sound("stage", 1)], 0.0);

  // A kill whose next plan is not the stage owes no jingle any more.
  r.audio.sync_music(audio::MusicCue::playing, BOSS);
  r.audio.on_event(event(E::boss_kill));
  r.audio.sync_music(audio::MusicCue::game_over, BOSS);
  EXPECT_EQ(r.audio.music.current(), "gameover");
  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  EXPECT_EQ(r.audio.music.current(), "stage");
}

TEST(Audio, PauseStateHoldsTheMusic) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::playing, BOSS);
  r.audio.watch_music(audio::MusicCue::paused, BOSS);  // same key: nothing to do
  EXPECT_TRUE(r.audio.music.is_playing());
  r.audio.sync_music(audio::MusicCue::paused, BOSS);
  EXPECT_TRUE(r.audio.music.is_paused());
  EXPECT_EQ(r.audio.music.current(), "boss");
  r.audio.sync_music(audio::MusicCue::playing, BOSS);
  EXPECT_TRUE(r.audio.music.is_playing());
  EXPECT_EQ(r.mixer.of("play").size(), 1u);
}

TEST(Audio, MissingFilesAreSkipped) {
  TempDir dir;
  fs::copy_file(BUILT_AUDIO / "sfx_warn.wav", dir.path() / "sfx_warn.wav");
  fs::copy_file(BUILT_AUDIO / "music_stage_2.wav", dir.path() / "music_stage_2.wav");
  put_file(dir.path() / "sfx_hit.wav", "not a wav file");
  fs::create_directory(dir.path() / "music_menu.wav");
  AudioRig r(dir.path());
  ASSERT_TRUE(r.audio.init());
  EXPECT_TRUE(r.audio.has_sfx("warn"));
  EXPECT_FALSE(r.audio.has_sfx("hit"));
  EXPECT_FALSE(r.audio.has_music("menu"));
  r.audio.hit();
  r.audio.warn();
  EXPECT_EQ(r.effect_channels().size(), 1u);
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  EXPECT_FALSE(r.audio.music.current());
  // The one stage layer there is stands in for every intensity.
  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  EXPECT_EQ(r.audio.music.playing_intensity(), 2);
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  EXPECT_EQ(r.audio.music.current(), "stage");  // no menu file: the stage plays on
}

TEST(Audio, ThirteenthEffectIsDroppedAndNoneIsCut) {
  TempDir dir;
  // Thirty seconds of silence, so all twelve are still sounding.
  put_file(dir.path() / "sfx_hit.wav", vextaris::wavgen::wav_bytes(std::vector<std::int16_t>(22050 * 30), 22050));
  AudioRig r(dir.path());
  for (int i = 0; i < 13; ++i, r.now += 0.1) r.audio.hit();
  std::vector<int> expected;
  for (int ch = 6; ch < 18; ++ch) expected.push_back(ch);
  expected.push_back(-1);
  EXPECT_EQ(r.effect_channels(), expected);
  for (int ch = 6; ch < 18; ++ch) EXPECT_TRUE(Mix_Playing(ch)) << ch;
  for (int ch = 0; ch < 6; ++ch) EXPECT_FALSE(Mix_Playing(ch)) << ch;
}

// The same effect twice within 25 ms would only be one sound made louder:
// it plays once; another effect at the same moment still plays.
TEST(Audio, AnEffectRepeatedAtOnceSoundsOnce) {
  AudioRig r;
  ASSERT_TRUE(r.audio.init());
  for (E type : {E::boss_hit, E::boss_hit, E::enemy_hit, E::shoot}) r.audio.on_event(event(type));
  EXPECT_EQ(r.effect_channels().size(), 2u);  // one hit, one laser
  r.now = 0.024;
  r.audio.hit();
  EXPECT_EQ(r.effect_channels().size(), 2u);
  r.now = 0.026;
  r.audio.hit();
  r.audio.laser();
  EXPECT_EQ(r.effect_channels().size(), 4u);
}

// Threads of this process with that name.
int threads_named(const std::string& name) {
  int n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++n;
  }
  return n;
}

// True once no thread has that name. A joined thread is still listed for a
// moment while the system finishes its exit, so this waits for it to go; the
// bound only ends a hang.
bool no_thread_named(const std::string& name) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (threads_named(name) > 0) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(Audio, MusicThreadLivesFromTheFirstTrackUntilClose) {
  audio::AudioOptions options;
  options.directory = BUILT_AUDIO;
  audio::Audio a(options);
  EXPECT_TRUE(no_thread_named("vextaris-music"));  // an earlier test's may still be ending
  a.sync_music(audio::MusicCue::menu, std::nullopt);
  ASSERT_EQ(a.music.current(), "menu");
  EXPECT_EQ(threads_named("vextaris-music"), 1);
  a.sync_music(audio::MusicCue::game_over, std::nullopt);
  a.suspend();
  a.init();
  a.close();
  EXPECT_FALSE(a.music.current());
  EXPECT_TRUE(no_thread_named("vextaris-music"));
  a.close();
}

// The audio object over the real mixer with channels that only pretend to
// play: a fade lasts until the test ends it.
struct QuietRig {
  QuietRig()
      : audio({.directory = BUILT_AUDIO,
               .on_mute_change = {},
               .clock = [this] { return now; },
               .threaded = false,
               .channels = &mixer}) {}
  // One pass of the music's scheduler, the clock moved on by its wait.
  void pass() { now += audio.music.tick(); }
  std::vector<audio::Sound> played_since(std::size_t from) const {
    std::vector<audio::Sound> out;
    const auto plays = mixer.of("play");
    for (std::size_t i = from; i < plays.size(); ++i) out.push_back(plays[i].sound);
    return out;
  }

  RecordingChannels mixer;
  double now = 0;
  audio::Audio audio;
};

using Names = std::vector<std::string>;

TEST(AudioMusicMemory, ATrackIsHeldFromBeforeItPlaysUntilItFallsSilent) {
  QuietRig r;
  ASSERT_TRUE(r.audio.init());
  EXPECT_TRUE(r.audio.loaded_music().empty());
  for (std::string_view name : audio::TRACK_NAMES) EXPECT_TRUE(r.audio.has_music(name)) << name;

  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  EXPECT_EQ(r.audio.loaded_music(), Names{"menu"});
  ASSERT_EQ(r.mixer.of("play").size(), 1u);
  EXPECT_TRUE(same_sound(r.mixer.of("play")[0].sound, BUILT_AUDIO / "music_menu.wav"));

  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), (Names{"menu", "stage"}));  // the menu still fades out
  r.mixer.end_fades();
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), Names{"stage"});
  const std::vector<audio::Sound> layers = r.played_since(1);
  ASSERT_EQ(layers.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(same_sound(layers[i], BUILT_AUDIO / audio::music_filename("stage", i + 1))) << i + 1;

  r.audio.sync_music(audio::MusicCue::playing, BOSS);
  r.mixer.end_fades();
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), Names{"boss"});

  // The jingle after the boss: the first pass loads the stage it leads into.
  r.audio.on_event(event(E::boss_kill));
  r.audio.watch_music(audio::MusicCue::playing, WAVE_3);
  ASSERT_EQ(r.audio.music.current(), "victory");
  EXPECT_EQ(r.audio.loaded_music(), (Names{"boss", "victory"}));
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), (Names{"boss", "stage", "victory"}));
  r.mixer.end_fades();
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), (Names{"stage", "victory"}));
  const audio::Layers ahead = r.audio.music_sounds("stage");
  const std::size_t before = r.mixer.of("play").size();
  while (r.audio.music.current() == "victory" && r.now < 10) r.pass();
  ASSERT_EQ(r.audio.music.current(), "stage");
  EXPECT_EQ(r.audio.loaded_music(), Names{"stage"});  // the jingle was halted at its end
  std::vector<audio::Sound> loaded_ahead;
  for (const auto& [intensity, sound] : ahead) loaded_ahead.push_back(sound);
  EXPECT_EQ(r.played_since(before), loaded_ahead);

  r.audio.sync_music(audio::MusicCue::game_over, WAVE_3);
  r.mixer.end_fades();
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), Names{"gameover"});
  r.audio.toggle_mute();
  r.pass();
  EXPECT_EQ(r.audio.loaded_music(), Names{"gameover"});
  r.mixer.end_fades();
  r.pass();
  EXPECT_TRUE(r.audio.loaded_music().empty());
}

// On the real mixer: as the menu fades out under the stage, pass after pass,
// it is held as long as its channel plays it and let go once it does not.
TEST(AudioMusicMemory, NothingIsFreedWhileAChannelPlaysIt) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
  const audio::Sound menu = r.music_sound("menu");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Faded in first: a fade-out cannot start on a channel still at zero.
  while (Mix_FadingChannel(0) == MIX_FADING_IN && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto held = [&] {
    const Names names = r.audio.loaded_music();
    return std::find(names.begin(), names.end(), "menu") != names.end();
  };
  // With the device held the mixer cannot move on: the fade has surely not
  // ended by the first pass.
  SDL_AudioDeviceID device = 0;
  for (SDL_AudioDeviceID id = 1; id < 64 && !device; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device = id;
  ASSERT_NE(device, 0u);
  SDL_LockAudioDevice(device);
  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  const bool fading = Mix_FadingChannel(0) == MIX_FADING_OUT;
  r.audio.music.tick();
  const bool held_while_fading = held();
  SDL_UnlockAudioDevice(device);
  ASSERT_TRUE(fading);
  EXPECT_TRUE(held_while_fading);
  while (held() && std::chrono::steady_clock::now() < give_up) {
    r.audio.music.tick();
    // Still sounding after the pass means it sounded during it.
    if (Mix_Playing(0) && Mix_GetChunk(0) == menu) {
      ASSERT_TRUE(held());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(held());
  EXPECT_FALSE(Mix_Playing(0));
  EXPECT_EQ(r.audio.loaded_music(), Names{"stage"});
  for (int ch = 3; ch < 6; ++ch) EXPECT_TRUE(Mix_Playing(ch)) << ch;
}

TEST(AudioMusicMemory, SdlChannelsTellWhetherASoundPlays) {
  AudioRig r;
  r.audio.sync_music(audio::MusicCue::playing, WAVE_1);
  audio::SdlMixerChannels sdl;
  const audio::Sound heard = r.music_sound("stage", 1), other = r.music_sound("stage", 2);
  Mix_HaltChannel(1);
  EXPECT_TRUE(sdl.plays(heard));
  EXPECT_FALSE(sdl.plays(other));  // its channel was stopped
  Mix_Pause(0);
  EXPECT_TRUE(sdl.plays(heard));  // paused, it would go on again
  Mix_HaltChannel(0);
  EXPECT_FALSE(sdl.plays(heard));
}

// The end stage's headroom comes from the loudest music file; it is the same
// figure as with every file loaded whole, though none is held at the start.
TEST(AudioMusicMemory, TheMixStageHasTheMusicsPeakWithoutHoldingIt) {
  AudioRig r;
  ASSERT_TRUE(r.audio.init());
  ASSERT_TRUE(r.audio.mix_stage());
  EXPECT_TRUE(r.audio.loaded_music().empty());
  const auto peak_of = [](const std::string& file) {
    Mix_Chunk* chunk = Mix_LoadWAV((BUILT_AUDIO / file).string().c_str());
    const int peak = chunk ? audio::sample_peak(chunk->abuf, chunk->alen) : -1;
    Mix_FreeChunk(chunk);
    return peak;
  };
  int music = 0, effects = 0;
  for (const audio::MusicFile& f : audio::music_files()) music = std::max(music, peak_of(f.file));
  for (std::string_view name : audio::SFX_NAMES) effects = std::max(effects, peak_of(audio::sfx_filename(name)));
  EXPECT_GT(music, 0);
  EXPECT_EQ(r.audio.mix_stage()->music_peak(), music);
  EXPECT_EQ(r.audio.mix_stage()->effect_peak(), effects);
}

TEST(Audio, WithoutADeviceEverythingIsQuiet) {
  // No such driver: the mixer cannot open.
  const char* was = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = was ? was : "";
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  {
    AudioRig r;
    EXPECT_FALSE(r.audio.init());
    r.audio.sync_music(audio::MusicCue::menu, std::nullopt);
    r.audio.on_event(event(E::shoot));
    r.audio.laser();
    EXPECT_TRUE(r.mixer.calls.empty());
    EXPECT_TRUE(r.audio.toggle_mute());
    EXPECT_FALSE(r.audio.music.current());
  }
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
}

}  // namespace
