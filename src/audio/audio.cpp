#include "audio/audio.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "audio/audio_files.hpp"
#include "audio/mixer_format.hpp"
#include "audio/notation.hpp"
#include "audio/wav_chunk.hpp"

namespace vextaris::audio {

namespace fs = std::filesystem;

namespace {

bool mixer_is_open() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

// The mixer as this object opened it: closed again, with the audio
// subsystem it started, when dropped. A mixer opened by someone else is
// left to them.
struct Audio::MixerSession {
  bool close_mixer = false;
  bool quit_audio = false;
};

void Audio::MixerSessionDeleter::operator()(MixerSession* session) const {
  if (session->close_mixer) Mix_CloseAudio();
  if (session->quit_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete session;
}

Audio::Audio(AudioOptions options)
    : AudioInterface(options.muted),
      directory(options.directory.value_or(audio_dir())),
      channels_(options.channels ? options.channels : &sdl_channels_),
      clock_(options.clock),
      music(*this, *channels_, std::move(options.clock), options.threaded) {
  music_enabled = options.music_enabled;
  on_mute_change = std::move(options.on_mute_change);
}

Audio::~Audio() { close(); }

bool Audio::init() {
  std::lock_guard lk(lock_);
  try {
    if (!init_tried_) {
      init_tried_ = true;
      _open();
    }
    if (ready && suspended) resume();
    return ready;
  } catch (...) {
    ready = false;
    _detach_stage();
    mixer_.reset();
    return false;
  }
}

void Audio::_open() {
  const bool audio_was_up = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  std::unique_ptr<MixerSession, MixerSessionDeleter> session(new MixerSession);
  if (!mixer_is_open()) {
    // Silent for this run, said once.
    auto silent = [](const std::string& why) {
      std::cerr << "No sound: " << why << "; the game plays without it." << std::endl;
    };
    if (!audio_was_up) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return silent(std::string("audio could not start: ") + SDL_GetError());
      session->quit_audio = true;
    }
    // A driver that lists its devices and has none would only fail to open
    // the default one, and ALSA prints a screenful on the way.
    if (SDL_GetNumAudioDevices(0) == 0) {
      const char* driver = SDL_GetCurrentAudioDriver();
      return silent(std::string("SDL's ") + (driver ? driver : "audio") + " driver finds no sound device");
    }
    const MixerFormat f = preferred_mixer_format();
    const bool opened = Mix_OpenAudio(f.frequency, f.format, f.channels, f.chunk_size) == 0;
    session->close_mixer = opened;
    if (!opened || !mixer_is_open()) return silent(std::string("the sound device would not open: ") + Mix_GetError());
  }
  if (Mix_AllocateChannels(-1) < MIXER_CHANNEL_COUNT) Mix_AllocateChannels(MIXER_CHANNEL_COUNT);
  Mix_ReserveChannels(_MUSIC_RESERVED);
  mixer_ = std::move(session);
  _load();
  _attach_stage();
  ready = true;
}

void Audio::_attach_stage() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  // The stage works on signed 16-bit stereo, the format the game opens.
  if (format != AUDIO_S16SYS || channels != 2) return;
  int effect_peak = 0;
  for (const auto& [name, chunk] : sfx_) effect_peak = std::max(effect_peak, sample_peak(chunk->abuf, chunk->alen));
  // The music's peak was taken from its files at the start, so the stage
  // sets the same headroom whichever tracks are loaded.
  const int music_peak = music_peak_;
  stage_ = std::make_unique<MixStage>(music_peak, effect_peak, _MUSIC_RESERVED, MIXER_CHANNEL_COUNT - _MUSIC_RESERVED);
  stage_->set_levels(music_level, effects_level);
  attach_mix_stage(stage_.get());
}

void Audio::_detach_stage() {
  if (!stage_) return;
  if (attached_mix_stage() == stage_.get()) attach_mix_stage(nullptr);
  stage_.reset();
}

void Audio::set_levels(int music, int effects) {
  AudioInterface::set_levels(music, effects);
  try {
    if (stage_) stage_->set_levels(music, effects);
  } catch (...) {
  }
}

void Audio::_load() {
  for (std::string_view name : SFX_NAMES)
    if (ChunkPtr chunk{load_chunk(directory / sfx_filename(name))}) sfx_.emplace(std::string(name), std::move(chunk));
  if (const auto laser = sfx_.find("laser"); laser != sfx_.end())
    channels_->set_volume(laser->second.get(), LASER_VOLUME);
  // Each music file is read through once, for its peak, and not kept.
  for (const MusicFile& f : music_files()) {
    const fs::path path = directory / f.file;
    const int peak = chunk_peak(path);
    if (peak < 0) continue;
    music_files_[f.track][f.intensity] = path;
    music_peak_ = std::max(music_peak_, peak);
  }
}

void Audio::_play_sfx(std::string_view name) {
  try {
    if (muted || suspended || !init()) return;
    const auto it = sfx_.find(name);
    if (it == sfx_.end()) return;
    const double now = clock_();
    const auto last = effect_started_.find(name);
    if (last != effect_started_.end() && now - last->second < EFFECT_REPEAT_SEC && now >= last->second) return;
    // All twelve effect channels busy: this one is dropped.
    if (channels_->play_effect(it->second.get()) >= 0) effect_started_[std::string(name)] = now;
  } catch (...) {
  }
}

bool Audio::toggle_mute() {
  try {
    muted = !muted;
    if (on_mute_change) {
      try {
        on_mute_change(muted);
      } catch (...) {
      }
    }
    // A repeated sync stops the music when muting and restarts the planned
    // track when unmuting.
    if (last_sync_) {
      const LastSync last = *last_sync_;
      sync_music(last.cue, last.game);
    } else if (muted) {
      music.stop(MUTE_FADE_MS);
    }
  } catch (...) {
  }
  return muted;
}

void Audio::sync_music(MusicCue cue, const core::Game* game) { sync_music(cue, music_game_of(game)); }

void Audio::sync_music(MusicCue cue, const std::optional<MusicGame>& game) {
  try {
    last_sync_ = LastSync{cue, game};
    const MusicPlan plan = music_plan_for(cue, game);
    music_key_ = plan.key;
    if (plan.track != "stage") victory_pending_ = false;
    if (!music_on()) {
      music.stop(MUTE_FADE_MS);
      return;
    }
    if (!init()) return;
    music.set_intensity(plan.intensity);
    if (victory_pending_ && plan.track == "stage") {
      victory_pending_ = false;
      music.play("victory", "stage");
    } else {
      music.play(plan.track);
    }
    if (plan.paused)
      music.pause();
    else
      music.resume();
  } catch (...) {
  }
}

void Audio::watch_music(MusicCue cue, const core::Game* game) { watch_music(cue, music_game_of(game)); }

void Audio::watch_music(MusicCue cue, const std::optional<MusicGame>& game) {
  try {
    last_sync_ = LastSync{cue, game};
    if (music_plan_for(cue, game).key != music_key_) sync_music(cue, game);
  } catch (...) {
  }
}

void Audio::on_event(const core::GameEvent& event) {
  using E = core::EventType;
  try {
    switch (event.type) {
      case E::boss_kill: victory_pending_ = true; break;
      case E::emp:
      case E::player_hit: music.duck(EVENT_DUCK_MS); break;
      case E::hazard_warn:
        // Wind has its own cue on screen; only a beam is heard.
        if (event.as<core::BeamWarn>()) warn();
        return;
      default: break;
    }
    if (const std::string_view sfx = _EVENT_SFX[static_cast<std::size_t>(event.type)]; !sfx.empty()) _play_sfx(sfx);
  } catch (...) {
  }
}

void Audio::suspend() {
  try {
    suspended = true;
    music.suspend();
  } catch (...) {
  }
}

void Audio::resume() {
  try {
    suspended = false;
    music.unsuspend();
  } catch (...) {
  }
}

void Audio::close() {
  try {
    music.dispose();  // the thread ends before the sounds go
    std::lock_guard lk(lock_);
    init_tried_ = true;
    ready = false;
    _detach_stage();
    sfx_.clear();
    {
      std::lock_guard music_lk(music_lock_);
      music_tracks_.clear();
    }
    music_files_.clear();
    mixer_.reset();
  } catch (...) {
  }
}

bool Audio::has_sfx(std::string_view name) const { return sfx_.find(name) != sfx_.end(); }

bool Audio::has_music(std::string_view name) const {
  const auto it = music_files_.find(name);
  return it != music_files_.end() && !it->second.empty();
}

Layers Audio::music_sounds(std::string_view name) {
  Layers out;
  if (!ready) return out;
  const auto held = [&] {
    const auto it = music_tracks_.find(name);
    if (it == music_tracks_.end()) return false;
    for (const auto& [intensity, chunk] : it->second) out[intensity] = chunk.get();
    return true;
  };
  {
    std::lock_guard lk(music_lock_);
    if (held()) return out;
  }
  const auto files = music_files_.find(name);
  if (files == music_files_.end()) return out;
  // Loaded outside the lock, so the other thread is never kept waiting on
  // the files; should it have loaded the track meanwhile, its copy is kept.
  std::map<int, ChunkPtr> layers;
  for (const auto& [intensity, path] : files->second)
    if (ChunkPtr chunk{load_chunk(path)}) layers.emplace(intensity, std::move(chunk));
  std::lock_guard lk(music_lock_);
  if (!held() && !layers.empty()) {
    music_tracks_.emplace(std::string(name), std::move(layers));
    held();
  }
  return out;
}

void Audio::music_release_except(const std::vector<std::string>& keep) {
  std::vector<ChunkPtr> gone;
  std::lock_guard lk(music_lock_);
  for (auto it = music_tracks_.begin(); it != music_tracks_.end();) {
    const bool kept = std::find(keep.begin(), keep.end(), it->first) != keep.end();
    // A channel still fading it out, or paused on it, would play freed memory.
    const bool sounding = std::any_of(it->second.begin(), it->second.end(),
                                      [&](const auto& layer) { return channels_->plays(layer.second.get()); });
    if (kept || sounding) {
      ++it;
      continue;
    }
    for (auto& layer : it->second) gone.push_back(std::move(layer.second));
    it = music_tracks_.erase(it);
  }
}

bool Audio::music_at_hand(std::string_view name) {
  // Without its files the answer, none, is at hand too.
  if (!ready || !has_music(name)) return true;
  std::lock_guard lk(music_lock_);
  return music_tracks_.find(name) != music_tracks_.end();
}

std::vector<std::string> Audio::loaded_music() const {
  std::lock_guard lk(music_lock_);
  std::vector<std::string> out;
  for (const auto& [name, layers] : music_tracks_) out.push_back(name);
  return out;
}

std::vector<int> Audio::music_channels(int group, int count) {
  std::vector<int> out;
  if (group < 0 || group > 1) return out;
  for (int i = 0; i < std::min(MUSIC_GROUP_SIZE, count); ++i) out.push_back(group * MUSIC_GROUP_SIZE + i);
  return out;
}

}  // namespace vextaris::audio
