#pragma once
// The application: the game in play, the menus' state and the way from the
// title menu through play, pause, the story and upgrade screens to game over.
// It advances everything one tick at a time, routes the game's events to the
// audio and the renderer, decides what the menus' widgets do and writes the
// player's choices to disk. It draws nothing itself: the frame is composed
// from the renderer and the panels, which read the fields below.
//
// The class is spread over a few files: app.cpp (creation, states, the tick,
// runs, choices, the frame, widget actions), app_input.cpp (routing of keys,
// mouse and focus), app_story.cpp (story and upgrade flows), app_over.cpp
// (game over, records, sharing), app_attract.cpp (the game behind the title
// menu), app_pad.cpp (game controllers), app_replay.cpp (the run's
// recording) and app_viewer.cpp (the viewer of recordings).
//
// What each state does with its keys, its tick, its backdrop, its panel and
// its music is one screen object per state: screen.hpp declares the shape
// and the table, screens_menu.cpp (title, controls, scores, settings, ships),
// screens_play.cpp (play, pause), screens_story.cpp (story, upgrade) and
// screens_over.cpp (game over) and screens_replay.cpp (the viewer) hold them.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/input/input.hpp"
#include "app/input/pads.hpp"
#include "app/startup/cli.hpp"
#include "app/window/viewport.hpp"
#include "audio/audio_interface.hpp"
#include "core/game.hpp"
#include "core/numbers.hpp"
#include "core/replay.hpp"
#include "core/upgrades.hpp"
#include "fx/banner.hpp"
#include "leaderboard/leaderboard_interface.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/record.hpp"
#include "render/renderer.hpp"
#include "screens/panel_view.hpp"
#include "screens/screens.hpp"
#include "sharecard/share.hpp"
#include "storage/pending_saves.hpp"
#include "storage/records.hpp"

namespace vextaris::app {

class Window;
class Screen;

enum class State { START, CONTROLES, SCORES, SETTINGS, SHIPS, STORY, PLAYING, UPGRADE, PAUSED, GAME_OVER, REPLAY };
inline constexpr std::array<State, 11> STATES{State::START,  State::CONTROLES, State::SCORES,  State::SETTINGS,
                                              State::SHIPS,  State::STORY,     State::PLAYING, State::UPGRADE,
                                              State::PAUSED, State::GAME_OVER, State::REPLAY};
// "START", "CONTROLES", ...
std::string_view state_name(State s);

inline constexpr int UPGRADE_DELAY = 75;

// Story and upgrade screens.
inline constexpr int STORY_SKIP_GUARD = 12;
inline constexpr int UPGRADE_GUARD = 20;
inline constexpr std::string_view STORY_HINT = fx::KEY_HINT;
inline constexpr std::string_view PAD_STORY_HINT = fx::PAD_HINT;
inline constexpr int AUTOPILOT_STORY_DELAY = 20;
inline constexpr int AUTOPILOT_UPGRADE_DELAY = 30;

// Ticks of the game-over screen in which keys and buttons are not taken:
// they still come from the last moments of play.
inline constexpr int OVER_GUARD = 30;
// The game-over status line while this run's record is not in the table.
inline constexpr std::string_view RECORD_SAVING = "GUARDANDO RECORD...";
inline constexpr std::string_view RECORD_REFUSED = "NO SE PUDO GUARDAR - REINTENTAR";

// How long the share lines show, in ticks of anim_tick.
inline constexpr int SHARE_MAIN_TICKS = 180;
inline constexpr int SHARE_FOLDER_TICKS = 360;
inline constexpr int SHARE_ERROR_TICKS = 240;

// The attract game: renewed after this long running, or this long over.
inline constexpr int DEMO_MAX_TICKS = 2400;
inline constexpr int DEMO_OVER_TICKS = 90;
inline constexpr int DEMO_PREROLL = 40;

// The viewer of recordings: its speeds in recorded steps per tick, and how
// long its end shows before the scores come back (ticks).
inline constexpr std::array<int, 3> REPLAY_SPEEDS{1, 2, 4};
inline constexpr int REPLAY_END_TICKS = 6 * core::TICKS_PER_SEC;

// Where the viewer stands in the recording it plays.
struct ReplayPlayback {
  core::Replay replay;
  std::size_t run = 0;       // the run of the next step
  std::uint32_t in_run = 0;  // steps of that run already played
  long long played = 0;      // steps played in all
  int speed = 1;             // one of REPLAY_SPEEDS
  bool paused = false;
  bool done = false;  // the recording or its game has ended
  int end_ticks = 0;  // ticks the end has shown
  // The next step's input, taken; none past the last step.
  std::optional<core::Input> next();
};

// What a share of the result card gave.
using sharecard::ShareResult;
// The last share of the game-over screen and when it was made.
struct ShareState : ShareResult {
  long long t0 = 0;  // anim_tick at the share
};
// Saves the card of a run (run summary with its sector as `wave` and
// `best_combo`) under the player's initials. May throw; the App counts that
// as a failed share.
using Sharer =
    std::function<std::optional<ShareResult>(const nlohmann::json& run, const std::string& initials, bool open_folder)>;

// The random source the App gives its games and uses for its own picks: the
// platform's uniform one, unless a seed was set (tests and tools replay runs).
core::Rng random_source();
void seed_random_source(std::optional<long long> seed);

// A score-table row as the panels show it.
using screens::BoardRow;

// The furthest a player got: the highest sector reached and the highest
// whose boss fell (0 to MAX_PROGRESS each).
struct Progress {
  int max_sector = 0;
  int max_boss_sector = 0;
};
// The run's progress read from the game's own counters.
Progress progress_of(const core::Game& g);
// Progress as the ship-unlock rule reads it.
core::Reach progress_stats(const Progress& p);

class App {
  // Collaborators, first: made before and gone after everything else.
  std::optional<std::filesystem::path> data_dir_;
  // Every save of the App goes through it; what the system refuses stays
  // queued (made before the audio, whose mute changes it saves).
  storage::PendingSaves saves_;
  std::unique_ptr<audio::AudioInterface> audio_;
  leaderboard::LeaderboardInterface* leaderboard_;  // not owned
  Sharer sharer_;
  Window* window_;  // not owned; null without a display
  std::optional<DebugStart> debug_start_;
  // The picture's pixels, zero pages until first drawn on: a window of the
  // picture's size is drawn straight into and never needs them.
  std::unique_ptr<void, void (*)(void*)> logical_pixels_;
  platform::SurfacePtr logical_;
  SDL_Surface* drawn_ = nullptr;         // where the last frame went: logical_ or the window's surface
  render::Recorder frames_;              // what the logical surface shows, step by step
  std::vector<SDL_Rect> shown_changed_;  // where the last render() changed it
  bool shown_fresh_ = false;             // and it has not been presented yet
  bool frame_check_ = false;
  long long frames_differing_ = 0;
  platform::SurfacePtr check_;  // the whole frame, drawn for the check
  Viewport viewport_;
  InputState input_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<screens::Screens> screens_;  // draws with the renderer's sprites and fonts

 public:
  // Every collaborator may be absent: the silent audio, the offline
  // leaderboard, the default data folder, no window; without a sharer the
  // result card is saved in the pictures folder.
  App(std::unique_ptr<audio::AudioInterface> audio = nullptr, leaderboard::LeaderboardInterface* leaderboard = nullptr,
      std::optional<std::filesystem::path> data_dir = std::nullopt, std::string viewport_mode = "auto",
      Window* window = nullptr, Sharer sharer = nullptr, std::optional<DebugStart> debug_start = std::nullopt);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The collaborators, for the frame loop, the tools and the tests.
  audio::AudioInterface& audio() const { return *audio_; }
  render::Renderer& renderer() const { return *renderer_; }
  screens::Screens& screens() const { return *screens_; }
  InputState& input() { return input_; }
  const InputState& input() const { return input_; }
  Viewport& viewport() { return viewport_; }
  const Viewport& viewport() const { return viewport_; }
  Window* window() const { return window_; }
  Pads& pads() { return pads_; }
  // The surface the last frame was drawn on: the logical picture, or the
  // window's own surface where frames are drawn straight into it.
  SDL_Surface* logical() const { return drawn_; }
  const Sharer& sharer() const { return sharer_; }
  // The share operation and the debug start: tools and tests put their own.
  void set_sharer(Sharer sharer) { sharer_ = std::move(sharer); }
  void set_debug_start(std::optional<DebugStart> start) { debug_start_ = std::move(start); }

  // The loop's flags and the pointer.
  bool running() const { return running_; }
  // Something changed since the last frame was drawn.
  bool dirty() const { return dirty_; }
  // The mouse point in logical pixels (absent outside the picture) and the
  // widget pressed there.
  std::optional<PointF> mouse_logical() const { return mouse_logical_; }
  const std::optional<std::string>& pressed_id() const { return pressed_id_; }
  // The frame clock: the last pass's time in milliseconds and the time not
  // yet run as ticks.
  double last_ts() const { return last_ts_; }
  double acc() const { return acc_; }
  // The last device used was a pad: the screens name its buttons.
  bool pad_last() const { return pad_last_; }
  // Shows the frame in the window, when there is one: only where `changed`
  // says, or, for the frame render() has just drawn, where it changed.
  void present(SDL_Surface* frame, std::optional<std::span<const SDL_Rect>> changed = std::nullopt);

  // A story page: its lines.
  using Page = std::vector<std::string>;

  // The state and what it shows; the rest of what the panels read is in
  // panel_view().
  State state() const { return state_; }
  // The game in play or over, if any; tools and tests may reach into it.
  core::Game* game() const { return game_.get(); }
  // The attract game behind the title menu, if one was made.
  core::Game* demo() const { return demo_.get(); }
  const storage::Settings& settings() const { return settings_; }
  // Counts every tick; the panels and the share lines time themselves by it.
  long long anim_tick() const { return anim_tick_; }
  const Progress& progress() const { return progress_; }
  // The last share of the game-over screen, if any.
  const std::optional<ShareState>& share() const { return share_; }
  // The game, the story and the upgrade choice drive themselves.
  bool autopilot() const { return autopilot_; }
  void set_autopilot(bool on) { autopilot_ = on; }
  // The initials last saved.
  const std::string& stored_initials() const { return stored_initials_; }
  // A story is open with a continuation still to run.
  bool story_waiting() const { return story_cb_ != nullptr; }
  // The ships open when the current run began.
  const std::vector<std::string>& unlocked_at_start() const { return unlocked_at_start_; }
  // The story's pages and the one shown.
  const std::vector<Page>& story_pages() const { return story_pages_; }
  int story_idx() const { return story_idx_; }
  // Ticks the story has shown; its first STORY_SKIP_GUARD skip nothing.
  int story_age() const { return story_age_; }
  // Ticks the game has spent in its own upgrade state before the screen opens.
  int up_delay() const { return up_delay_; }
  // Ticks the upgrade screen has shown; its first UPGRADE_GUARD take no card.
  int up_ticks() const { return up_ticks_; }
  // The ending was shown in this run.
  bool ending_shown() const { return ending_shown_; }
  // Ticks the attract game has run, and spent over.
  int demo_ticks() const { return demo_ticks_; }
  int demo_over_ticks() const { return demo_over_ticks_; }
  // Progress in memory only, as if reached; nothing is saved.
  void set_progress(Progress p) { progress_ = p; }

  // Queries the panels use.
  bool audio_muted() const { return audio_ && audio_->muted; }
  bool fullscreen() const;
  long long high_score() const;
  std::vector<BoardRow> board_rows() const;
  std::string board_note() const;
  std::vector<std::string> unlocked_ships() const;
  std::string selected_ship() const;
  // The share line under the game-over buttons and whether it reports a
  // failure; while the run's record is not saved, the newer of the two lines.
  std::pair<std::string, bool> share_message() const;
  // The saved record stayed on this machine: never handed to the board, or
  // refused by it.
  bool record_local() const;
  // Everything the panels read, with the queries answered now.
  screens::PanelView panel_view() const;
  // The widget of the current panel under a logical point, if any.
  std::optional<screens::Widget> hit_widget(std::optional<PointF> point);

  // The loop (app.cpp).
  void run();
  int advance(double ts);
  void reset_clock();
  // Draws the frame for the current state onto the logical surface: where it
  // differs from the last one, which the surface still shows.
  SDL_Surface* render();
  // The rectangles of the logical surface the last render() changed.
  std::vector<SDL_Rect> changed_rects() const { return frames_.changed_rects(); }
  // With the check on, every frame is also drawn whole on a surface of its
  // own and compared; a frame that differs is counted (and said once on
  // standard error). VEXTARIS_CHECK_FRAMES=1 turns it on at start.
  void set_frame_check(bool on) { frame_check_ = on; }
  long long frames_differing() const { return frames_differing_; }
  // Every step of the frame for the current state, onto s.
  void draw_frame(SDL_Surface* s);
  void check_frame();
  void toggle_fullscreen();
  void fit_viewport();
  void close();

  // The tick and the states (app.cpp).
  void update_game();
  void set_state(State next);
  // The state without its entry actions, for drawing every screen as it
  // finds the App (the self-check).
  void show_only(State s) { state_ = s; }
  void sync_music();
  void reset_game();
  void begin_run();
  void start_game();
  void go_menu();
  void pause_if_playing();
  void trigger_emp();
  // Runs the action the current panel bound to the widget of that id; an id
  // the panel does not show does nothing.
  void activate(std::string_view id);
  // What a widget does, bound when the panel registered it.
  void run_action(screens::Action action, int arg);
  // Back from the pause into play, the clock restarted.
  void resume();
  // The screen of the current state.
  const Screen& screen() const;
  void set_menu_idx(int i);
  void set_difficulty(int i);
  void choose_ship(std::string_view id);
  void move_ship_sel(int step);
  void toggle_mute();
  void apply_settings();
  void save_settings();
  // One step up or down of a sound level (row 0 music, 1 effects), saved and heard.
  void step_level(int row, int step);
  void bump_progress(const core::Game* g);
  nlohmann::json game_options() const;
  void on_game_event(const core::GameEvent& event);

  // Keys, mouse and focus (app_input.cpp).
  void handle_event(const SDL_Event& e);
  void on_focus_lost();
  void on_focus_gained();
  void on_key_down(const SDL_KeyboardEvent& e);
  // A key by name through the current state's table; `hold` records it as
  // held (pads keep their own holds).
  void press_key(std::string_view name, Uint16 mod = KMOD_NONE, bool repeat = false, bool hold = true);
  void on_initials_key(std::string_view name);
  void on_mouse_motion(const SDL_MouseMotionEvent& e);
  void on_mouse_down(const SDL_MouseButtonEvent& e);
  void on_mouse_up(const SDL_MouseButtonEvent& e);
  // A window point in logical pixels; absent outside the picture unless clamped.
  std::optional<PointF> _logical(PointF window_point, bool clamp = false);

  // Story and upgrade screens (app_story.cpp).
  void show_story(std::string title, std::vector<Page> pages, std::function<void()> cb);
  bool story_done() const;
  void story_advance(bool everything = false);
  void enter_upgrade_ui();
  void pick_upgrade(int i);
  void set_up_idx(int i);
  void up_finish_typing();

  // The viewer of recordings and the scores screen's way to it (app_viewer.cpp).
  // Plays `r` from its seed, one recorded step per tick, as the run was played.
  void watch_replay(core::Replay r);
  // The recording of a score row, or the reason it cannot be watched, shown
  // on the scores screen.
  void watch_row(int row);
  // Back from the viewer to the scores; the watched game is dropped.
  void leave_replay();
  void toggle_replay_pause();
  // One speed up or down (-1, +1), or 0 to go round them all.
  void step_replay_speed(int step);
  // The highlight of the score rows that have a recording, moved by a step.
  void move_scores_focus(int step);
  const ReplayPlayback& replay_playback() const { return replay_; }
  const std::optional<int>& scores_focus() const { return scores_focus_; }
  const std::string& scores_error() const { return scores_error_; }

  // Game over, records and sharing (app_over.cpp).
  void render_game_over();
  void enter_game_over();
  void save_current_record();
  // Notices this run's record landing in the table (on a later frame, when it
  // was held up); `pressed` when the player has just asked for it.
  void follow_record(bool pressed);
  void save_widget();
  std::vector<std::string> over_actions() const;
  // Still within the game-over screen's first OVER_GUARD ticks.
  bool over_guarded() const { return state_ == State::GAME_OVER && over_ticks < OVER_GUARD; }
  void move_over_focus(int step);
  void share_card();

  // Game controllers (app_pad.cpp).
  void on_pad_added(int device_index);
  void on_pad_removed(SDL_JoystickID id);
  void on_pad_button(const SDL_ControllerButtonEvent& e);
  void on_pad_axis(const SDL_ControllerAxisEvent& e);
  // The stick's menu auto-repeat, once a tick.
  void pad_tick();
  PadMode pad_mode() const;
  void pad_press(int pad, PadButton b, bool hold);
  void pad_rumble(const core::GameEvent& event);

  // The attract game (app_attract.cpp).
  void new_demo(bool reduce);
  void run_attract(bool reduce);

  // The run's recording (app_replay.cpp). Every step of the run's game goes
  // through step_game, so the recording holds exactly what was played.
  void step_game(const core::Input& in);
  // This run's recording so far; claimed is set once the run has ended.
  const core::Replay& recording() const { return recording_; }
  bool recording_done() const { return recording_done_; }
  // The run has ended (game over, or left from the pause): the claimed
  // summary taken and the recording kept as the last run's. Once a run.
  void finish_recording();

 private:
  // The screens act on the App's state as its own parts.
  friend class Screen;
  friend class TitleScreen;
  friend class ReadScreen;
  friend class SettingsScreen;
  friend class ShipsScreen;
  friend class StoryScreen;
  friend class PlayScreen;
  friend class UpgradeScreen;
  friend class PauseScreen;
  friend class OverScreen;
  friend class ScoresScreen;
  friend class ReplayScreen;

  // The state and its queried parts (see the queries above).
  storage::Settings settings_;
  Progress progress_;
  State state_ = State::START;
  long long anim_tick_ = 0;
  std::unique_ptr<core::Game> game_;
  std::optional<ShareState> share_;
  // What the panels read through panel_view(), and the flows' own counters.
  // Saved choices.
  int diff_idx = 1;              // into DIFFICULTIES
  int menu_idx = 0;              // the highlighted title button, 0 to 3
  int over_ticks = 0;            // ticks since the game-over screen opened
  int settings_idx = 0;          // the settings' level row the keys step: 0 music, 1 effects
  int ship_sel = 0;              // the highlighted ship card, into SHIP_IDS
  bool kbd = false;              // the keyboard drives the menus: the panels show its highlight
  std::string stored_initials_;  // the initials last saved
  bool intro_seen_ = false;      // the prologue was shown
  std::string ship_id;
  std::vector<std::string> unlocked_at_start_;
  // This run's record once the player saved it: its place in the save queue,
  // whether it was handed to the global board, and when it was last tried.
  std::optional<storage::PendingSaves::Ticket> record_ticket;
  bool record_sent = false;
  long long record_t0 = 0;
  bool debug_run = false;     // made with the debug start: never posted to the global board
  bool score_saved_ = false;  // this run's record is in the local table
  // The initials field: what is typed, whether it has the keyboard and
  // whether its text is selected (the next letter replaces it).
  std::string initials_;
  bool initials_focus_ = false;
  bool initials_sel_ = false;
  std::optional<std::string> over_focus_;  // the game-over button the keys highlight
  std::vector<std::string> last_fresh;
  std::string over_line;
  std::string over_hint;
  // Story and upgrade screens (typed counts in characters, ages in ticks).
  std::string story_title;
  std::function<void()> story_cb_;  // what follows the story
  std::vector<Page> story_pages_;
  int story_idx_ = 0;
  int story_age_ = 0;  // ticks the story has shown
  Page story_lines;
  double story_chars = 0;
  std::string story_hint{STORY_HINT};
  std::string up_title;
  std::vector<std::string> up_lines_;
  double up_chars = 0;
  int up_ticks_ = 0;  // ticks the upgrade screen has shown
  int up_idx = 0;
  bool ending_shown_ = false;
  int up_delay_ = 0;
  int demo_over_ticks_ = 0;
  int initials_cursor = 0;  // the letter a pad edits in the initials field
  // Self-driving and the attract game.
  bool autopilot_ = false;
  int demo_ticks_ = 0;  // ticks the attract game has run
  std::unique_ptr<core::Game> demo_;
  // The run's recording, and whether it is finished.
  core::Replay recording_;
  bool recording_done_ = false;
  // The key fired an EMP since the last step; the next step records it.
  bool emp_fired_ = false;
  void start_recording();
  // The viewer's recording, and the scores screen's highlight and refusal.
  ReplayPlayback replay_;
  std::optional<int> scores_focus_;
  std::string scores_error_;

  // The widget actions on sound and settings (true when it was one of them),
  // and those that move between or act on the screens.
  bool sound_action(screens::Action action, int arg);
  void screen_action(screens::Action action, int arg);
  // A changed setting saved, applied and acknowledged; `music` when it may
  // change what plays.
  void settings_changed(bool music);
  // Loop and pointer.
  bool running_ = true;
  bool dirty_ = true;
  std::optional<PointF> mouse_logical_;
  std::optional<std::string> pressed_id_;
  double last_ts_ = 0;
  double acc_ = 0;

  // Game controllers.
  Pads pads_;
  bool pad_last_ = false;  // the last device used was a pad: the screens name its buttons

  const storage::Dir& dir() const { return dir_; }
  storage::Dir dir_;                                                    // data_dir or empty for the default folder
  bool fullscreen_flag_ = false;                                        // stands in when there is no window
  bool closed_ = false;                                                 // the last saves were tried
  std::unique_ptr<leaderboard::LeaderboardInterface> own_leaderboard_;  // when none was given
};

}  // namespace vextaris::app
