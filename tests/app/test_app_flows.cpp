// The App's own screens driven through a real App without a window: the
// story and upgrade screens, game over with its records and share line, and
// the attract game behind the title menu.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "audio/audio_interface.hpp"
#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/replay.hpp"
#include "core/run_summary.hpp"
#include "core/story_data.hpp"
#include "recording_audio.hpp"
#include "recording_board.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;
using nlohmann::json;

namespace {

// A sharer that records its calls and answers as told.
struct FakeSharer {
  // The run and the initials arrive by reference, so a call keeps copies that a test can still
  // compare once the share has returned.
  struct Call {
    json run;
    std::string initials;
    bool open_folder = false;
  };
  std::vector<Call> calls;
  // Sharing can fail in three ways: no result at all, a result whose first member is false, or an
  // exception through `throws`. ShareLineTimings expects the same failure text from all three.
  std::optional<ShareResult> answer = ShareResult{true, "/p/card.png", "/home/ana/Pictures/VextarisKORVANE", true};
  bool throws = false;

  // The function captures this object by pointer, so the sharer has to outlive the App that holds
  // it and must not be moved; the tests declare it before the App for that reason. `answer` and
  // `throws` are read at the time of the call, so a test may change them between two shares.
  Sharer fn() {
    return [this](const json& run, const std::string& initials, bool open_folder) -> std::optional<ShareResult> {
      // Recorded before the throw, so a call that fails by exception is counted too.
      calls.push_back({run, initials, open_folder});
      if (throws) throw std::runtime_error("disk full");
      return answer;
    };
  }
};

class Flows : public testing::Test {
 protected:
  // A fixed seed makes the random picks repeat from run to run. TearDown clears it, along with any
  // seed a test set for itself, so that the next test does not inherit it.
  void SetUp() override { seed_random_source(7); }
  void TearDown() override { seed_random_source(std::nullopt); }

  // A fresh App on its own data folder; the prologue is still unseen.
  std::unique_ptr<App> make(std::optional<long long> start_wave = std::nullopt, Sharer sharer = nullptr) {
    // The raw pointer has to be taken before the move, as the App owns the audio afterwards.
    // `sound` is therefore valid while that App lives, and a second call of make() points it at
    // the newer App's audio.
    auto a = std::make_unique<RecordingAudio>();
    sound = a.get();
    std::optional<DebugStart> start;
    if (start_wave) start = DebugStart{*start_wave, std::nullopt};
    return std::make_unique<App>(std::move(a), &board, dir.path(), "auto", nullptr, std::move(sharer), start);
  }

  TempDir dir;
  // The App holds the board by pointer and works on the folder's path. As members of the fixture
  // both outlive an App that is local to a test body.
  RecordingBoard board;
  RecordingAudio* sound = nullptr;
};

// The boss of the game's wave falls to one last shot.
void defeat_boss(App& app) {
  // The game is stepped directly and not through update_game, so the App has not yet reacted when
  // this returns; its own ticks do that later. A failed ASSERT leaves this helper but not the
  // calling test.
  core::Game& g = *app.game();
  ASSERT_TRUE(g.boss);
  // With one hit point left, a single bullet laid on the boss's own position is enough for one
  // step.
  g.boss->hp = 1;
  core::PlayerBullet shot;
  shot.x = g.boss->x;
  shot.y = g.boss->y;
  g.bullets.push_back(shot);
  g.step();
  ASSERT_FALSE(g.boss);
}

// Ticks the App until it leaves play: the way from a fallen boss to its screen.
void tick_out_of_play(App& app) {
  // The limit of 200 leaves room for the 75 ticks of delay and for ticks swallowed by the kill's
  // freeze. Running out of it fails nothing here, so callers check the state themselves.
  for (int t = 0; t < 200 && app.state() == State::PLAYING; ++t) app.update_game();
}

// Every upgrade taken as often as it can be.
void max_every_upgrade(core::Game& g) {
  // Written straight into the player's levels, without going through a pick, so neither the wave
  // nor the App's state moves.
  for (const auto& u : core::UPGRADES) g.player.upgrade_ref(u.id) = u.max;
}

// Builds a page from a range of the story tables so that it compares equal to the App's own pages;
// taking iterators lets a test cut one table into several pages.
App::Page lines_of(auto first, auto last) { return App::Page(first, last); }

}  // namespace

// ---- Story ------------------------------------------------------------------

TEST_F(Flows, StoryInputWaitsForTheGuardThenFinishesThePageAndMovesOn) {
  // The data folder is empty, so the prologue counts as unseen and start_game opens the story
  // instead of play.
  auto app = make();
  app->start_game();
  ASSERT_EQ(app->state(), State::STORY);
  EXPECT_EQ(app->panel_view().story_title, "VEXTARIS KORVANE");
  EXPECT_EQ(app->panel_view().story_lines, lines_of(core::INTRO.begin(), core::INTRO.end()));
  EXPECT_EQ(app->panel_view().story_hint, "PULSA UNA TECLA");

  // Input comes before the tick, so both kinds of advance are tried at ages 0 to STORY_SKIP_GUARD
  // - 1. The typed count is read first to show that input alone does not move it.
  for (int t = 0; t < STORY_SKIP_GUARD; ++t) {
    const double typed = app->panel_view().story_chars;
    app->story_advance();
    app->story_advance(true);
    EXPECT_EQ(app->state(), State::STORY) << "tick " << t;
    EXPECT_EQ(app->panel_view().story_chars, typed) << "tick " << t;
    app->update_game();
  }
  // Typing runs on during the guard: 12 ticks at 0.6 characters give 7.2. The literal 12 is the
  // length of the guard, so changing STORY_SKIP_GUARD means changing it here as well.
  EXPECT_NEAR(app->panel_view().story_chars, 12 * 0.6, 1e-9);
  EXPECT_FALSE(app->story_done());

  app->story_advance();  // the whole page at once
  EXPECT_TRUE(app->story_done());
  EXPECT_EQ(app->state(), State::STORY);
  EXPECT_EQ((*sound)["select"], 1);  // start_game's own

  app->story_advance();  // the last page read: the run begins
  EXPECT_EQ(app->state(), State::PLAYING);
  ASSERT_TRUE(app->game());
  EXPECT_EQ((*sound)["select"], 2);
  // Read back from the folder rather than from the App, which proves the flag was written. The
  // ending tests write the same flag by hand to go straight to play.
  EXPECT_TRUE(storage::load_player(dir.path()).intro_seen);
}

TEST_F(Flows, TypingStopsAtTheEndOfThePage) {
  auto app = make();
  app->show_story("T", {{"ABC"}}, [] {});
  for (int t = 0; t < 20; ++t) app->update_game();
  // 0.6 per tick passes 3 on the fifth tick and then stands.
  EXPECT_NEAR(app->panel_view().story_chars, 3.0, 0.6);
  // With the tolerance above this allows 3.0 to 3.6: the whole page, overshot by one step of
  // typing at most.
  EXPECT_GE(app->panel_view().story_chars, 3.0);
  // The age goes on counting after the typing has stopped, since the guard is measured by age and
  // not by characters.
  EXPECT_EQ(app->story_age(), 20);
  EXPECT_EQ(app->state(), State::STORY);
}

// Escape after the guard runs the continuation at once, from any page and
// while typing; a second skip finds the story gone and does nothing.
TEST_F(Flows, SkippingEverythingRunsTheContinuationOnce) {
  struct Case {
    const char* name;
    bool ending;   // the ending (two pages) or the prologue
    int advances;  // single steps before the skip
    State after;
  } cases[] = {
      {"prologue while typing", false, 0, State::PLAYING},
      {"prologue typed", false, 1, State::PLAYING},
      {"ending while typing its first page", true, 0, State::UPGRADE},
      {"ending on its second page", true, 2, State::UPGRADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, because finishing the prologue stores it as seen and the next
    // prologue case would then skip the story.
    TempDir own;
    auto a = std::make_unique<RecordingAudio>();
    RecordingAudio& s = *a;
    std::optional<DebugStart> start = DebugStart{15, std::nullopt};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the App is built on the folder.
    if (c.ending) std::ofstream(own.path() / "player.json") << R"({"intro_seen": true})";
    App app(std::move(a), &board, own.path(), "auto", nullptr, nullptr, start);
    if (c.ending) {
      app.start_game();
      defeat_boss(app);
      tick_out_of_play(app);
    } else {
      app.start_game();
    }
    ASSERT_EQ(app.state(), State::STORY);
    for (int t = 0; t < STORY_SKIP_GUARD; ++t) app.update_game();
    // For the ending, two steps are one to finish typing the first page and one to turn to the
    // second; for the prologue, one step finishes its single page.
    for (int i = 0; i < c.advances; ++i) app.story_advance();
    // Counted just before the skip, as start_game has already played the sound once.
    const int selects = s["select"];
    app.story_advance(true);
    EXPECT_EQ(app.state(), c.after);
    EXPECT_EQ(s["select"], selects + 1);
    EXPECT_FALSE(app.story_waiting());

    // Running the continuation again would begin another run in the prologue cases. An unchanged
    // game, state and sound count show that the second skip did nothing.
    const core::Game* game = app.game();
    app.story_advance(true);
    EXPECT_EQ(app.state(), c.after);
    EXPECT_EQ(app.game(), game);
    EXPECT_EQ(s["select"], selects + 1);
  }
}

TEST_F(Flows, EndingPagesAreGuardedOnlyOnceAndLeadToTheUpgradeScreen) {
  std::ofstream(dir.path() / "player.json") << R"({"intro_seen": true})";
  auto app = make(15);
  app->start_game();
  defeat_boss(*app);
  tick_out_of_play(*app);
  ASSERT_EQ(app->state(), State::STORY);
  EXPECT_EQ(app->panel_view().story_title, "EL CICLO SE CIERRA");
  ASSERT_EQ(app->story_pages().size(), 2u);
  EXPECT_EQ(app->story_pages()[0], lines_of(core::ENDING.begin(), core::ENDING.begin() + 3));
  EXPECT_EQ(app->story_pages()[1], lines_of(core::ENDING.begin() + 3, core::ENDING.end()));

  for (int t = 0; t < STORY_SKIP_GUARD; ++t) app->update_game();
  // The first step completes the typing of page one and the second turns the page, which starts
  // again at zero characters.
  app->story_advance();
  app->story_advance();
  EXPECT_EQ(app->story_idx(), 1);
  EXPECT_EQ(app->panel_view().story_lines, app->story_pages()[1]);
  EXPECT_EQ(app->panel_view().story_chars, 0);
  EXPECT_EQ(app->story_age(), STORY_SKIP_GUARD);  // not reset by the new page
  app->story_advance();                           // so the next key is not guarded
  EXPECT_TRUE(app->story_done());
  app->story_advance();
  ASSERT_EQ(app->state(), State::UPGRADE);
  EXPECT_EQ(app->panel_view().up_title, "SECTOR 5 COMPLETO");

  // Once per run: asked again, the screen stays the upgrade screen.
  app->enter_upgrade_ui();
  EXPECT_EQ(app->state(), State::UPGRADE);
}

// ---- Upgrade screen ---------------------------------------------------------

// The ending belongs to the first pass through sector 5 only; every boss
// leads to the upgrade screen with its sector's closing lines.
TEST_F(Flows, BossLeadsToTheEndingOnlyInSectorFive) {
  struct Case {
    // A sector is three waves with its boss in the third, so these waves are 3 / 3 = 1, 15 / 3 = 5
    // and 27 / 3 = 9.
    long long wave;
    long long sector;
    State first;
  } cases[] = {{3, 1, State::UPGRADE}, {15, 5, State::STORY}, {27, 9, State::UPGRADE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sector " << c.sector);
    TempDir own;
    std::optional<DebugStart> start = DebugStart{c.wave, std::nullopt};
    App app(nullptr, &board, own.path(), "auto", nullptr, nullptr, start);
    // begin_run goes straight to play, so the unseen prologue does not get in the way as it would
    // with start_game.
    app.begin_run();
    ASSERT_EQ(app.game()->sector, c.sector);
    defeat_boss(app);
    tick_out_of_play(app);
    EXPECT_EQ(app.state(), c.first);
    // In sector 5 the ending stands before the upgrade screen; it is skipped here so that the
    // checks below hold for all three cases.
    if (app.state() == State::STORY) {
      for (int t = 0; t < STORY_SKIP_GUARD; ++t) app.update_game();
      app.story_advance(true);
    }
    ASSERT_EQ(app.state(), State::UPGRADE);
    EXPECT_EQ(app.panel_view().up_title, "SECTOR " + std::to_string(c.sector) + " COMPLETO");
    const auto& outro = core::sector_entry(static_cast<double>(c.sector)).outro;
    EXPECT_EQ(app.panel_view().up_lines, lines_of(outro.begin(), outro.end()));
    EXPECT_EQ(app.up_ticks(), 0);
    EXPECT_EQ(app.panel_view().up_chars, 0);
    // The progress is checked both in memory and in the folder, since either could be updated
    // without the other.
    EXPECT_EQ(app.progress().max_boss_sector, c.sector);
    EXPECT_EQ(storage::load_player(own.path()).max_boss_sector, c.sector);
  }
}

// The boss's last explosion plays for 75 ticks of play before the screen
// opens: not one tick sooner, not one later.
TEST_F(Flows, TheUpgradeScreenOpensOnTheSeventyFifthTickAfterTheBoss) {
  auto app = make(3);
  app->begin_run();
  defeat_boss(*app);
  // The game asks for the upgrade as soon as the boss falls, while the App stays in PLAYING until
  // its own delay has run out. The two states differ for those ticks.
  ASSERT_EQ(app->game()->state, core::GameState::upgrade);
  app->renderer().effects().freeze(0);  // the kill's freeze swallows ticks of its own
  // Ticks 1 to 74 must leave play open; the single tick after the loop is the seventy-fifth.
  for (int t = 1; t < 75; ++t) {
    app->update_game();
    ASSERT_EQ(app->state(), State::PLAYING) << "tick " << t;
  }
  app->update_game();
  EXPECT_EQ(app->state(), State::UPGRADE);
  EXPECT_EQ(app->up_delay(), 0);
  EXPECT_EQ(app->panel_view().up_title, "SECTOR 1 COMPLETO");
}

TEST_F(Flows, PicksWaitForTheGuardAndAPickReturnsToPlay) {
  auto app = make(3);
  app->begin_run();
  defeat_boss(*app);
  tick_out_of_play(*app);
  ASSERT_EQ(app->state(), State::UPGRADE);
  ASSERT_EQ(app->game()->upgrade_options.size(), 3u);
  // Noted before the pick, because the check afterwards needs the upgrade's id and the game has
  // moved on to the next wave by then.
  const core::UpgradeId second = app->game()->upgrade_options[1];

  // Both ways of picking, by widget and by direct call, are tried at each tick of the guard and
  // have to leave the screen open.
  for (int t = 0; t < UPGRADE_GUARD; ++t) {
    app->activate("up_1");
    app->pick_upgrade(0);
    ASSERT_EQ(app->state(), State::UPGRADE) << "tick " << t;
    app->update_game();
  }
  EXPECT_EQ((*sound)["powerup"], 0);
  // 20 guard ticks at 0.6 characters make 12, so this literal is tied to the length of
  // UPGRADE_GUARD.
  EXPECT_NEAR(app->panel_view().up_chars, 20 * 0.6, 1e-9);
  app->up_finish_typing();
  EXPECT_EQ(app->panel_view().up_chars, static_cast<double>(fx::count_chars(app->panel_view().up_lines)));

  // Card names count from zero, so this takes the second card. The pick also moves the game from
  // wave 3 to wave 4.
  app->activate("up_1");
  EXPECT_EQ(app->state(), State::PLAYING);
  EXPECT_EQ(app->game()->player.upgrade(second), 1);
  EXPECT_EQ(app->game()->wave, 4);
  EXPECT_EQ((*sound)["powerup"], 1);
}

TEST_F(Flows, RefusedPickKeepsTheScreenAndItsHighlight) {
  auto app = make(3);
  app->begin_run();
  // With the others at their maximum, two upgrades remain to be offered and the third card is
  // missing. This has to come before the boss falls, because the offer is drawn at that moment.
  for (const auto& u : core::UPGRADES)
    if (u.id != core::UpgradeId::plating && u.id != core::UpgradeId::emp_plus)
      app->game()->player.upgrade_ref(u.id) = u.max;
  defeat_boss(*app);
  tick_out_of_play(*app);
  ASSERT_EQ(app->state(), State::UPGRADE);
  ASSERT_EQ(app->game()->upgrade_options.size(), 2u);
  for (int t = 0; t < UPGRADE_GUARD; ++t) app->update_game();

  // One step back from the first of two cards wraps to index 1. A highlight away from zero also
  // shows whether the refused pick resets it.
  app->set_up_idx(-1);
  EXPECT_EQ(app->panel_view().up_idx, 1);
  app->activate("up_2");  // no third card
  EXPECT_EQ(app->state(), State::UPGRADE);
  EXPECT_EQ(app->panel_view().up_idx, 1);
  EXPECT_EQ(app->game()->upgrade_options.size(), 2u);
  EXPECT_EQ((*sound)["powerup"], 0);
}

TEST_F(Flows, HighlightWrapsOverTheCardsOnOffer) {
  auto app = make(3);
  app->begin_run();
  defeat_boss(*app);
  // The offer exists as soon as the boss falls, so the highlight can be tested without waiting for
  // the screen to open.
  ASSERT_EQ(app->game()->upgrade_options.size(), 3u);
  struct Case {
    int i, idx;
  } cases[] = {{0, 0}, {2, 2}, {3, 0}, {-1, 2}, {4, 1}, {-4, 2}};
  for (const Case& c : cases) {
    // The index is taken modulo the number of cards and brought back above zero: with three cards,
    // -4 leaves -1, and adding 3 gives 2.
    app->set_up_idx(c.i);
    EXPECT_EQ(app->panel_view().up_idx, c.idx) << c.i;
  }
  // Nothing on offer: the highlight stays.
  app->game()->upgrade_options.clear();
  // The last case left the highlight at 2. With no cards there is nothing to wrap around, so this
  // call must not change it to 1.
  app->set_up_idx(1);
  EXPECT_EQ(app->panel_view().up_idx, 2);
  // Nor without a game at all.
  auto bare = make();
  bare->set_up_idx(1);
  EXPECT_EQ(bare->panel_view().up_idx, 0);
}

TEST_F(Flows, AutopilotSkipsTheStoryOnTick21AndPicksOnTick31) {
  auto app = make(3);
  app->set_autopilot(true);
  app->start_game();
  // Twenty ticks have to pass with the story still open; the skip comes in the next one.
  for (int t = 1; t <= 20; ++t) {
    app->update_game();
    ASSERT_EQ(app->state(), State::STORY) << "tick " << t;
  }
  app->update_game();
  ASSERT_EQ(app->state(), State::PLAYING);

  defeat_boss(*app);
  tick_out_of_play(*app);
  ASSERT_EQ(app->state(), State::UPGRADE);
  const int card = core::autopilot_pick_upgrade(*app->game());
  // Checked before the cast below, where a negative answer would turn into a huge index.
  ASSERT_GE(card, 0);
  const core::UpgradeId id = app->game()->upgrade_options[static_cast<std::size_t>(card)];
  for (int t = 1; t <= 30; ++t) {
    app->update_game();
    ASSERT_EQ(app->state(), State::UPGRADE) << "tick " << t;
  }
  app->update_game();
  EXPECT_EQ(app->state(), State::PLAYING);
  EXPECT_EQ(app->game()->player.upgrade(id), 1);
}

// With nothing left to offer the game goes on by itself: the App never opens
// the upgrade screen nor the ending, and its upgrade operations stay inert.
TEST_F(Flows, EveryUpgradeAtItsMaximumSkipsTheUpgradeFlow) {
  auto app = make(15);
  app->set_autopilot(true);
  app->begin_run();
  // Must precede the boss's fall: the game then finds nothing to offer, stays in play and goes
  // from wave 15 to 16 within the same step.
  max_every_upgrade(*app->game());
  defeat_boss(*app);
  EXPECT_EQ(app->game()->state, core::GameState::play);
  EXPECT_EQ(app->game()->wave, 16);
  // Twice the usual delay, so a screen that opened late would still be caught.
  for (int t = 0; t < 2 * UPGRADE_DELAY; ++t) {
    app->update_game();
    ASSERT_EQ(app->state(), State::PLAYING) << "tick " << t;
  }
  EXPECT_EQ(app->up_delay(), 0);
  // Wave 15 ends sector 5, where this call could open the ending; with the game still in play it
  // must do nothing.
  app->enter_upgrade_ui();
  EXPECT_EQ(app->state(), State::PLAYING);
  EXPECT_FALSE(app->ending_shown());
  app->set_up_idx(2);
  app->pick_upgrade(0);
  EXPECT_EQ(app->panel_view().up_idx, 0);
  EXPECT_EQ(app->state(), State::PLAYING);
  // The boss still counts towards the stored progress, although no screen was shown for it.
  EXPECT_EQ(app->progress().max_boss_sector, 5);
}

// ---- Game over --------------------------------------------------------------

TEST_F(Flows, ScoreZeroOffersNeitherSaveNorShare) {
  FakeSharer sharer;
  auto app = make(std::nullopt, sharer.fn());
  app->begin_run();
  app->set_state(State::GAME_OVER);
  EXPECT_FALSE(app->panel_view().initials_focus);
  EXPECT_EQ(app->over_actions(), (std::vector<std::string>{"retry", "over_menu"}));
  app->save_current_record();
  app->share_card();
  EXPECT_FALSE(app->panel_view().score_saved);
  EXPECT_TRUE(storage::top_scores(dir.path()).empty());
  EXPECT_TRUE(sharer.calls.empty());
  EXPECT_FALSE(app->share());
  // A save plays \"powerup\" and a share plays \"select\", so a sum of zero shows that both were
  // turned down without a sound.
  EXPECT_EQ((*sound)["powerup"] + (*sound)["select"], 0);

  // With two buttons and no highlight, a step forward lands on the first, the next on the second,
  // and a further one wraps to the first. A step back from there wraps to the last.
  struct Step {
    int step;
    const char* focus;
  } steps[] = {{1, "retry"}, {1, "over_menu"}, {1, "retry"}, {-1, "over_menu"}};
  for (const Step& s : steps) {
    app->move_over_focus(s.step);
    EXPECT_EQ(app->panel_view().over_focus, s.focus);
  }
  app->set_state(State::GAME_OVER);  // opened again, with no button highlighted
  ASSERT_FALSE(app->panel_view().over_focus);
  app->move_over_focus(-1);
  EXPECT_EQ(app->panel_view().over_focus, "over_menu");
}

TEST_F(Flows, ClosingLineAndHintArePickedOncePerRunLineFirst) {
  auto app = make(7);  // sector 3 opens the colibri
  app->begin_run();
  app->game()->score = 900;
  // Seeded after begin_run and right before the screen opens, so that the line and the hint are
  // the first two draws from this seed.
  seed_random_source(41);
  app->set_state(State::GAME_OVER);
  const core::Rng same = core::create_rng(41);
  // The declarators are evaluated from left to right, so d1 matches the line and d2 the hint. A
  // draw is scaled by the 8 entries and cut to an index: 0.5 gives 4.
  const double d1 = same(), d2 = same();
  EXPECT_EQ(app->panel_view().over_line, core::GAME_OVER_LINES[static_cast<std::size_t>(d1 * 8)]);
  EXPECT_EQ(app->panel_view().over_hint, "CONSEJO: " + std::string(core::HINTS[static_cast<std::size_t>(d2 * 8)]));
  EXPECT_EQ(app->panel_view().last_fresh, std::vector<std::string>{"colibri"});
  EXPECT_EQ(storage::load_player(dir.path()).max_sector, 3);
  EXPECT_EQ(app->panel_view().initials, "ZOL");
  EXPECT_TRUE(app->panel_view().initials_sel);
  EXPECT_TRUE(app->panel_view().initials_focus);

  const std::string line = app->panel_view().over_line, hint = app->panel_view().over_hint;
  // Opening the screen again for the same run must not draw again.
  app->set_state(State::GAME_OVER);
  EXPECT_EQ(app->panel_view().over_line, line);
  EXPECT_EQ(app->panel_view().over_hint, hint);

  // The next run picks its own pair and has nothing new to unlock.
  app->begin_run();
  EXPECT_TRUE(app->panel_view().over_line.empty());
  app->game()->score = 900;
  app->set_state(State::GAME_OVER);
  EXPECT_FALSE(app->panel_view().over_line.empty());
  // Sector 3 was stored by the first run, so reaching it a second time unlocks nothing.
  EXPECT_TRUE(app->panel_view().last_fresh.empty());
}

TEST_F(Flows, SavingCleansTheInitialsAndSubmitsOnlyPlausibleRuns) {
  struct Case {
    const char* name;
    std::optional<std::string> typed;  // absent: Enter at once
    long long score;
    long long ticks;
    std::string saved;
    bool submitted;
  } cases[] = {
      {"saved initials kept", std::nullopt, 1200, 1800, "ZOL", true},
      {"field emptied", "", 1200, 1800, "ZOL", true},
      {"typed letters", "AB", 1200, 1800, "AB", true},
      {"impossible score", std::nullopt, 900000000, 1800, "ZOL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder and board, so the single score and the number of
    // submissions belong to that case alone.
    TempDir own;
    RecordingBoard b;
    auto a = std::make_unique<RecordingAudio>();
    RecordingAudio& s = *a;
    App app(std::move(a), &b, own.path());
    app.begin_run();
    app.game()->score = c.score;
    // Plausibility is judged on the run's summary: 1200 points in 1800 ticks pass, while 900000000
    // in the same time do not.
    app.game()->tick = c.ticks;
    app.set_state(State::GAME_OVER);
    ASSERT_TRUE(app.panel_view().initials_focus);
    // The field ignores typing until the guard has passed, so the letters would be lost without
    // this.
    pass_over_guard(app);
    if (c.typed) type_initials(app, *c.typed);
    app.activate("save");
    EXPECT_TRUE(app.panel_view().score_saved);
    EXPECT_FALSE(app.panel_view().initials_focus);
    EXPECT_EQ(app.stored_initials(), c.saved);
    EXPECT_EQ(storage::load_player(own.path()).initials, c.saved);
    const auto top = storage::top_scores(own.path());
    // The record is kept locally in all four cases, the implausible one included; plausibility
    // decides just whether the board receives it.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, c.saved);
    EXPECT_EQ(top[0].score, static_cast<double>(c.score));
    EXPECT_EQ(core::is_plausible_run(app.game()->run_summary()), c.submitted);
    ASSERT_EQ(b.submitted.size(), c.submitted ? 1u : 0u);
    if (c.submitted) {
      EXPECT_EQ(b.submitted[0].first, c.saved);
      // The run, and its recording for the board to prove it by.
      nlohmann::json run = app.game()->run_summary();
      // The board gets the plain summary with the recording added under one more key, so the
      // expected value is built the same way and compared whole.
      run["replay"] = nlohmann::json::binary(core::write_replay(app.recording()));
      EXPECT_EQ(b.submitted[0].second, run);
    }
    EXPECT_EQ(s["powerup"], 1);

    // Once per run.
    app.activate("save");
    EXPECT_EQ(storage::top_scores(own.path()).size(), 1u);
    EXPECT_EQ(s["powerup"], 1);
  }
}

TEST_F(Flows, SavingFromTheFocusedButtonMovesTheFocusOn) {
  auto app = make();
  app->begin_run();
  app->game()->score = 500;
  app->set_state(State::GAME_OVER);
  EXPECT_EQ(app->over_actions(), (std::vector<std::string>{"save", "share", "retry", "over_menu"}));
  app->move_over_focus(1);
  ASSERT_EQ(app->panel_view().over_focus, "save");
  // Saving removes this button from the list, so the focus has to move to the one that takes its
  // place; otherwise it would name a button that is gone.
  app->activate("save");
  EXPECT_EQ(app->panel_view().over_focus, "share");
  EXPECT_EQ(app->over_actions(), (std::vector<std::string>{"share", "retry", "over_menu"}));
  app->move_over_focus(1);
  EXPECT_EQ(app->panel_view().over_focus, "retry");

  // Saved by its button with the focus elsewhere: the focus stays put.
  app->begin_run();
  app->game()->score = 500;
  app->set_state(State::GAME_OVER);
  // A step back from no highlight picks the last button, which is still there after the save.
  app->move_over_focus(-1);
  app->activate("save");
  EXPECT_EQ(app->panel_view().over_focus, "over_menu");
}

TEST_F(Flows, ShareLineTimings) {
  struct Case {
    const char* name;
    std::optional<ShareResult> answer;
    bool throws;
    // The ages must rise within a case, because the clock can be run forward but not back. A
    // success shows its first line for ages 0 to 179 and the folder for 180 to 359; a failure
    // shows for 0 to 239.
    std::vector<std::tuple<int, std::string, bool>> at;  // age, text, failed
  } cases[] = {
      {"saved and copied",
       ShareResult{true, "/p/c.png", "/home/ana/Pictures/VextarisKORVANE", true},
       false,
       {{0, "TARJETA GUARDADA - TEXTO COPIADO", false},
        {179, "TARJETA GUARDADA - TEXTO COPIADO", false},
        {180, "CARPETA: Pictures/VextarisKORVANE", false},
        {359, "CARPETA: Pictures/VextarisKORVANE", false},
        {360, "", false}}},
      {"not copied, Windows folder",
       ShareResult{true, "c.png", "C:\\Users\\ana\\Pictures\\VextarisKORVANE\\", false},
       false,
       {{0, "TARJETA GUARDADA", false}, {200, "CARPETA: Pictures/VextarisKORVANE", false}}},
      {"no folder", ShareResult{true, "c.png", std::nullopt, true}, false, {{180, "", false}}},
      {"refused",
       ShareResult{false, std::nullopt, "/x/y", true},
       false,
       {{0, "NO SE PUDO CREAR LA IMAGEN", true}, {239, "NO SE PUDO CREAR LA IMAGEN", true}, {240, "", false}}},
      {"no answer", std::nullopt, false, {{0, "NO SE PUDO CREAR LA IMAGEN", true}, {240, "", false}}},
      {"thrown", ShareResult{true, "c.png", "/x/y", true}, true, {{0, "NO SE PUDO CREAR LA IMAGEN", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSharer sharer;
    sharer.answer = c.answer;
    sharer.throws = c.throws;
    auto app = make(std::nullopt, sharer.fn());
    app->begin_run();
    app->game()->score = 300;
    app->set_state(State::GAME_OVER);
    EXPECT_EQ(app->share_message(), (std::pair<std::string, bool>{"", false}));
    // The App stamps the share with its animation clock, so the tick is read before sharing and
    // the ages below are counted from it.
    const long long t0 = app->anim_tick();
    app->share_card();
    ASSERT_EQ(sharer.calls.size(), 1u);
    ASSERT_TRUE(app->share());
    EXPECT_EQ(app->share()->t0, t0);
    // One refused answer does name a folder; the App must drop it so that no folder line follows
    // the failure.
    if (!app->share()->ok) {
      EXPECT_FALSE(app->share()->folder);
    }
    for (const auto& [age, text, failed] : c.at) {
      tick_until(*app, t0 + age);
      // Makes sure the clock stopped exactly at the wanted age, as the boundaries differ by a
      // single tick.
      ASSERT_EQ(app->anim_tick(), t0 + age);
      EXPECT_EQ(app->share_message(), std::make_pair(text, failed)) << "age " << age;
    }
  }
  // Without a sharer at all the share fails the same way.
  auto app = make();
  app->set_sharer(nullptr);
  app->begin_run();
  app->game()->score = 300;
  app->set_state(State::GAME_OVER);
  app->share_card();
  EXPECT_EQ(app->share_message(), (std::pair<std::string, bool>{"NO SE PUDO CREAR LA IMAGEN", true}));
}

TEST_F(Flows, FolderLineShowsTheLastTwoParts) {
  struct Case {
    // Either kind of slash separates parts. Doubled slashes, \".\" and a closing slash drop out,
    // and \"x/..\" cancels itself, so the last two parts that remain are shown.
    const char* folder;
    const char* line;
  } cases[] = {
      {"/home/ana/Pictures/VextarisKORVANE", "CARPETA: Pictures/VextarisKORVANE"},
      {"C:\\Users\\ana\\Bilder\\VextarisKORVANE", "CARPETA: Bilder/VextarisKORVANE"},
      {"/home//ana/./Pictures/x/../VextarisKORVANE/", "CARPETA: Pictures/VextarisKORVANE"},
      {"VextarisKORVANE", "CARPETA: VextarisKORVANE"},
      {"", ""},
  };
  FakeSharer sharer;
  auto app = make(std::nullopt, sharer.fn());
  app->begin_run();
  app->game()->score = 300;
  app->set_state(State::GAME_OVER);
  for (const Case& c : cases) {
    sharer.answer = ShareResult{true, "c.png", c.folder, true};
    app->share_card();
    // The folder line follows the main one, so the clock has to run past the main line after each
    // new share.
    tick_until(*app, app->anim_tick() + SHARE_MAIN_TICKS);
    EXPECT_EQ(app->share_message().first, c.line) << c.folder;
  }
}

TEST_F(Flows, ShareSendsTheRunUnderTheSavedInitialsAndOpensTheFolderOnlyWhenWindowed) {
  FakeSharer sharer;
  auto app = make(7, sharer.fn());
  app->begin_run();
  core::Game& g = *app->game();
  g.score = 4200;
  g.best_combo = 9;
  g.tick = 3600;
  app->set_state(State::GAME_OVER);
  pass_over_guard(*app);
  type_initials(*app, "QQQ");  // typed, not saved
  app->share_card();
  ASSERT_EQ(sharer.calls.size(), 1u);
  json expected = g.run_summary();
  // The shared run carries the sector under the key \"wave\": wave 7 lies in sector (7 - 1) / 3 +
  // 1 = 3.
  expected["wave"] = 3;  // the sector
  expected["best_combo"] = 9;
  EXPECT_EQ(sharer.calls[0].run, expected);
  EXPECT_EQ(sharer.calls[0].initials, "ZOL");
  EXPECT_TRUE(sharer.calls[0].open_folder);
  EXPECT_EQ((*sound)["select"], 1);

  app->toggle_fullscreen();
  // Well past the 360 ticks a successful share is shown for, so the line seen next can come from
  // the second share alone.
  tick_until(*app, app->anim_tick() + 500);
  app->share_card();
  ASSERT_EQ(sharer.calls.size(), 2u);
  EXPECT_FALSE(sharer.calls[1].open_folder);
  // A second share replaces the first and starts its timers again.
  EXPECT_EQ(app->share()->t0, app->anim_tick());
  EXPECT_EQ(app->share_message().first, "TARJETA GUARDADA - TEXTO COPIADO");

  // Leaving the screen drops the line.
  app->go_menu();
  EXPECT_FALSE(app->share());
}

// ---- Attract game -----------------------------------------------------------

TEST_F(Flows, AttractGameIsMadeOnTheFirstTitleTickAndRunsOnlyThere) {
  auto app = make();
  EXPECT_FALSE(app->demo());
  app->renderer().add_float(100, 100, "+50", "#ffffff");  // left over from a run
  app->update_game();
  ASSERT_TRUE(app->demo());
  EXPECT_TRUE(app->renderer().effects().floats().empty());
  EXPECT_EQ(app->demo()->difficulty, core::Difficulty::normal);
  EXPECT_EQ(app->demo()->player.ship, core::ShipId::quetzal);
  EXPECT_EQ(app->demo()->wave, 1);
  // The tick that creates the game also steps it, hence 1 and not 0. A replacement further down
  // starts at 0 instead.
  EXPECT_EQ(app->demo()->tick, 1);
  EXPECT_EQ(app->demo_ticks(), 1);

  // Another menu screen holds the attract game without discarding it, so on return it goes on from
  // tick 1 to 2.
  app->set_state(State::CONTROLES);
  for (int t = 0; t < 5; ++t) app->update_game();
  EXPECT_EQ(app->demo()->tick, 1);
  app->set_state(State::START);
  app->update_game();
  EXPECT_EQ(app->demo()->tick, 2);

  // Forty seconds on, a fresh one takes over (no pre-roll with full effects).
  for (int t = 0; t < 4 * DEMO_MAX_TICKS && app->demo_ticks() < DEMO_MAX_TICKS - 1; ++t) app->update_game();
  // The game may end early and be replaced, which restarts the count; the loop's limit of four
  // lengths allows for that. Stopping one tick short leaves the change itself to the two updates
  // below.
  ASSERT_EQ(app->demo_ticks(), DEMO_MAX_TICKS - 1);
  const long long tick = app->demo()->tick;
  app->update_game();
  EXPECT_EQ(app->demo()->tick, tick + 1);
  app->update_game();
  EXPECT_EQ(app->demo()->tick, 0);
  EXPECT_EQ(app->demo_ticks(), 0);

  // A new run drops it.
  app->begin_run();
  EXPECT_FALSE(app->demo());
}

TEST_F(Flows, ReducedEffectsShowAStillPictureAfterAPreRoll) {
  auto app = make();
  // Switched in the settings panel, and back to the title, no tick between.
  auto reduce = [&](bool on) {
    // The setting is a toggle, so it is activated just when it differs from the wanted value. The
    // ASSERT leaves this lambda but not the test.
    app->set_state(State::SETTINGS);
    if (app->settings().reduce_fx != on) app->activate("set_fx");
    app->set_state(State::START);
    ASSERT_EQ(app->settings().reduce_fx, on);
  };
  reduce(true);
  app->update_game();
  ASSERT_TRUE(app->demo());
  // The whole pre-roll runs inside one update, and demo_ticks does not count it.
  EXPECT_EQ(app->demo()->tick, DEMO_PREROLL);
  EXPECT_EQ(app->demo_ticks(), 0);
  EXPECT_TRUE(app->renderer().effects().explosions().empty());
  EXPECT_TRUE(app->renderer().effects().floats().empty());
  // The renderer's own clock has to stand still as well, or the picture would go on moving around
  // a stopped game.
  const long long frame = app->renderer().tick();
  for (int t = 0; t < 30; ++t) app->update_game();
  EXPECT_EQ(app->demo()->tick, DEMO_PREROLL);
  EXPECT_EQ(app->renderer().tick(), frame);

  // Off again, the same game goes on; on again, it stops where it is.
  const core::Game* same = app->demo();
  // Comparing the address shows that switching effects keeps the game; ten ticks with full effects
  // then add exactly 10 to the pre-roll.
  reduce(false);
  for (int t = 0; t < 10; ++t) app->update_game();
  EXPECT_EQ(app->demo(), same);
  EXPECT_EQ(app->demo()->tick, DEMO_PREROLL + 10);
  reduce(true);
  for (int t = 0; t < 10; ++t) app->update_game();
  EXPECT_EQ(app->demo(), same);
  EXPECT_EQ(app->demo()->tick, DEMO_PREROLL + 10);
}

TEST_F(Flows, FinishedAttractGameIsReplacedInItsNinetyFirstTickOver) {
  auto app = make();
  app->update_game();
  // This reference is good until the attract game is replaced at the end of the test, so the later
  // checks ask the App for the game again.
  core::Game& g = *app->demo();
  // The last life meets a bullet on the next tick.
  g.player.lives = 1;
  // Cleared together with the EMP charges so that neither can save the last life from the bullet.
  g.player.invuln_ticks = 0;
  g.player.emp_count = 0;
  g.enemy_bullets.push_back({g.player.x, g.player.y, 0, 0, false});
  app->update_game();
  ASSERT_TRUE(app->demo()->over);
  // The tick of the hit counts as the first one over. The loop below covers the second to the
  // ninetieth, and the update after it brings in the new game.
  EXPECT_EQ(app->demo_over_ticks(), 1);
  // Quietly: the hit shows its explosion but no vignette.
  EXPECT_FALSE(app->renderer().effects().explosions().empty());
  EXPECT_EQ(app->renderer().effects().vignette(), 0);
  for (int t = 2; t <= DEMO_OVER_TICKS; ++t) {
    app->update_game();
    ASSERT_TRUE(app->demo()->over) << "tick " << t;
  }
  app->update_game();
  EXPECT_FALSE(app->demo()->over);
  EXPECT_EQ(app->demo()->tick, 0);
  EXPECT_EQ(app->demo_over_ticks(), 0);
}

TEST_F(Flows, AttractGameMakesNoSound) {
  auto app = make();
  // A copy taken once the App is built, so calls made during its construction do not count against
  // the attract game.
  const auto before = sound->calls;
  std::size_t effects = 0;
  long long kills = 0;
  for (int t = 0; t < 1200; ++t) {
    app->update_game();
    // The highest values are kept because explosions fade and a replaced game starts again with no
    // kills.
    effects = std::max(effects, app->renderer().effects().explosions().size());
    kills = std::max(kills, app->demo()->kills);
  }
  // Without a kill the silence would prove nothing, so the test insists that something happened
  // that would be heard in a real run.
  ASSERT_GT(kills, 0);
  EXPECT_GT(effects, 0u);  // its events reach the renderer
  EXPECT_EQ(sound->calls, before);
  // Kills in the attract game must not freeze the picture as they do in play.
  EXPECT_EQ(app->renderer().effects().hit_stop(), 0);
}
