#include "audio/music_engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "recording_channels.hpp"

namespace audio = vextaris::audio;
using audio::Sound;

namespace {

constexpr double STAGE_BAR = 0.10714285714285714 * 16;

class FakeOwner final : public audio::MusicOwner {
 public:
  bool ready = true;
  std::map<std::string, audio::Layers> sounds;
  int channel_limit = 3;

  std::vector<std::string> asked;               // every track asked for, in order
  std::vector<std::vector<std::string>> keeps;  // what each pass said it still needs

  bool music_ready() const override { return ready; }
  audio::Layers music_sounds(std::string_view name) override {
    asked.emplace_back(name);
    const auto it = sounds.find(std::string(name));
    return it == sounds.end() ? audio::Layers{} : it->second;
  }
  void music_release_except(const std::vector<std::string>& keep) override { keeps.push_back(keep); }
  std::vector<int> music_channels(int group, int count) override {
    std::vector<int> out;
    for (int i = 0; i < std::min(channel_limit, count); ++i) out.push_back(group * 3 + i);
    return out;
  }
};

// Runs scheduler passes as the thread would, each after the wait the last
// one asked for (or every `every` seconds), until the clock t reaches
// `until`; returns the time of the first pass after which `done` holds, or -1.
template <typename Done>
double first_pass_where(audio::MusicEngine& e, double& t, double until, Done done, double every = 0) {
  while (t < until) {
    const double at = t;
    const double wait = e.tick();
    t += every > 0 ? every : wait;
    if (done()) return at;
  }
  return -1;
}

Mix_Chunk chunks[8]{};
Sound stage(int intensity) { return &chunks[intensity]; }

// Every track loaded, the stage with its three layers.
FakeOwner loaded_owner() {
  FakeOwner owner;
  owner.sounds = {{"menu", {{1, &chunks[0]}}},
                  {"stage", {{1, stage(1)}, {2, stage(2)}, {3, stage(3)}}},
                  {"boss", {{1, &chunks[4]}}},
                  {"gameover", {{1, &chunks[5]}}},
                  {"victory", {{1, &chunks[6]}}}};
  return owner;
}

// An engine without its thread over recording channels, on a clock set by hand.
struct Rig {
  explicit Rig(FakeOwner o = loaded_owner()) : owner(std::move(o)) {}
  FakeOwner owner;
  RecordingChannels mixer;
  double now = 0;
  audio::MusicEngine engine{owner, mixer, [this] { return now; }, false};
};

class MusicEngineTest : public ::testing::Test, public Rig {
 protected:
  Sound sound_of(const std::string& track) { return owner.sounds[track].begin()->second; }

  template <typename Done>
  double run_until(double until, Done done) {
    return first_pass_where(engine, now, until, done);
  }
  double run_until(double until) {
    return run_until(until, [] { return false; });
  }
};

TEST_F(MusicEngineTest, IntensitySwapsLayersOnTheBarLineWithoutMovingThePosition) {
  struct Case {
    const char* how;
    double pass_every;  // 0: the scheduler's own waits
    double earliest, latest;
  };
  // Paced by its own waits the swap falls in the last 13 ms before the line;
  // a pass that lands past the line swaps there.
  const Case cases[] = {{"own pace", 0, STAGE_BAR - 0.013, STAGE_BAR},
                        {"every 30 ms", 0.03, STAGE_BAR, STAGE_BAR + 0.03}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Rig r;
    RecordingChannels& m = r.mixer;
    double& t = r.now;
    audio::MusicEngine& e = r.engine;
    ASSERT_TRUE(e.play("stage"));
    EXPECT_EQ(e.playing_intensity(), 1);
    t = 0.5;
    e.tick();
    e.set_intensity(2);
    const double swapped = first_pass_where(
        e, t, 2.0, [&] { return e.playing_intensity() == 2; }, c.pass_every);
    EXPECT_GE(swapped, c.earliest);
    EXPECT_LT(swapped, c.latest);
    EXPECT_EQ(m.volume[stage(2)], 1.0);
    EXPECT_EQ(m.volume[stage(1)], 0.0);
    EXPECT_EQ(m.volume[stage(3)], 0.0);
    // The layers were started once, together, and never touched again.
    EXPECT_EQ(m.of("play").size(), 3u);
    EXPECT_EQ(m.channels_of("play"), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m.of("halt").empty());
    EXPECT_TRUE(m.of("fade_out").empty());
  }
}

TEST_F(MusicEngineTest, MissingStageLayersFallBackToTheNearestLoaded) {
  struct Case {
    std::vector<int> loaded;
    int wanted;
    int heard;
  };
  const Case cases[] = {{{1, 2}, 3, 2}, {{2, 3}, 1, 2}, {{1, 3}, 2, 1}, {{1, 2, 3}, 3, 3}, {{1}, 3, 1}, {{3}, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.loaded) + " wanted " + std::to_string(c.wanted));
    FakeOwner only;
    for (int i : c.loaded) only.sounds["stage"][i] = stage(i);
    Rig r(only);
    FakeOwner& o = r.owner;
    RecordingChannels& m = r.mixer;
    double& t = r.now;
    audio::MusicEngine& e = r.engine;
    e.set_intensity(c.wanted);
    ASSERT_TRUE(e.play("stage"));
    EXPECT_EQ(e.playing_intensity(), c.heard);
    EXPECT_EQ(m.volume[stage(c.heard)], 1.0);
    // Asking for each intensity in turn over several bars never leaves the
    // nearest loaded layer, and a single layer never swaps at all.
    for (int wanted = 1; wanted <= 3; ++wanted) {
      e.set_intensity(wanted);
      while (t < wanted * 2 * STAGE_BAR) t += e.tick();
      EXPECT_EQ(e.playing_intensity(), audio::best_layer(o.sounds["stage"], wanted));
      if (c.loaded.size() == 1) {
        EXPECT_EQ(e.playing_intensity(), c.loaded[0]);
      }
    }
    EXPECT_EQ(m.of("play").size(), c.loaded.size());
  }
}

TEST_F(MusicEngineTest, PlayingTheSameTrackLeavesItAlone) {
  ASSERT_TRUE(engine.play("menu"));
  now = 1.0;
  const auto before = mixer.calls.size();
  EXPECT_TRUE(engine.play("menu"));
  EXPECT_EQ(mixer.calls.size(), before);

  // A jingle's follow-up is replaced or cleared by playing the jingle again.
  struct Case {
    std::optional<std::string> then;
    std::optional<std::string> after;
  };
  const Case cases[] = {{std::nullopt, "stage"}, {"menu", "menu"}, {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then.value_or("(not given)"));
    ASSERT_TRUE(engine.play("victory", "stage"));
    const auto started = mixer.of("play").size();
    const double t0 = now;
    EXPECT_TRUE(engine.play("victory", c.then));
    EXPECT_EQ(mixer.of("play").size(), started);
    run_until(t0 + 4.0, [&] { return engine.current() != "victory"; });
    EXPECT_EQ(engine.current(), c.after);
    engine.stop();
  }
}

TEST_F(MusicEngineTest, VictoryJingleHandsOverToTheStageFromItsStart) {
  ASSERT_TRUE(engine.play("victory", "stage"));
  now = 1.0;
  const auto before = mixer.calls.size();
  EXPECT_TRUE(engine.play("stage"));  // already queued
  EXPECT_EQ(mixer.calls.size(), before);
  EXPECT_EQ(engine.current(), "victory");

  const double handed = run_until(5.0, [&] { return engine.current() == "stage"; });
  EXPECT_GE(handed, 3.25);
  EXPECT_LT(handed, 3.25 + audio::MusicEngine::_TICK + 1e-9);
  EXPECT_EQ(mixer.channels_of("halt"), std::vector<int>{0});
  const auto plays = mixer.of("play");
  ASSERT_EQ(plays.size(), 4u);
  EXPECT_FALSE(plays[0].loop);
  EXPECT_EQ(plays[0].ms, 10);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(plays[i].channel, 2 + i);
    EXPECT_TRUE(plays[i].loop);
    EXPECT_EQ(plays[i].ms, 60);
    EXPECT_EQ(plays[i].sound, stage(i));
  }
  EXPECT_TRUE(engine.is_playing());
}

// Every pass says which tracks the engine still needs: the one playing and
// the one queued, which the pass has asked for before the jingle ends.
TEST_F(MusicEngineTest, PassesNameTheTracksStillNeededAndLoadTheQueuedOneAhead) {
  ASSERT_TRUE(engine.play("victory", "stage"));
  EXPECT_EQ(owner.asked, std::vector<std::string>{"victory"});
  EXPECT_TRUE(owner.keeps.empty());  // only the passes let go
  now += engine.tick();
  EXPECT_EQ(owner.asked, (std::vector<std::string>{"victory", "stage"}));
  EXPECT_EQ(owner.keeps.back(), (std::vector<std::string>{"victory", "stage"}));
  run_until(5.0, [&] { return engine.current() == "stage"; });
  EXPECT_EQ(owner.keeps.back(), std::vector<std::string>{"stage"});
  const auto asked = owner.asked.size();
  run_until(6.0);
  EXPECT_EQ(owner.asked.size(), asked);  // nothing queued: nothing more asked for
  engine.stop();
  engine.tick();
  EXPECT_TRUE(owner.keeps.back().empty());
}

TEST_F(MusicEngineTest, GameOverEndsIdle) {
  ASSERT_TRUE(engine.play("gameover"));
  run_until(4.04);
  EXPECT_EQ(engine.current(), "gameover");
  const double ended = run_until(5.0, [&] { return !engine.current(); });
  EXPECT_GE(ended, 4.05);
  EXPECT_LT(ended, 4.05 + audio::MusicEngine::_TICK + 1e-9);
  EXPECT_FALSE(engine.is_playing());
  EXPECT_FALSE(engine.playing_intensity());
  EXPECT_EQ(mixer.channels_of("halt"), std::vector<int>{0});
  EXPECT_EQ(engine.tick(), 0.25);
}

TEST_F(MusicEngineTest, PausesHoldThePositionAndTheWantedLayer) {
  struct Case {
    const char* how;
    void (audio::MusicEngine::*hold)();
    void (audio::MusicEngine::*release)();
  };
  const Case cases[] = {{"paused", &audio::MusicEngine::pause, &audio::MusicEngine::resume},
                        {"suspended", &audio::MusicEngine::suspend, &audio::MusicEngine::unsuspend}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Rig r;
    RecordingChannels& m = r.mixer;
    double& t = r.now;
    audio::MusicEngine& e = r.engine;

    // A stage: the new intensity waits for the pause to end, then for a bar line.
    ASSERT_TRUE(e.play("stage"));
    t = 0.5;
    e.tick();
    (e.*c.hold)();
    EXPECT_TRUE(e.is_paused());
    EXPECT_EQ(m.channels_of("pause"), (std::vector<int>{0, 1, 2}));
    e.set_intensity(2);
    for (; t < 5.0; t += 0.1) EXPECT_EQ(e.tick(), 0.1);
    EXPECT_EQ(e.playing_intensity(), 1);
    t = 5.0;
    (e.*c.release)();
    EXPECT_TRUE(e.is_playing());
    const double swapped = first_pass_where(e, t, 8.0, [&] { return e.playing_intensity() == 2; });
    const double line = 5.0 + STAGE_BAR - 0.5;
    EXPECT_GE(swapped, line - 0.013);
    EXPECT_LT(swapped, line);

    // A jingle still ends 50 ms after its length of music has been heard.
    ASSERT_TRUE(e.play("victory"));
    const double start = t;
    t += 1.0;
    e.tick();
    (e.*c.hold)();
    t += 10.0;
    e.tick();
    EXPECT_EQ(e.current(), "victory");
    (e.*c.release)();
    const double ended = first_pass_where(e, t, start + 20, [&] { return !e.current(); });
    EXPECT_GE(ended, start + 10.0 + 3.25);
    EXPECT_LT(ended, start + 10.0 + 3.25 + audio::MusicEngine::_TICK + 1e-9);
  }
}

TEST_F(MusicEngineTest, TheTwoHoldsAreIndependentAndATrackStartedSuspendedStartsPaused) {
  engine.suspend();
  ASSERT_TRUE(engine.play("menu"));
  EXPECT_TRUE(engine.is_paused());
  EXPECT_EQ(mixer.channels_of("pause"), std::vector<int>{0});
  engine.pause();
  engine.unsuspend();
  EXPECT_TRUE(engine.is_paused());  // the game's pause still holds it
  engine.resume();
  EXPECT_TRUE(engine.is_playing());
  EXPECT_EQ(mixer.channels_of("resume"), std::vector<int>{0});
}

TEST_F(MusicEngineTest, StopsAndRetiredTracksFade) {
  struct Case {
    const char* first;
    const char* action;
    int fade_ms;
  };
  // stop(0) still fades 20 ms; a jingle cuts in over 50 ms, a loop over 180.
  const Case cases[] = {{"menu", "stop 0", 20},
                        {"stage", "stop 250", 250},
                        {"menu", "play victory", 50},
                        {"menu", "play boss", 180},
                        {"victory", "play menu", 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + ", " + c.action);
    Rig r;
    RecordingChannels& m = r.mixer;
    double& t = r.now;
    audio::MusicEngine& e = r.engine;
    ASSERT_TRUE(e.play(c.first));
    e.pause();
    t = 1.0;
    const std::string action = c.action;
    if (action == "stop 0") e.stop(0);
    if (action == "stop 250") e.stop(250);
    if (action.rfind("play ", 0) == 0) {
      ASSERT_TRUE(e.play(action.substr(5)));
    }
    const auto fades = m.of("fade_out");
    ASSERT_EQ(fades.size(), std::string(c.first) == "stage" ? 3u : 1u);
    for (const MixerCall& f : fades) EXPECT_EQ(f.ms, c.fade_ms);
    // A paused track is let go before it fades, so the fade is heard.
    EXPECT_EQ(m.channels_of("resume").size(), fades.size());
    EXPECT_TRUE(m.of("halt").empty());
    EXPECT_FALSE(e.is_paused());
  }

  // The same track restarted is cut at once: its sounds start again.
  ASSERT_TRUE(engine.play("menu"));
  ASSERT_TRUE(engine.play("menu", std::nullopt, true));
  EXPECT_EQ(mixer.channels_of("halt"), std::vector<int>{0});
  EXPECT_TRUE(mixer.of("fade_out").empty());
  EXPECT_EQ(mixer.channels_of("play"), (std::vector<int>{0, 3}));
}

TEST_F(MusicEngineTest, TracksAlternateBetweenTheChannelGroups) {
  for (const char* name : {"menu", "stage", "boss", "victory"}) ASSERT_TRUE(engine.play(name)) << name;
  EXPECT_EQ(mixer.channels_of("play"), (std::vector<int>{0, 3, 4, 5, 0, 3}));
}

TEST_F(MusicEngineTest, PlayFailsWithoutChangingWhatIsHeard) {
  ASSERT_TRUE(engine.play("menu"));
  owner.sounds.erase("boss");
  EXPECT_FALSE(engine.play("boss"));
  EXPECT_FALSE(engine.play("nosuchtrack"));
  EXPECT_EQ(engine.current(), "menu");
  EXPECT_TRUE(mixer.of("fade_out").empty());
  owner.ready = false;
  EXPECT_FALSE(engine.play("gameover"));
  EXPECT_FALSE(engine.supported());
  EXPECT_EQ(engine.current(), "menu");

  // Too few channels: the old track is already let go.
  owner.ready = true;
  owner.channel_limit = 2;
  EXPECT_FALSE(engine.play("stage"));
  EXPECT_FALSE(engine.current());
  EXPECT_EQ(mixer.channels_of("fade_out"), std::vector<int>{0});
}

TEST_F(MusicEngineTest, DuckDipsAndRecovers) {
  ASSERT_TRUE(engine.play("menu"));
  engine.duck(320);
  EXPECT_EQ(mixer.volume[sound_of("menu")], 1.0);
  struct Point {
    double t;
    double volume;
  };
  // 40 ms down to 0.3, held until 320 ms, back up by 620 ms.
  const Point points[] = {{0.02, 0.65}, {0.04, 0.3}, {0.3, 0.3}, {0.47, 0.65}, {0.63, 1.0}, {0.7, 1.0}};
  for (const Point& p : points) {
    now = p.t;
    EXPECT_LE(engine.tick(), audio::MusicEngine::_TICK);
    EXPECT_NEAR(mixer.volume[sound_of("menu")], p.volume, 1e-9) << p.t;
  }
  // The duck is over: an idle engine sleeps long again.
  engine.stop();
  EXPECT_EQ(engine.tick(), 0.25);

  engine.set_volume(0.5);
  ASSERT_TRUE(engine.play("boss"));
  EXPECT_EQ(mixer.volume[sound_of("boss")], 0.5);
  engine.set_volume(std::nan(""));
  EXPECT_EQ(mixer.volume[sound_of("boss")], 1.0);
  engine.set_volume(7);
  EXPECT_EQ(mixer.volume[sound_of("boss")], 1.0);

  const double lengths[][2] = {{0, 0.3}, {10, 0.05}, {std::nan(""), 0.3}, {1000, 1.0}};
  for (const auto& [ms, hold] : lengths) {
    SCOPED_TRACE(ms);
    engine.duck(ms);
    const double t0 = now;
    now = t0 + hold - 1e-6;
    engine.tick();
    EXPECT_NEAR(mixer.volume[sound_of("boss")], 0.3, 1e-9);
    now = t0 + hold + 0.15;
    engine.tick();
    EXPECT_NEAR(mixer.volume[sound_of("boss")], 0.65, 1e-6);
    now += 1.0;
    engine.tick();
  }
}

TEST(MusicEngineThread, RunsThePassesAndEndsOnDispose) {
  FakeOwner owner;
  Mix_Chunk chunk{};
  owner.sounds["gameover"] = {{1, &chunk}};
  RecordingChannels mixer;
  std::atomic<double> now{0};
  audio::MusicEngine engine(
      owner, mixer, [&] { return now.load(); }, true);
  ASSERT_TRUE(engine.play("gameover"));
  now = 10.0;
  engine.duck(300);  // wakes the thread
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine.current() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(engine.current());
  engine.dispose();
  engine.dispose();
  EXPECT_FALSE(engine.play("gameover"));
}

// An owner whose tracks are read from their files when first asked for,
// noting the thread each was read on; any thread may call it.
class ReadingOwner final : public audio::MusicOwner {
 public:
  explicit ReadingOwner(std::map<std::string, audio::Layers> tracks) : tracks_(std::move(tracks)) {}
  bool music_ready() const override { return true; }
  audio::Layers music_sounds(std::string_view name) override {
    std::lock_guard lk(lock_);
    read_on_.try_emplace(std::string(name), std::this_thread::get_id());
    const auto it = tracks_.find(std::string(name));
    return it == tracks_.end() ? audio::Layers{} : it->second;
  }
  bool music_at_hand(std::string_view name) override {
    std::lock_guard lk(lock_);
    return read_on_.count(std::string(name)) > 0;
  }
  std::vector<int> music_channels(int group, int count) override {
    std::vector<int> out;
    for (int i = 0; i < std::min(3, count); ++i) out.push_back(group * 3 + i);
    return out;
  }
  std::optional<std::thread::id> read_on(const std::string& name) {
    std::lock_guard lk(lock_);
    const auto it = read_on_.find(name);
    return it == read_on_.end() ? std::nullopt : std::optional<std::thread::id>(it->second);
  }

 private:
  std::mutex lock_;
  std::map<std::string, audio::Layers> tracks_;
  std::map<std::string, std::thread::id> read_on_;
};

// The game's thread never waits on a file: a track not at hand is read and
// started by the music thread, all its layers in one go, paused if a pause
// came first, and counts as the current track from the call on.
TEST(MusicEngineThread, ATrackNotAtHandIsReadAndStartedByTheThread) {
  Mix_Chunk menu{}, boss{}, layers[3]{};
  ReadingOwner owner(
      {{"menu", {{1, &menu}}}, {"stage", {{1, &layers[0]}, {2, &layers[1]}, {3, &layers[2]}}}, {"boss", {{1, &boss}}}});
  RecordingChannels mixer;
  audio::MusicEngine engine(
      owner, mixer, [] { return 0.0; }, true);
  // True once the track has been started; the bound only ends a hang.
  const auto started = [&](const char* name) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto is_on = [&] { return engine.current() == name && engine.playing_intensity(); };
    while (!is_on() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return is_on();
  };
  ASSERT_TRUE(engine.play("menu"));
  EXPECT_EQ(engine.current(), "menu");
  ASSERT_TRUE(started("menu"));
  engine.set_intensity(2);
  ASSERT_TRUE(engine.play("stage"));
  EXPECT_EQ(engine.current(), "stage");
  EXPECT_TRUE(engine.play("stage"));  // already on its way
  ASSERT_TRUE(started("stage"));
  EXPECT_EQ(engine.playing_intensity(), 2);
  ASSERT_TRUE(engine.play("boss"));
  engine.pause();  // started or not yet, the boss is held
  ASSERT_TRUE(started("boss"));
  EXPECT_TRUE(engine.is_paused());
  engine.dispose();  // the thread is gone: what it did can be read

  for (const char* name : {"menu", "stage", "boss"}) {
    ASSERT_TRUE(owner.read_on(name)) << name;
    EXPECT_NE(*owner.read_on(name), std::this_thread::get_id()) << name;
  }
  const auto plays = mixer.of("play");
  ASSERT_EQ(plays.size(), 5u);
  EXPECT_EQ(plays[0].channel, 0);
  EXPECT_EQ(plays[0].sound, &menu);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plays[1 + i].channel, 3 + i);
    EXPECT_EQ(plays[1 + i].sound, &layers[i]);
  }
  EXPECT_EQ(plays[4].channel, 0);
  EXPECT_EQ(plays[4].sound, &boss);
  // Each track faded out just before the next one started, in the same pass.
  const auto op_at = [&](std::size_t i) { return mixer.calls[i].op + " " + std::to_string(mixer.calls[i].channel); };
  std::vector<std::string> around_starts;
  for (std::size_t i = 1; i < mixer.calls.size(); ++i)
    if (mixer.calls[i].op == "play" && mixer.calls[i - 1].op != "play") around_starts.push_back(op_at(i - 1));
  EXPECT_EQ(around_starts, (std::vector<std::string>{"fade_out 0", "fade_out 5"}));
  EXPECT_EQ(mixer.channels_of("pause"), std::vector<int>{0});
}

}  // namespace
