#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/window/frame_loop.hpp"
#include "app/window/viewport.hpp"

using namespace vextaris::app;

namespace {
using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// Time that moves only when a pass works or the limiter sleeps.
struct FakeTime {
  TimePoint now = TimePoint{} + 1h;
  std::vector<TimePoint> sleeps;  // every sleep's end
};
struct FakeClock {
  using time_point = TimePoint;
  FakeTime* time;
  time_point now() const { return time->now; }
  void sleep_until(time_point t) const {
    time->sleeps.push_back(t);
    time->now = std::max(time->now, t);
  }
};

struct Clock {
  double last_ts = 0, acc = 0;
  int ticks = 0;
  int advance(double ts) {
    return advance_clock(last_ts, acc, ts, [this] { ++ticks; });
  }
};
}  // namespace

TEST(FrameClock, PassesTenMillisecondsApart) {
  Clock c;
  EXPECT_EQ(c.advance(5000), 0);  // the first pass counts nothing
  EXPECT_DOUBLE_EQ(c.acc, 0);
  EXPECT_EQ(c.advance(5010), 0);
  EXPECT_DOUBLE_EQ(c.acc, 10);
  EXPECT_EQ(c.advance(5020), 1);
  EXPECT_NEAR(c.acc, 20 - vextaris::core::TICK_MS, 1e-9);
}

TEST(FrameClock, StallsCostAtMostFiveTicks) {
  struct Case {
    double elapsed;
    int ticks;
    double acc_after;
  } cases[] = {
      {1000, 5, 0},                         // capped at 100 ms; the sixth tick's remainder is dropped
      {5 * vextaris::core::TICK_MS, 5, 0},  // exactly five ticks' worth
      {4 * vextaris::core::TICK_MS + 1, 4, 1},
      {99, 5, 0},
  };
  for (const auto& k : cases) {
    Clock c;
    c.advance(1000);
    EXPECT_EQ(c.advance(1000 + k.elapsed), k.ticks) << k.elapsed;
    EXPECT_NEAR(c.acc, k.acc_after, 1e-9) << k.elapsed;
  }
}

TEST(FrameClock, ResetMeansTheNextPassCountsNothing) {
  Clock c;
  c.advance(100);
  c.advance(150);
  c.last_ts = 0;
  c.acc = 0;
  EXPECT_EQ(c.advance(90000), 0);
  EXPECT_EQ(c.advance(90000 + vextaris::core::TICK_MS), 1);
}

TEST(FrameLimiter, PassesStartAHundredTwentiethOfASecondApart) {
  // However long a pass works within its share, the next starts on time:
  // the share is not added to the work.
  for (auto work : {0ms, 1ms, 8ms}) {
    SCOPED_TRACE(std::to_string(work.count()) + " ms of work");
    FakeTime time;
    FrameLimiter limiter(FRAME_CAP, FakeClock{&time});
    limiter.wait();  // the end of a pass before these
    std::vector<TimePoint> starts;
    for (int pass = 0; pass < 241; ++pass) {
      starts.push_back(time.now);
      time.now += work;
      limiter.wait();
    }
    for (std::size_t i = 1; i < starts.size(); ++i)
      ASSERT_NEAR(std::chrono::nanoseconds(starts[i] - starts[i - 1]).count(), 1e9 / 120, 1) << i;
    // Two seconds of passes, 120 a second.
    EXPECT_NEAR(std::chrono::duration<double>(starts.back() - starts.front()).count(), 2.0, 1e-6);
  }
}

TEST(FrameLimiter, SlowPassesAndStallsAreNotMadeUpFor) {
  FakeTime time;
  FrameLimiter limiter(FRAME_CAP, FakeClock{&time});
  limiter.wait();
  // Passes slower than the cap never sleep.
  for (int i = 0; i < 5; ++i) {
    time.now += 20ms;
    limiter.wait();
  }
  EXPECT_TRUE(time.sleeps.empty());
  // After a stall the next passes keep the cap instead of racing to catch up.
  time.now += 1s;
  limiter.wait();
  const TimePoint after_stall = time.now;
  for (int i = 0; i < 3; ++i) limiter.wait();
  ASSERT_EQ(time.sleeps.size(), 3u);
  EXPECT_NEAR(std::chrono::duration<double>(time.now - after_stall).count(), 3.0 / 120, 1e-6);
}

namespace {

struct CountingWindow {
  int presents = 0;
  void present(SDL_Surface*, Viewport&) { ++presents; }
};

// An application that runs a scripted number of ticks each pass, may be
// marked dirty during the pass, and writes down what the loop asks of it.
struct ScriptedApp {
  struct Pass {
    int ticks;
    bool dirty;
  };
  std::vector<Pass> script;
  bool running_ = true;
  bool dirty_ = true;  // the first frame is always due
  Viewport viewport;
  CountingWindow* window = nullptr;
  std::size_t pass = 0;
  std::vector<std::string> calls;

  void reset_clock() { calls.push_back("reset_clock"); }
  void handle_event(const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) calls.push_back("event " + std::to_string(e.user.code));
  }
  int advance(double) {
    calls.push_back("advance");
    const Pass p = script[pass++];
    if (p.dirty) dirty_ = true;
    if (pass == script.size()) running_ = false;
    return p.ticks;
  }
  bool running() const { return running_; }
  bool dirty() const { return dirty_; }
  void present(SDL_Surface* frame) {
    if (window) window->present(frame, viewport);
  }
  SDL_Surface* render() {
    calls.push_back("render");
    dirty_ = false;
    return nullptr;
  }
  void close() { calls.push_back("close"); }
};

}  // namespace

TEST(FrameLoop, DrawsOnlyWhenATickRanOrSomethingChanged) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  for (bool with_window : {true, false}) {
    SCOPED_TRACE(with_window ? "window" : "no window");
    for (Sint32 code : {7, 8}) {
      SDL_Event e{};
      e.type = SDL_USEREVENT;
      e.user.code = code;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    CountingWindow window;
    ScriptedApp app;
    app.window = with_window ? &window : nullptr;
    app.script = {{0, false}, {0, false}, {2, false}, {0, false}, {0, true}, {1, true}, {0, false}};
    run_frame_loop(app);
    // Every pending event, in arrival order, before the pass's ticks.
    // clang-format off
    const std::vector<std::string> want = {
        "reset_clock",
        "event 7", "event 8", "advance", "render",  // dirty from the start
        "advance",                                  // nothing new
        "advance", "render",                        // two ticks
        "advance",
        "advance", "render",                        // marked dirty
        "advance", "render",                        // a tick and dirty: one frame
        "advance",
        "close"};
    // clang-format on
    EXPECT_EQ(app.calls, want);
    EXPECT_EQ(window.presents, with_window ? 4 : 0);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
