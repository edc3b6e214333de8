// The viewer of recordings: a recorded run played again as it was played, its
// speeds, pause and way back, and the scores screen's rows that open one.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "core/replay.hpp"
#include "storage/records.hpp"
#include "storage/replays.hpp"

using namespace vextaris;
using app::App;
using app::State;

namespace {

// A short autopilot run on a chosen seed and start: the first sector's boss
// wave, so that it passes a card, a boss kill's hit-stop and the upgrade state.
core::Replay recorded(std::uint32_t seed, long long ticks, long long start_wave = 3) {
  core::Replay start;
  start.seed = seed;
  start.difficulty = core::Difficulty::casual;
  start.start_wave = start_wave;
  return core::autopilot_replay(start, ticks);
}

void press_widget(App& a, const std::string& id) {
  for (const screens::Widget& w : a.screens().layout(a.panel_view()))
    if (w.id == id) {
      SDL_Event e{};
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = w.rect.x + w.rect.w / 2;
      e.button.y = w.rect.y + w.rect.h / 2;
      for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e.type = type;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        a.handle_event(e);
      }
      return;
    }
  ADD_FAILURE() << "no widget " << id << " on " << app::state_name(a.state());
}

bool has_widget(App& a, const std::string& id) {
  for (const screens::Widget& w : a.screens().layout(a.panel_view()))
    if (w.id == id) return true;
  return false;
}

// Ticks until the sector card that the first step brings up has gone.
void past_first_card(App& a) {
  for (int i = 0; i < 5000 && (a.replay_playback().played == 0 || a.renderer().card_holding()); ++i) a.update_game();
  ASSERT_GT(a.replay_playback().played, 0);
  ASSERT_FALSE(a.renderer().card_holding());
}

class ReplayViewerTest : public AppFixture {
 protected:
  void SetUp() override { prologue_seen(); }
  void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(storage::replays_folder(dir.path()));
    std::ofstream(storage::replays_folder(dir.path()) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The local table: one row per (name, score, recording), the recording may be "".
  void write_scores(const std::vector<std::tuple<std::string, double, std::string>>& rows) {
    nlohmann::json table = nlohmann::json::array();
    for (const auto& [name, score, replay] : rows) {
      storage::ScoreEntry e;
      e.name = name;
      e.score = score;
      e.difficulty = "NORMAL";
      e.replay = replay;
      table.push_back(storage::to_json(e));
    }
    std::ofstream(dir.path() / storage::SCORES_FILE) << table.dump();
  }
  std::unique_ptr<App> at_scores() {
    auto a = new_app();
    a->activate("scores");
    EXPECT_EQ(a->state(), State::SCORES);
    return a;
  }
};

}  // namespace

TEST_F(ReplayViewerTest, PlaysTheRecordingToItsClaimedEndFrameByFrameAsPlayDid) {
  const core::Replay r = recorded(11, 2400);
  auto a = new_app();
  const app::Progress before = a->progress();
  a->watch_replay(r);
  ASSERT_EQ(a->state(), State::REPLAY);
  EXPECT_EQ(sound->music.back(), audio::MusicCue::playing);
  bool held_without_step = false, upgrade_seen = false;
  for (long long t = 0; t < 4 * r.steps() && !a->replay_playback().done; ++t) {
    const long long played = a->replay_playback().played;
    const bool holding = a->renderer().card_holding() && a->game()->state != core::GameState::upgrade;
    const bool upgrading = a->game()->state == core::GameState::upgrade;
    upgrade_seen = upgrade_seen || upgrading;
    a->update_game();
    // A card holds the field: the tick takes no step, as in play.
    if (holding) {
      EXPECT_EQ(a->replay_playback().played, played) << "tick " << t;
      held_without_step = true;
    } else if (a->replay_playback().played == played + 2) {
      // A card taken: the viewer plays it as a player's pick, between two
      // frames, so its step and the next share one.
      EXPECT_TRUE(upgrading) << "tick " << t;
      EXPECT_NE(a->game()->state, core::GameState::upgrade) << "tick " << t;
    } else {
      EXPECT_LE(a->replay_playback().played, played + 1) << "tick " << t;
    }
  }
  ASSERT_TRUE(a->replay_playback().done);
  EXPECT_TRUE(held_without_step);
  EXPECT_TRUE(upgrade_seen) << "the run should pass the boss and its upgrade state";
  EXPECT_EQ(a->replay_playback().played, r.steps());
  EXPECT_EQ(core::replay_summary(*a->game()), r.claimed);
  EXPECT_EQ(a->panel_view().replay_score, r.claimed.score);
  // Play's events were heard and seen.
  EXPECT_FALSE(sound->events.empty());
  // The end shows its score, then the scores come back on their own; the
  // watched run unlocked nothing.
  EXPECT_TRUE(has_widget(*a, "replay_back"));
  for (int i = 0; i < app::REPLAY_END_TICKS; ++i) a->update_game();
  EXPECT_EQ(a->state(), State::SCORES);
  EXPECT_EQ(a->game(), nullptr);
  EXPECT_EQ(a->progress().max_sector, before.max_sector);
  EXPECT_EQ(a->progress().max_boss_sector, before.max_boss_sector);
  EXPECT_EQ(storage::load_player(dir.path()).max_sector, 0);
}

TEST_F(ReplayViewerTest, EachSpeedPlaysThatManyStepsATick) {
  const core::Replay r = recorded(5, 1200, 1);
  struct Case {
    const char* how;
    int speed;
    std::function<void(App&)> set;
  } cases[] = {
      {"as recorded", 1, [](App&) {}},
      {"right once", 2, [](App& a) { a.press_key("arrowright"); }},
      {"right past the top", 4,
       [](App& a) {
         for (int i = 0; i < 3; ++i) a.press_key("d");
       }},
      {"up and down again", 2,
       [](App& a) {
         for (const char* k : {"arrowright", "arrowright", "arrowleft"}) a.press_key(k);
       }},
      {"the pad's right", 2, [](App& a) { a.pad_press(0, app::PadButton::RIGHT, false); }},
      {"clicks go round", 4,
       [](App& a) {
         for (int i = 0; i < 2; ++i) press_widget(a, "replay_speed");
       }},
      {"a third click back to 1x", 1,
       [](App& a) {
         for (int i = 0; i < 3; ++i) press_widget(a, "replay_speed");
       }},
  };
  for (const Case& c : cases) {
    auto a = new_app();
    a->watch_replay(r);
    past_first_card(*a);
    c.set(*a);
    EXPECT_EQ(a->replay_playback().speed, c.speed) << c.how;
    EXPECT_EQ(a->panel_view().replay_speed, c.speed) << c.how;
    const long long played = a->replay_playback().played;
    const long long ticks = a->game()->tick;
    for (int i = 0; i < 10; ++i) a->update_game();
    EXPECT_EQ(a->replay_playback().played - played, 10 * c.speed) << c.how;
    EXPECT_EQ(a->game()->tick - ticks, 10 * c.speed) << c.how;
  }
}

TEST_F(ReplayViewerTest, PauseHoldsTheGameUntilItIsLifted) {
  const core::Replay r = recorded(5, 1200, 1);
  const std::vector<std::pair<const char*, std::function<void(App&)>>> toggles = {
      {"p", [](App& a) { a.press_key("p"); }},
      {"space", [](App& a) { a.press_key(" "); }},
      {"the pad's A", [](App& a) { a.pad_press(0, app::PadButton::A, false); }},
      {"a click", [](App& a) { press_widget(a, "replay_pause"); }},
  };
  for (const auto& [how, toggle] : toggles) {
    auto a = new_app();
    a->watch_replay(r);
    past_first_card(*a);
    toggle(*a);
    ASSERT_TRUE(a->replay_playback().paused) << how;
    const long long played = a->replay_playback().played, ticks = a->game()->tick;
    for (int i = 0; i < 30; ++i) a->update_game();
    EXPECT_EQ(a->replay_playback().played, played) << how;
    EXPECT_EQ(a->game()->tick, ticks) << how;
    EXPECT_TRUE(a->panel_view().replay_paused) << how;
    toggle(*a);
    EXPECT_FALSE(a->replay_playback().paused) << how;
    a->update_game();
    EXPECT_EQ(a->replay_playback().played, played + 1) << how;
  }
}

TEST_F(ReplayViewerTest, EscapeButtonAndClickGoBackToTheScores) {
  const core::Replay r = recorded(5, 600, 1);
  const std::vector<std::pair<const char*, std::function<void(App&)>>> exits = {
      {"escape", [](App& a) { a.press_key("escape"); }},
      {"backspace", [](App& a) { a.press_key("backspace"); }},
      {"the pad's B", [](App& a) { a.pad_press(0, app::PadButton::B, false); }},
      {"a click on SALIR", [](App& a) { press_widget(a, "replay_exit"); }},
  };
  for (const auto& [how, leave] : exits) {
    auto a = new_app();
    a->watch_replay(r);
    past_first_card(*a);
    leave(*a);
    EXPECT_EQ(a->state(), State::SCORES) << how;
    EXPECT_EQ(a->game(), nullptr) << how;
  }
  // At the end any key, button or click goes back before the time runs out.
  const std::vector<std::pair<const char*, std::function<void(App&)>>> at_end = {
      {"a key", [](App& a) { a.press_key("z"); }},
      {"the pad's A", [](App& a) { a.pad_press(0, app::PadButton::A, false); }},
      {"a click on VOLVER", [](App& a) { press_widget(a, "replay_back"); }},
  };
  for (const auto& [how, leave] : at_end) {
    auto a = new_app();
    a->watch_replay(r);
    for (int i = 0; i < 5000 && !a->replay_playback().done; ++i) a->update_game();
    ASSERT_TRUE(a->replay_playback().done) << how;
    leave(*a);
    EXPECT_EQ(a->state(), State::SCORES) << how;
  }
}

TEST_F(ReplayViewerTest, VerOpensThatRowsRecordingByKeysMouseAndPad) {
  const core::Replay first = recorded(21, 300, 1), third = recorded(23, 300, 1);
  write_file("first.vxr", core::write_replay(first));
  write_file("third.vxr", core::write_replay(third));
  write_scores({{"ANA", 9000, "first.vxr"}, {"LUZ", 8000, ""}, {"KIN", 7000, "third.vxr"}});
  {
    auto a = at_scores();
    EXPECT_TRUE(has_widget(*a, "ver_0"));
    EXPECT_FALSE(has_widget(*a, "ver_1"));
    EXPECT_TRUE(has_widget(*a, "ver_2"));
    // Down walks only the rows that have a recording, round to the first.
    a->press_key("arrowdown");
    EXPECT_EQ(a->scores_focus(), 0);
    a->press_key("arrowdown");
    EXPECT_EQ(a->scores_focus(), 2);
    a->press_key("arrowdown");
    EXPECT_EQ(a->scores_focus(), 0);
    a->press_key("arrowup");
    a->press_key("enter");
    ASSERT_EQ(a->state(), State::REPLAY);
    EXPECT_EQ(a->replay_playback().replay.seed, third.seed);
  }
  {
    auto a = at_scores();
    press_widget(*a, "ver_0");
    ASSERT_EQ(a->state(), State::REPLAY);
    EXPECT_EQ(a->replay_playback().replay.seed, first.seed);
  }
  {
    auto a = at_scores();
    a->pad_press(0, app::PadButton::UP, false);
    a->pad_press(0, app::PadButton::A, false);
    ASSERT_EQ(a->state(), State::REPLAY);
    EXPECT_EQ(a->replay_playback().replay.seed, third.seed);
  }
  // Without a highlight Enter still leaves the scores, as before.
  auto a = at_scores();
  a->press_key("enter");
  EXPECT_EQ(a->state(), State::START);
}

TEST_F(ReplayViewerTest, ARowWhoseRecordingCannotBeWatchedSaysWhy) {
  core::Replay old = recorded(3, 120, 1);
  old.game_version = core::GAME_VERSION - 1;
  std::vector<std::uint8_t> damaged = core::write_replay(recorded(4, 120, 1));
  damaged.resize(damaged.size() / 2);
  write_file("old.vxr", core::write_replay(old));
  write_file("cut.vxr", damaged);
  write_file("noise.vxr", std::vector<std::uint8_t>(64, 0xA5));
  const core::ReplayError cut_error = core::read_replay(damaged).error;
  const core::ReplayError noise_error = core::read_replay(std::vector<std::uint8_t>(64, 0xA5)).error;
  ASSERT_NE(cut_error, core::ReplayError::none);
  ASSERT_NE(noise_error, core::ReplayError::none);
  write_scores(
      {{"ANA", 9000, "gone.vxr"}, {"LUZ", 8000, "old.vxr"}, {"KIN", 7000, "cut.vxr"}, {"OME", 6000, "noise.vxr"}});
  struct Case {
    int row;
    core::ReplayError error;
  } cases[] = {{0, core::ReplayError::missing}, {1, core::ReplayError::older}, {2, cut_error}, {3, noise_error}};
  for (const Case& c : cases) {
    auto a = at_scores();
    press_widget(*a, "ver_" + std::to_string(c.row));
    EXPECT_EQ(a->state(), State::SCORES) << c.row;
    EXPECT_EQ(a->scores_error(), core::replay_error_text(c.error)) << c.row;
    EXPECT_EQ(a->panel_view().scores_error, core::replay_error_text(c.error)) << c.row;
    a->render();  // the reason is drawn with the table
    // Going back to the menu and in again starts clean.
    a->press_key("escape");
    a->activate("scores");
    EXPECT_EQ(a->scores_error(), "") << c.row;
  }
}

TEST_F(ReplayViewerTest, LosingTheWindowsFocusPausesIt) {
  auto a = new_app();
  a->watch_replay(recorded(5, 600, 1));
  past_first_card(*a);
  a->on_focus_lost();
  EXPECT_TRUE(a->replay_playback().paused);
  a->on_focus_gained();
  EXPECT_TRUE(a->replay_playback().paused);  // until the player lifts it
}

// A played run and the same run watched from the scores screen: at the same
// ticks of the game the frames are the same pixels, but for the viewer's
// strip at the bottom. The player sways while the ship fires by itself, past
// cards, kills and hits, until the run ends and is saved.
TEST_F(ReplayViewerTest, ARunWatchedFromTheScoresShowsTheFramesItWasPlayedWith) {
  constexpr int STRIP_TOP = core::LOGICAL_H - 28;
  using Frame = std::vector<std::uint32_t>;
  auto grab = [&](App& a, std::map<long long, Frame>& into) {
    const long long t = a.game()->tick;
    // Every 97th tick: a sample that lands on cards, shots and blasts alike.
    if (t % 97 != 1 || into.contains(t)) return;
    SDL_Surface* s = a.render();
    Frame f;
    for (int y = 0; y < STRIP_TOP; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      f.insert(f.end(), row, row + s->w);
    }
    into.emplace(t, std::move(f));
  };
  auto key = [](App& a, Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    a.handle_event(e);
  };
  app::seed_random_source(4242);
  std::map<long long, Frame> played, watched;
  long long final_score = 0;
  {
    auto a = new_app();
    a->set_difficulty(1);
    a->begin_run();
    key(*a, SDL_KEYDOWN, SDLK_SPACE);
    for (int i = 0; i < 60000 && a->state() != State::GAME_OVER; ++i) {
      // Held keys: the ship sways across the field every two seconds.
      if (a->game()->tick % 120 == 0) {
        const bool left = a->game()->tick % 240 == 0;
        key(*a, SDL_KEYUP, left ? SDLK_RIGHT : SDLK_LEFT);
        key(*a, SDL_KEYDOWN, left ? SDLK_LEFT : SDLK_RIGHT);
      }
      a->update_game();
      if (a->state() == State::PLAYING) grab(*a, played);
    }
    app::seed_random_source(std::nullopt);
    ASSERT_EQ(a->state(), State::GAME_OVER);
    final_score = a->game()->score;
    ASSERT_GT(final_score, 0);
    ASSERT_GE(played.size(), 5u) << "a run too short to compare";
    pass_over_guard(*a);
    type_initials(*a, "VER");
    a->press_key("enter");
    ASSERT_TRUE(a->panel_view().score_saved);
  }
  auto a = new_app();
  a->activate("scores");
  ASSERT_EQ(a->state(), State::SCORES);
  press_widget(*a, "ver_0");
  ASSERT_EQ(a->state(), State::REPLAY);
  for (int i = 0; i < 60000 && !a->replay_playback().done; ++i) {
    a->update_game();
    grab(*a, watched);
  }
  EXPECT_EQ(a->game()->score, final_score);
  ASSERT_EQ(watched.size(), played.size());
  for (const auto& [tick, frame] : played) {
    ASSERT_TRUE(watched.contains(tick)) << tick;
    const Frame& w = watched.at(tick);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) differ += frame[i] != w[i];
    EXPECT_EQ(differ, 0u) << "pixels that differ at tick " << tick;
  }
}
