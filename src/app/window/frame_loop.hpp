#pragma once
// The fixed-step clock and the loop that drives an application object.
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <SDL.h>

#include "core/geometry.hpp"
#include "fx/colour.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

inline constexpr int MAX_STEPS = 5;
inline constexpr double ELAPSED_CAP_MS = 100.0;
inline constexpr int FRAME_CAP = 120;

// The backdrop and letterbox colour: the palette's bg.
inline constexpr fx::Rgb BG_RGB = fx::hex_to_rgb(fx::PALETTE.bg);

// The accumulator: feeds whole ticks of TICK_MS from the elapsed time, at most
// MAX_STEPS a call; a longer backlog is dropped. Returns the ticks run.
template <typename Tick>
int advance_clock(double& last_ts, double& acc, double ts, Tick&& tick) {
  if (last_ts == 0) last_ts = ts;
  acc += std::min(ts - last_ts, ELAPSED_CAP_MS);
  last_ts = ts;
  int ran = 0;
  // The tolerance keeps exactly n ticks' worth of time from running n - 1
  // ticks through rounding (5 x 16.666... ms must give 5).
  while (acc + 1e-9 >= core::TICK_MS && ran < MAX_STEPS) {
    tick();
    acc -= core::TICK_MS;
    ++ran;
  }
  if (ran == MAX_STEPS) acc = 0;
  return ran;
}

// The frame limiter's time: the steady clock and a real sleep. Tests give
// the limiter a clock of their own and wait for no real time.
struct SteadyClock {
  using time_point = std::chrono::steady_clock::time_point;
  time_point now() const { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point t) const { std::this_thread::sleep_until(t); }
};

// Keeps the loop to at most `cap` passes a second.
template <typename Clock = SteadyClock>
class FrameLimiter {
 public:
  // The first pass counts from the limiter's creation, like every later one.
  explicit FrameLimiter(int cap = FRAME_CAP, Clock clock = {})
      : period_(std::chrono::nanoseconds(1'000'000'000 / cap)), clock_(std::move(clock)), next_(clock_.now()) {}
  void wait() {
    const auto now = clock_.now();
    if (next_ > now) clock_.sleep_until(next_);
    // After a stall, start counting afresh instead of racing to catch up.
    next_ = std::max(next_, now) + period_;
  }

 private:
  std::chrono::nanoseconds period_;
  Clock clock_;
  typename Clock::time_point next_;
};

// What the loop did: passes, ticks run and frames drawn.
struct LoopCount {
  long long passes = 0;
  long long ticks = 0;
  long long frames = 0;
};

// One pass after another until the app stops running: events, ticks, a frame
// when something changed, then the frame cap. The clock gives the passes
// their time and their sleep (tests give fake time); `count`, when given,
// follows what the loop does as it goes.
template <typename App, typename Clock = SteadyClock>
void run_frame_loop(App& app, Clock clock = {}, LoopCount* count = nullptr) {
  LoopCount own;
  LoopCount& n = count ? *count : own;
  FrameLimiter<Clock> limiter(FRAME_CAP, clock);
  app.reset_clock();
  while (app.running()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) app.handle_event(e);
    const double ts = std::chrono::duration<double, std::milli>(clock.now().time_since_epoch()).count();
    const int ran = app.advance(ts);
    ++n.passes;
    n.ticks += ran;
    if (ran > 0 || app.dirty()) {
      SDL_Surface* frame = app.render();
      app.present(frame);
      ++n.frames;
    }
    limiter.wait();
  }
  app.close();
}

}  // namespace vextaris::app
