#pragma once
// Plays one music track at a time from the prepared files: loops loop
// sample-exactly, a jingle may name the track that follows it, the stage's
// three intensity layers run in lock-step so a change of intensity only
// changes which layer is heard, on a bar line. A small thread watches bar
// lines, jingle ends and the duck envelope, and has the owner read the
// sounds of a track about to start; with the thread off, the caller drives
// tick() by hand and a track's sounds are read when it is played.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/mixer_channels.hpp"

namespace vextaris::audio {

struct Track;

// intensity -> loaded sound; only the stage has more than one.
using Layers = std::map<int, Sound>;

// What the engine needs of the object that loaded the sounds. Both calls may
// come from the music thread.
class MusicOwner {
 public:
  virtual ~MusicOwner() = default;
  // The mixer is open and the files have been looked for.
  virtual bool music_ready() const = 0;
  virtual Layers music_sounds(std::string_view name) = 0;
  // The mixer channels of a music group, at most three; empty on failure.
  virtual std::vector<int> music_channels(int group, int count) = 0;
  // The engine needs no track but these (the one playing and the one queued
  // after it): any other may be let go once no channel plays it.
  virtual void music_release_except(const std::vector<std::string>& /*keep*/) {}
  // Whether music_sounds would answer at once, reading no file.
  virtual bool music_at_hand(std::string_view /*name*/) { return true; }
};

// Seconds of a monotonic clock.
double monotonic_seconds();

// 1.0 outside a duck; down to 0.3 in 40 ms from t0, held until t1, back up
// to 1.0 over the 300 ms after it.
double duck_factor(double t, std::optional<double> t0, std::optional<double> t1);

// The loaded layer that stands in for an intensity: itself, else the highest
// below it, else the lowest there is.
int best_layer(const Layers& sounds, int intensity);

class MusicEngine {
 public:
  using Clock = std::function<double()>;

  static constexpr double _TICK = 0.025;
  static constexpr double _SWAP_LEAD = 0.012;
  static constexpr double JINGLE_END_PAD = 0.05;

  // A playing track.
  struct _Slot {
    std::string name;
    bool loop = true;
    double length = 0;   // nominal seconds
    double bar_sec = 0;  // seconds per bar
    Layers sounds;
    std::map<int, int> channels;  // intensity -> mixer channel
    int active = 1;               // the layer that is heard
    double t_start = 0;
    double paused_total = 0;
    std::optional<double> paused_at;
    long long last_bar = 0;
    int group = 0;
  };

  MusicEngine(MusicOwner& owner, MixerChannels& channels, Clock clock = monotonic_seconds, bool threaded = true);
  ~MusicEngine();
  MusicEngine(const MusicEngine&) = delete;
  MusicEngine& operator=(const MusicEngine&) = delete;

  // True when the track plays, already played, or is already queued after
  // the jingle. `then`: absent keeps the stored follow-up, a name replaces
  // it, empty clears it. With the thread on, a track whose sounds are not
  // at hand is started by the thread once it has them, within a pass; until
  // then it counts as the current track, and a pause waits for it.
  bool play(std::string_view name, std::optional<std::string> then = std::nullopt, bool restart = false);
  // Fades out over at least 20 ms and forgets the track and its follow-up.
  void stop(double fade_ms = 0);
  void set_volume(double v);
  // The wanted stage intensity; heard from the next bar line on.
  void set_intensity(double n);
  void duck(double ms = 300);
  // The game's pause.
  void pause();
  void resume();
  // Focus loss; independent of the game's pause.
  void suspend();
  void unsuspend();
  // Stops everything and ends the thread; later calls do nothing.
  void dispose();

  std::optional<std::string> current() const;
  bool is_playing() const;
  bool is_paused() const;
  std::optional<int> playing_intensity() const;
  bool supported() const { return owner_.music_ready(); }

  // One scheduler pass; returns the seconds until the next one. It also has
  // the track queued after a jingle loaded and lets go of every track the
  // engine no longer needs.
  double tick();

 private:
  double _now() const;
  double _position(const _Slot& slot) const;
  bool _start(std::string_view name, const Track* track, const std::optional<std::string>& then);
  void _start_pending();
  bool _on_thread() const;
  double _schedule();
  void _load_follow_up();
  void _release_unused();
  void _retire(const _Slot& old, const Layers& incoming, double fade);
  void _fade_out_channels(const _Slot& slot, int ms);
  void _halt_channels(const _Slot& slot);
  void _apply_volume();
  void _refresh();
  bool _paused() const { return user_paused_ || suspended_; }
  void _ensure_thread();
  void _wake();
  void _run();
  // One mixer call; a failing channel does not stop the others.
  template <typename F>
  void _guard(F&& call);

  MusicOwner& owner_;
  MixerChannels& channels_;
  Clock clock_;
  bool threaded_;
  mutable std::recursive_mutex lock_;
  double volume_ = 1.0;
  int wanted_ = 1;
  std::optional<_Slot> slot_;
  std::optional<std::string> follow_;
  // A play waiting for the thread to read its sounds.
  struct _Pending {
    std::string name;
    const Track* track = nullptr;
    std::optional<std::string> then;
    bool paused = false;
  };
  std::optional<_Pending> pending_;
  bool user_paused_ = false;
  bool suspended_ = false;
  std::optional<double> duck_t0_, duck_t1_;
  int group_flag_ = 1;  // the first track plays on group 0

  std::thread thread_;
  std::mutex wake_mutex_;
  std::condition_variable wake_cv_;
  bool woken_ = false;
  std::atomic<bool> closed_{false};
};

}  // namespace vextaris::audio
