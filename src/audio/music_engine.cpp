/*
 * Moves a track through a few states under one recursive lock: a play either fills the slot at
 * once or leaves a pending entry, and tick() turns the pending entry into a slot and an ended
 * jingle into its follow-up. The music thread runs tick(), then sleeps for the time it returned
 * unless a call wakes it. Position, jingle ends and bar lines are reckoned from the slot's start
 * time and paused total. The lock is recursive because play(), _start(), _apply_volume() and
 * _ensure_thread() nest; tick() reads sounds ahead without it.
 */
#include "audio/music_engine.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/music_plan.hpp"
#include "audio/notation.hpp"
#include "platform/os.hpp"

namespace vextaris::audio {

namespace {

constexpr double DUCK_DOWN = 0.04;  // seconds to reach the ducked level
constexpr double DUCK_UP = 0.3;     // seconds back to full
constexpr double DUCK_LEVEL = 0.3;
// The waits of passes that have nothing to time; _wake() cuts them short.
constexpr double IDLE_WAIT = 0.25;
constexpr double PAUSED_WAIT = 0.1;
constexpr int JINGLE_FADE_IN_MS = 10;
constexpr int LOOP_FADE_IN_MS = 60;

// A fade length the mixer can take: at least `floor_ms`, never endless.
int fade_ms_at_least(double ms, double floor_ms) {
  // The floor also replaces NaN and infinity, and the cap of 60 s comes before the rounding so the
  // result fits an int.
  const double v = std::isfinite(ms) ? std::max(floor_ms, ms) : floor_ms;
  return static_cast<int>(std::lround(std::min(v, 60'000.0)));
}

constexpr const char* THREAD_NAME = "vextaris-music";

}  // namespace

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// With t0 at 0 and t1 at 0.3 the factor is 0.65 at 0.02 s (1 - 0.7 * 0.5), 0.3 from 0.04 s, and
// 0.65 again at 0.45 s on the way up. The ramp down completes only if t1 is at least DUCK_DOWN
// after t0, which the 50 ms minimum in duck() ensures.
double duck_factor(double t, std::optional<double> t0, std::optional<double> t1) {
  if (!t0 || !t1 || t < *t0) return 1.0;
  if (t < *t0 + DUCK_DOWN) return 1.0 - (1.0 - DUCK_LEVEL) * (t - *t0) / DUCK_DOWN;
  if (t < *t1) return DUCK_LEVEL;
  if (t < *t1 + DUCK_UP) return DUCK_LEVEL + (1.0 - DUCK_LEVEL) * (t - *t1) / DUCK_UP;
  return 1.0;
}

int best_layer(const Layers& sounds, int intensity) {
  if (sounds.empty() || sounds.count(intensity)) return intensity;
  // The entry before the first one above is the highest below: with layers 1 and 3, intensity 2
  // gives 1; with 2 and 3, intensity 1 has nothing below it and gives 2.
  auto above = sounds.upper_bound(intensity);
  if (above != sounds.begin()) return std::prev(above)->first;
  return sounds.begin()->first;
}

// No thread starts here; _ensure_thread() makes it once a play has a track to start. An empty
// clock falls back to monotonic_seconds.
MusicEngine::MusicEngine(MusicOwner& owner, MixerChannels& channels, Clock clock, bool threaded)
    : owner_(owner), channels_(channels), clock_(clock ? std::move(clock) : monotonic_seconds), threaded_(threaded) {}

MusicEngine::~MusicEngine() { dispose(); }

template <typename F>
void MusicEngine::_guard(F&& call) {
  // Calls to the owner go through here too, so a failed read or release does not end the pass.
  try {
    call();
  } catch (...) {
  }
}

double MusicEngine::_now() const { return clock_(); }

double MusicEngine::_position(const _Slot& slot) const {
  // Started at 10 and paused at 14, the position stays 4; resumed at 20, paused_total is 6 and at
  // 21 the position is 5.
  const double t = slot.paused_at ? *slot.paused_at : _now();
  return t - slot.t_start - slot.paused_total;
}

bool MusicEngine::play(std::string_view name, std::optional<std::string> then, bool restart) {
  try {
    if (closed_ || !owner_.music_ready()) return false;
    std::lock_guard lk(lock_);
    const Track* track = resolve_track(name, wanted_);
    if (!track) return false;
    if (pending_) {
      // The track about to start stands where the playing one would.
      if (pending_->name == name && !restart) {
        if (then) pending_->then = then->empty() ? std::nullopt : then;
        return true;
      }
      if (pending_->then == name && !restart) return true;
      pending_.reset();
    } else {
      if (slot_ && slot_->name == name && !restart) {
        if (then) follow_ = then->empty() ? std::nullopt : then;
        return true;
      }
      // A jingle that already leads to this track is left to finish.
      if (slot_ && follow_ == name && !restart) return true;
    }
    if (then && then->empty()) then.reset();
    // Sounds still to be read from their files are read on the music thread,
    // which then starts the track; the game's thread does not wait on them.
    if (threaded_ && !closed_ && !_on_thread() && !owner_.music_at_hand(name)) {
      pending_ = _Pending{std::string(name), track, std::move(then), false};
      _ensure_thread();
      return true;
    }
    return _start(name, track, then);
  } catch (...) {
    return false;
  }
}

bool MusicEngine::_start(std::string_view name, const Track* track, const std::optional<std::string>& then) {
  Layers sounds = owner_.music_sounds(name);
  std::erase_if(sounds, [](const auto& layer) { return layer.second == nullptr; });
  // Checked before the old slot is retired, so a track without sounds leaves the current one
  // playing.
  if (sounds.empty()) return false;

  _Slot next;
  next.name = std::string(name);
  next.loop = track->loop;
  next.length = track_duration_sec(track);
  next.bar_sec = track->step_sec * STEPS_PER_BAR;
  next.sounds = std::move(sounds);
  next.active = best_layer(next.sounds, name == "stage" ? track->intensity : 1);

  if (slot_) {
    // A jingle cuts in quickly; a new loop crossfades a little longer.
    _retire(*slot_, next.sounds, next.loop ? 0.18 : 0.05);
    slot_.reset();
  }

  // The flag flips between 0 and 1, so the old track can fade on its own group while the new one
  // starts on the other.
  group_flag_ = 1 - group_flag_;
  next.group = group_flag_;
  const std::vector<int> chans = owner_.music_channels(next.group, static_cast<int>(next.sounds.size()));
  if (chans.size() < next.sounds.size()) return false;

  slot_ = std::move(next);
  // For a new track an absent follow-up means none; the previous track's is not carried over.
  follow_ = then;
  user_paused_ = false;
  std::size_t i = 0;
  for (const auto& [layer, sound] : slot_->sounds) slot_->channels[layer] = chans[i++];
  // Set before the channels start, so the layers not heard begin at zero volume.
  _apply_volume();

  // Every layer starts in the same pass, so the stage layers stay in step.
  slot_->t_start = _now();
  const int fade_in = slot_->loop ? LOOP_FADE_IN_MS : JINGLE_FADE_IN_MS;
  for (const auto& layer : slot_->sounds) {
    const int channel = slot_->channels[layer.first];
    _guard([&] { channels_.play(channel, layer.second, slot_->loop, fade_in); });
  }
  // A new track lifts the game's pause but not a focus loss: this holds the channels just started
  // and stamps paused_at, so the position stands still too.
  if (suspended_) _refresh();
  _ensure_thread();
  return true;
}

void MusicEngine::_start_pending() {
  std::string name;
  {
    // Only the name is copied, since pending_ may be replaced or dropped while the sounds are
    // read.
    std::lock_guard lk(lock_);
    if (!pending_) return;
    name = pending_->name;
  }
  _guard([&] { owner_.music_sounds(name); });  // read outside the lock
  std::lock_guard lk(lock_);
  // Replaced or called off meanwhile: a later pass sees to what stands now.
  if (!pending_ || pending_->name != name) return;
  const _Pending start = std::move(*pending_);
  // Emptied before the start, because pause() would otherwise only mark the pending entry and
  // leave the new slot playing.
  pending_.reset();
  if (_start(start.name, start.track, start.then) && start.paused) pause();
}

bool MusicEngine::_on_thread() const { return thread_.joinable() && thread_.get_id() == std::this_thread::get_id(); }

void MusicEngine::_retire(const _Slot& old, const Layers& incoming, double fade) {
  bool shared = false;
  for (const auto& [layer, sound] : old.sounds)
    for (const auto& [other, next_sound] : incoming) shared = shared || sound == next_sound;
  // The same sounds are about to start again: a fade would be cut anyway.
  if (shared)
    _halt_channels(old);
  else
    _fade_out_channels(old, fade_ms_at_least(fade * 1000, 10));
}

void MusicEngine::_fade_out_channels(const _Slot& slot, int ms) {
  for (const auto& layer : slot.channels) {
    // A paused channel is not mixed, so its fade would not run out until it is resumed.
    _guard([&] { channels_.resume(layer.second); });
    _guard([&] { channels_.fade_out(layer.second, ms); });
  }
}

void MusicEngine::_halt_channels(const _Slot& slot) {
  for (const auto& layer : slot.channels) _guard([&] { channels_.halt(layer.second); });
}

void MusicEngine::_apply_volume() {
  std::lock_guard lk(lock_);
  const double t = _now();
  // Worked out before the duck's times are dropped, so the pass that ends a duck still writes the
  // full level.
  const double gain = volume_ * duck_factor(t, duck_t0_, duck_t1_);
  if (duck_t1_ && t >= *duck_t1_ + DUCK_UP) duck_t0_.reset(), duck_t1_.reset();
  if (!slot_) return;
  for (const auto& layer : slot_->sounds) {
    const double v = layer.first == slot_->active ? gain : 0.0;
    _guard([&] { channels_.set_volume(layer.second, v); });
  }
}

void MusicEngine::stop(double fade_ms) {
  try {
    std::optional<_Slot> old;
    {
      // With the slot taken out under the lock, a pass of tick() finds no track to follow up while
      // the fade works on the local copy.
      std::lock_guard lk(lock_);
      old.swap(slot_);
      pending_.reset();
      follow_.reset();
      user_paused_ = false;
    }
    if (old) _fade_out_channels(*old, fade_ms_at_least(fade_ms, 20));
  } catch (...) {
  }
}

void MusicEngine::set_volume(double v) {
  std::lock_guard lk(lock_);
  volume_ = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
  _apply_volume();
}

void MusicEngine::set_intensity(double n) {
  const int wanted = clamp_int(n, INTENSITY_MIN, INTENSITY_MAX);
  {
    std::lock_guard lk(lock_);
    if (wanted == wanted_) return;
    // Only the wish is stored; _schedule() changes the layer, and the wake lets it time its next
    // pass to the coming bar line.
    wanted_ = wanted;
  }
  _wake();
}

void MusicEngine::duck(double ms) {
  // Zero, NaN and infinity give the default 0.3 s; anything else is at least 50 ms, so 20 or a
  // negative length gives 0.05.
  const double d = !std::isfinite(ms) || ms == 0 ? 0.3 : std::max(50.0, ms) / 1000;
  {
    std::lock_guard lk(lock_);
    duck_t0_ = _now();
    duck_t1_ = *duck_t0_ + d;
    _apply_volume();
  }
  _wake();
}

void MusicEngine::_refresh() {
  if (!slot_) return;
  const bool paused = _paused();
  for (const auto& layer : slot_->channels)
    _guard([&] { paused ? channels_.pause(layer.second) : channels_.resume(layer.second); });
  // Only the first cause of a pause stamps the time and only the end of the last adds it up: pause
  // at 5, suspend at 6, unsuspend at 7, resume at 9 adds 4 once.
  if (paused && !slot_->paused_at) {
    slot_->paused_at = _now();
  } else if (!paused && slot_->paused_at) {
    slot_->paused_total += _now() - *slot_->paused_at;
    slot_->paused_at.reset();
  }
}

void MusicEngine::pause() {
  std::lock_guard lk(lock_);
  if (pending_) {
    pending_->paused = true;  // it starts held
    return;
  }
  if (!slot_ || user_paused_) return;
  user_paused_ = true;
  _refresh();
}

void MusicEngine::resume() {
  {
    std::lock_guard lk(lock_);
    if (pending_) {
      pending_->paused = false;
      return;
    }
    if (!slot_ || !user_paused_) return;
    user_paused_ = false;
    _refresh();
  }
  _wake();
}

void MusicEngine::suspend() {
  std::lock_guard lk(lock_);
  if (suspended_) return;
  // Kept even with no track, unlike the game's pause, so that _start() can hold a track begun
  // meanwhile.
  suspended_ = true;
  _refresh();
}

void MusicEngine::unsuspend() {
  {
    std::lock_guard lk(lock_);
    if (!suspended_) return;
    suspended_ = false;
    _refresh();
  }
  _wake();
}

void MusicEngine::dispose() {
  // The exchange lets one caller through, so the destructor after an explicit dispose() does
  // nothing.
  if (closed_.exchange(true)) return;
  stop(0);
  _wake();
  std::thread thread;
  {
    std::lock_guard lk(lock_);
    // Taken out under the lock but joined outside it, since the thread's last pass may need lock_
    // to finish.
    thread.swap(thread_);
  }
  if (!thread.joinable()) return;
  // Woken, the thread sees the engine closed and ends within a pass.
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
}

std::optional<std::string> MusicEngine::current() const {
  std::lock_guard lk(lock_);
  if (pending_) return pending_->name;
  return slot_ ? std::optional<std::string>(slot_->name) : std::nullopt;
}

bool MusicEngine::is_playing() const {
  std::lock_guard lk(lock_);
  if (pending_) return !pending_->paused && !suspended_;
  return slot_ && !_paused();
}

bool MusicEngine::is_paused() const {
  std::lock_guard lk(lock_);
  if (pending_) return pending_->paused || suspended_;
  return slot_ && _paused();
}

std::optional<int> MusicEngine::playing_intensity() const {
  std::lock_guard lk(lock_);
  // While a start is pending the slot still holds the track before it, so its layer is not
  // reported.
  return slot_ && !pending_ ? std::optional<int>(slot_->active) : std::nullopt;
}

double MusicEngine::tick() {
  _start_pending();
  _load_follow_up();
  // Held to the end of the pass, so the tracks kept are those _schedule() left, a follow-up it
  // just started included.
  std::lock_guard lk(lock_);
  const double wait = _schedule();
  _release_unused();
  return wait;
}

void MusicEngine::_load_follow_up() {
  std::optional<std::string> next;
  {
    std::lock_guard lk(lock_);
    // A pending start will replace the follow-up, so nothing is read for the old one.
    if (slot_ && !pending_) next = follow_;
  }
  // Loaded here, off the game's thread and outside the lock, while the
  // jingle plays: the track then starts on time.
  if (next) _guard([&] { owner_.music_sounds(*next); });
}

void MusicEngine::_release_unused() {
  std::vector<std::string> keep;
  if (slot_) keep.push_back(slot_->name);
  if (follow_) keep.push_back(*follow_);
  if (pending_) keep.push_back(pending_->name);
  _guard([&] { owner_.music_release_except(keep); });
}

double MusicEngine::_schedule() {
  if (!slot_) {
    if (!duck_t0_) return IDLE_WAIT;
    _apply_volume();  // lets a duck run out while nothing plays
    return _TICK;
  }
  if (_paused()) return PAUSED_WAIT;

  const double pos = _position(*slot_);
  if (duck_t0_) _apply_volume();

  if (!slot_->loop && pos >= slot_->length + JINGLE_END_PAD) {
    const std::optional<std::string> next = follow_;
    const _Slot old = std::move(*slot_);
    // Emptied before play(), so _start() finds no old slot to retire; the jingle's channels are
    // halted here instead.
    slot_.reset();
    follow_.reset();
    _halt_channels(old);
    if (next) play(*next, std::nullopt, true);
    return _TICK;
  }

  double wait = _TICK;
  if (slot_->name == "stage" && slot_->sounds.size() > 1 && slot_->bar_sec > 0) {
    const int wanted = best_layer(slot_->sounds, wanted_);
    const long long bar = static_cast<long long>(std::floor(pos / slot_->bar_sec));
    if (wanted != slot_->active) {
      // With bars of 2 s and pos 3.95, bar is 1 and to_line 0.05: too early, so wait a full tick.
      // At 3.975 the wait is 0.025 - 0.012 = 0.013, and at 3.988 the line is within the lead and
      // the layer changes.
      const double to_line = slot_->bar_sec - (pos - static_cast<double>(bar) * slot_->bar_sec);
      // A new bar number means a pass came late and the line has gone by; the layer then changes
      // at once rather than a whole bar later.
      if (to_line <= _SWAP_LEAD + 0.001 || bar != slot_->last_bar) {
        slot_->active = wanted;
        _apply_volume();
      } else {
        // Come back just before the line.
        wait = std::max(0.001, std::min(_TICK, to_line - _SWAP_LEAD));
      }
    }
    slot_->last_bar = bar;
  }
  if (duck_t0_) wait = std::min(wait, _TICK);
  return wait;
}

void MusicEngine::_wake() {
  {
    // The caller may hold lock_. _run() lets go of wake_mutex_ before tick() takes lock_, so the
    // two are not taken in opposite orders.
    std::lock_guard lk(wake_mutex_);
    woken_ = true;
  }
  wake_cv_.notify_one();
}

void MusicEngine::_ensure_thread() {
  std::lock_guard lk(lock_);
  // dispose() sets closed_ before it takes lock_ to collect the thread, so no new thread can
  // appear after that.
  if (!threaded_ || closed_) return;
  if (thread_.joinable()) {
    _wake();
    return;
  }
  thread_ = std::thread([this] { _run(); });
  platform::name_thread(thread_, THREAD_NAME);
}

void MusicEngine::_run() {
  platform::name_this_thread(THREAD_NAME);
  while (!closed_) {
    double wait = _TICK;
    try {
      wait = tick();
    } catch (...) {
      // A pass that throws does not end the thread; the next comes a tick later.
      wait = _TICK;
    }
    std::unique_lock lk(wake_mutex_);
    // The flag is tested before sleeping, so a wake sent during tick() is not lost, and a spurious
    // wake-up goes back to waiting.
    wake_cv_.wait_for(lk, std::chrono::duration<double>(wait), [this] { return woken_ || closed_.load(); });
    woken_ = false;
  }
}

}  // namespace vextaris::audio
