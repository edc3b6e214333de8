/*
 * Pins the path from game state to timed notes: a sector number picks an intensity, a name and
 * intensity pick a compiled track, and a step window on that track yields events with times. The
 * plan tests sit above this and check which track name, layer, pause flag and key each game state
 * asks for. Tracks are compared by pointer as well as by content, so the cache behind
 * resolve_track is part of what is tested. Expected timings are written as plain numbers, so a
 * changed tempo or bar count in a built-in track must be changed here too.
 */
#include "audio/music_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/notation.hpp"
#include "core/game.hpp"

namespace audio = vextaris::audio;
using nlohmann::json;

TEST(MusicPlan, IntensityFollowsTheBosses) {
  const std::pair<json, int> cases[] = {{0, 1},  {1, 1},   {2, 1},       {2.9, 1}, {3, 2},
                                        {4, 2},  {5, 2},   {5.5, 2},     {6, 3},   {40, 3},
                                        {-4, 1}, {"4", 2}, {nullptr, 1}, {"x", 1}, {json::array(), 1}};
  for (const auto& [wave, expected] : cases) EXPECT_EQ(audio::intensity_for_sector(wave), expected) << wave.dump();
  // NaN has no JSON form, so it is passed as a bare double, apart from the table.
  EXPECT_EQ(audio::intensity_for_sector(std::nan("")), 1);
}

TEST(MusicPlan, TracksCompileWithTheirTiming) {
  struct Case {
    const char* name;
    int intensity;
    int bpm;
    bool loop;
    double step_sec;
    double duration;
  };
  // A step is a quarter of a beat, so at 100 bpm it lasts 60 / 100 / 4 = 0.15 s, and 128 steps of
  // it make 19.2 s. The two jingles that do not loop are 32 steps long: 32 * 0.125 = 4 s for the
  // game over.
  const Case cases[] = {
      {"menu", 1, 100, true, 0.15, 19.2},
      {"stage", 1, 140, true, 0.10714285714285714, 13.714285714285714},
      {"stage", 2, 140, true, 0.10714285714285714, 13.714285714285714},
      {"stage", 3, 140, true, 0.10714285714285714, 13.714285714285714},
      {"boss", 1, 160, true, 0.09375, 12.0},
      {"gameover", 1, 120, false, 0.125, 4.0},
      {"victory", 1, 150, false, 0.1, 3.2},
  };
  for (const Case& c : cases) {
    const audio::Track* t = audio::resolve_track(c.name, c.intensity);
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->intensity, c.intensity);
    EXPECT_EQ(t->bpm, c.bpm);
    EXPECT_EQ(t->loop, c.loop);
    EXPECT_EQ(t->steps_per_bar, 16);
    // Silent steps need an entry too, an empty one, since the schedule indexes this list by step.
    EXPECT_EQ(static_cast<int>(t->step_events.size()), t->length);
    EXPECT_DOUBLE_EQ(t->step_sec, c.step_sec) << c.name;
    EXPECT_NEAR(audio::track_duration_sec(t), c.duration, 1e-9) << c.name;
  }
  EXPECT_EQ(audio::resolve_track("credits"), nullptr);
  EXPECT_EQ(audio::track_duration_sec(nullptr), 0.0);
}

TEST(MusicPlan, ResolveCachesAndClamps) {
  // Equal pointers show that 7 and "9" are clamped to 3 before the lookup, and that a second
  // request reuses the first compiled track.
  const audio::Track* stage3 = audio::resolve_track("stage", 3);
  EXPECT_EQ(audio::resolve_track("stage", 7), stage3);
  EXPECT_EQ(audio::resolve_track("stage", json("9")), stage3);
  EXPECT_EQ(audio::resolve_track("stage", 0), audio::resolve_track("stage", 1));
  EXPECT_EQ(audio::resolve_track("stage", -2), audio::resolve_track("stage", 1));
  EXPECT_EQ(audio::resolve_track("stage", json()), audio::resolve_track("stage", 1));
  EXPECT_NE(audio::resolve_track("stage", 2), audio::resolve_track("stage", 1));
  // The title track has a single layer, so the clamp uses the track's own number of layers and 3
  // comes down to 1.
  const audio::Track* menu = audio::resolve_track("menu", 3);
  EXPECT_EQ(menu->intensity, 1);
  EXPECT_EQ(menu, audio::resolve_track("menu"));
}

// The first bar of the title track, compiled: channels in drum, bass, arp,
// lead order, one event per drum letter, holds lengthening their note.
TEST(MusicPlan, CompiledEventsOfTheFirstStep) {
  const audio::Track* menu = audio::resolve_track("menu");
  const auto& step0 = menu->step_events[0];
  // The checks below take the front, the back and index 1, so a short step must end the test
  // first.
  ASSERT_GE(step0.size(), 4u);
  EXPECT_EQ(step0.front().channel, "drum");
  EXPECT_EQ(step0.front().kind, "noise");
  EXPECT_EQ(step0.front().hit, "k");
  EXPECT_EQ(step0.front().freq, 0.0);
  EXPECT_EQ(step0.front().steps, 1);
  EXPECT_EQ(step0.back().channel, "lead");
  EXPECT_EQ(step0.back().kind, "pulse");
  EXPECT_DOUBLE_EQ(step0.back().freq, 440.0);
  EXPECT_DOUBLE_EQ(step0.back().duty, 0.25);
  EXPECT_DOUBLE_EQ(step0.back().gain, 0.28);
  EXPECT_EQ(step0.back().steps, 4);
  std::vector<std::string> order;
  for (const auto& e : step0) order.push_back(e.channel);
  EXPECT_EQ(order, (std::vector<std::string>{"drum", "bass", "arp", "lead"}));
  EXPECT_EQ(step0[1].kind, "triangle");
  // Only a pulse has a duty; the triangle bass carries 0.
  EXPECT_EQ(step0[1].duty, 0.0);

  // The boss's "kh" hits two drums on one step, in the order written.
  const auto& boss0 = audio::resolve_track("boss")->step_events[0];
  ASSERT_GE(boss0.size(), 2u);
  EXPECT_EQ(boss0[0].hit, "k");
  EXPECT_EQ(boss0[1].hit, "h");
}

TEST(MusicPlan, HoldsLastAcrossBarLines) {
  // Every tone lasts up to the next token that is not a hold, wherever the
  // bar lines fall; a rest after it ends it early.
  for (const auto& [name, layer] : {std::pair{"menu", 1}, {"stage", 3}, {"boss", 1}, {"victory", 1}}) {
    const audio::Track* t = audio::resolve_track(name, layer);
    for (int s = 0; s < t->length; ++s)
      for (const auto& e : t->step_events[static_cast<std::size_t>(s)]) {
        // A tone may not ring past the last step, even in a track that loops.
        EXPECT_LE(s + e.steps, t->length);
        // Starts one step after the tone, so events that share its step, such as two drum hits, do
        // not count as overlaps. A tone of four steps at 0 must find its channel silent on steps
        // 1, 2 and 3.
        for (int k = s + 1; k < s + e.steps; ++k)
          for (const auto& other : t->step_events[static_cast<std::size_t>(k)])
            EXPECT_NE(other.channel, e.channel) << name << " step " << k;
      }
  }
  // The game-over arpeggio's last A3 holds through the end of the jingle.
  const audio::Track* over = audio::resolve_track("gameover");
  // Step 22 plus 10 held steps is 32, exactly the length of the jingle.
  const auto& step22 = over->step_events[22];
  ASSERT_EQ(step22.size(), 1u);
  EXPECT_EQ(step22[0].channel, "arp");
  EXPECT_EQ(step22[0].steps, 10);
}

TEST(MusicPlan, ScheduleWindow) {
  // A jingle of 32 steps, a tick on every step, stops at its end.
  audio::Track jingle;
  jingle.loop = false;
  jingle.length = 32;
  jingle.step_sec = 0.1;
  jingle.step_events.assign(32, {audio::NoteEvent{"drum", "noise", 0.2, "h", 0, 0, 1}});
  std::vector<long long> steps;
  // The window takes its first step and leaves out its last. Asking for 30 to 40 gives just 30 and
  // 31, since without a loop nothing exists from step 32 on.
  for (const auto& e : audio::schedule_window(&jingle, 30, 40)) steps.push_back(e.step);
  EXPECT_EQ(steps, (std::vector<long long>{30, 31}));
  jingle.loop = true;
  steps.clear();
  // With the loop on, step numbers keep counting through the wrap as 32 and 33 instead of going
  // back to 0, so times keep rising.
  for (const auto& e : audio::schedule_window(&jingle, 30, 34)) steps.push_back(e.step);
  EXPECT_EQ(steps, (std::vector<long long>{30, 31, 32, 33}));

  // A 128-step loop wraps: steps 128 and 129 carry the events of 0 and 1.
  const audio::Track* menu = audio::resolve_track("menu");
  ASSERT_EQ(menu->length, 128);
  const auto window = audio::schedule_window(menu, 126, 130);
  const auto start = audio::schedule_window(menu, 0, 2);
  std::vector<audio::ScheduledEvent> wrapped;
  for (const auto& e : window) {
    EXPECT_GE(e.step, 126);
    EXPECT_LT(e.step, 130);
    // Time is measured from step 0 of the first pass, so step 128 falls at 19.2 s and not at 0.
    EXPECT_DOUBLE_EQ(e.time, e.step * menu->step_sec);
    if (e.step >= 128) wrapped.push_back(e);
  }
  ASSERT_EQ(wrapped.size(), start.size());
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    EXPECT_EQ(wrapped[i].step, start[i].step + 128);
    EXPECT_EQ(wrapped[i].channel, start[i].channel);
    EXPECT_EQ(wrapped[i].hit, start[i].hit);
    EXPECT_EQ(wrapped[i].freq, start[i].freq);
    EXPECT_DOUBLE_EQ(wrapped[i].dur, start[i].dur);
  }
  // The lead's first A4 lasts four steps.
  EXPECT_DOUBLE_EQ(start.back().dur, 4 * 0.15);

  EXPECT_TRUE(audio::schedule_window(nullptr, 0, 10).empty());
  // Steps before 0 hold nothing, so a window from -5 to 1 is left with the events of step 0.
  EXPECT_EQ(audio::schedule_window(menu, -5, 1).size(), menu->step_events[0].size());
  EXPECT_TRUE(audio::schedule_window(menu, 5, 5).empty());
}

TEST(MusicPlan, PlanForEachState) {
  using Cue = audio::MusicCue;
  struct Case {
    audio::MusicCue cue;
    std::optional<audio::MusicGame> game;
    audio::MusicPlan expected;
  };
  // The boss fight is set in sector 6, which would mean layer 3 on the stage track; the plans
  // below still expect layer 1, since the boss track does not follow the sector.
  const audio::MusicGame boss_fight{6, true}, sector2{4, false}, late{9, false};
  const Case cases[] = {
      {Cue::menu, std::nullopt, {"menu", 1, false, "menu"}},
      {Cue::menu, boss_fight, {"menu", 1, false, "menu"}},
      {Cue::playing, boss_fight, {"boss", 1, false, "boss"}},
      {Cue::paused, boss_fight, {"boss", 1, true, "boss"}},
      {Cue::playing, sector2, {"stage", 2, false, "stage:2"}},
      {Cue::paused, late, {"stage", 3, true, "stage:3"}},
      {Cue::playing, audio::MusicGame{"x", false}, {"stage", 1, false, "stage:1"}},
      {Cue::playing, std::nullopt, {"stage", 1, false, "stage:1"}},
      {Cue::game_over, boss_fight, {"gameover", 1, false, "gameover"}},
  };
  // Playing and paused share a key and differ only in the pause flag, so a pause does not read as
  // a change of track. Menu and game over ignore the game they are given.
  for (const Case& c : cases)
    EXPECT_EQ(audio::music_plan_for(c.cue, c.game), c.expected) << vextaris::core::name(c.cue);
}

TEST(MusicPlan, PlanFollowsARealGame) {
  vextaris::core::Game game;
  game.wave = 4;
  EXPECT_EQ(audio::music_plan_for(audio::MusicCue::playing, &game).key, "stage:2");
  // An engaged boss is enough to turn the plan from stage to boss; the sector stays at 4.
  game.boss.emplace();
  EXPECT_EQ(audio::music_plan_for(audio::MusicCue::paused, &game), (audio::MusicPlan{"boss", 1, true, "boss"}));
  // A null game pointer plans like an absent game, with the first stage layer.
  EXPECT_EQ(audio::music_plan_for(audio::MusicCue::playing, static_cast<const vextaris::core::Game*>(nullptr)).key,
            "stage:1");
}
