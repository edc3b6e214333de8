/*
 * Wires saves, sound, leaderboard, renderer and screens together and moves the game through one
 * current state. The clock calls update_game as its step, which polls the saves and the pad and
 * then ticks the screen of that state; render draws the same screen's backdrop and panel, and
 * present sends the picture to the window. Menu choices arrive as widget ids in activate, which
 * looks up the action bound to the id and runs it. set_state does the clean-up that goes with a
 * change of state, and dirty_ marks that a new picture is due.
 */
#include "app/state/app.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/state/screen.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/pixels.hpp"
#include "app/window/window.hpp"
#include "audio/null_audio.hpp"
#include "core/autopilot.hpp"
#include "core/run_summary.hpp"
#include "core/sound_levels.hpp"
#include "core/story_data.hpp"
#include "core/upgrades.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "platform/os.hpp"
#include "storage/folder_lock.hpp"

namespace vextaris::app {

namespace {

// Indexed by the enum's value, so the names must stand in the order State declares. Too many names
// would not compile, but too few would, leaving empty names at the end.
constexpr std::array<std::string_view, STATES.size()> STATE_NAMES{"START",  "CONTROLES", "SCORES",  "SETTINGS",
                                                                  "SHIPS",  "STORY",     "PLAYING", "UPGRADE",
                                                                  "PAUSED", "GAME_OVER", "REPLAY"};

// The seeded stream, when a seed was set; shared by every game made from it.
std::shared_ptr<core::Rng>& seeded_stream() {
  // Built at the first call, so it is there however early a seed is set. It holds null until then.
  static std::shared_ptr<core::Rng> stream;
  return stream;
}

}  // namespace

// The sector never falls within a run, so the current one is the highest.
Progress progress_of(const core::Game& g) {
  // Clamped while still a long long, so a huge count cannot wrap when it becomes an int: -1 gives
  // 0, and anything above MAX_PROGRESS gives MAX_PROGRESS.
  auto kept = [](long long n) { return static_cast<int>(std::clamp<long long>(n, 0, storage::MAX_PROGRESS)); };
  return {kept(g.sector), kept(g.max_boss_sector)};
}

core::Reach progress_stats(const Progress& p) {
  return {static_cast<double>(p.max_sector), static_cast<double>(p.max_boss_sector)};
}

std::string_view state_name(State s) { return STATE_NAMES[static_cast<std::size_t>(s)]; }

core::Rng random_source() {
  // The lambda keeps its own share of the stream. Two games made after one seeding draw from a
  // single sequence, and a later reseed does not pull the stream from under a running game.
  if (auto stream = seeded_stream()) return [stream] { return (*stream)(); };
  return core::default_rng();
}

void seed_random_source(std::optional<long long> seed) {
  // Without a seed the stream is dropped and later sources are the default ones; sources already
  // handed out go on with the old stream.
  seeded_stream() = seed ? std::make_shared<core::Rng>(core::create_rng(*seed)) : nullptr;
}

// `board` and `window_in` are borrowed and must outlive the App. SDL does not own the pixels of a
// surface made from existing memory, so logical_pixels_ has to live as long as logical_.
App::App(std::unique_ptr<audio::AudioInterface> audio_in, leaderboard::LeaderboardInterface* board,
         std::optional<std::filesystem::path> data_dir_in, std::string viewport_mode, Window* window_in,
         Sharer sharer_in, std::optional<DebugStart> debug_start_in)
    : data_dir_(std::move(data_dir_in)),
      saves_(data_dir_ ? *data_dir_ : storage::Dir{}),
      audio_(audio_in ? std::move(audio_in) : std::make_unique<audio::NullAudio>()),
      leaderboard_(board),
      sharer_(std::move(sharer_in)),
      window_(window_in),
      debug_start_(std::move(debug_start_in)),
      logical_pixels_(std::calloc(static_cast<std::size_t>(LOGICAL_W) * LOGICAL_H, 4), std::free),
      logical_(logical_pixels_ ? SDL_CreateRGBSurfaceWithFormatFrom(logical_pixels_.get(), LOGICAL_W, LOGICAL_H, 32,
                                                                    LOGICAL_W * 4, SDL_PIXELFORMAT_RGB888)
                               : nullptr),
      viewport_({LOGICAL_W, LOGICAL_H}, std::move(viewport_mode)),
      dir_(data_dir_ ? *data_dir_ : storage::Dir{}) {
  // Catches both failures: no memory for the pixels, which leaves the surface null, and a surface
  // SDL would not make.
  if (!logical_) throw std::runtime_error(std::string("could not create the picture: ") + SDL_GetError());
  drawn_ = logical_.get();
  frame_check_ = platform::process_env("VEXTARIS_CHECK_FRAMES") == "1";
  // The mute flag is saved like every other choice: a refused save is kept.
  audio_->on_mute_change = [this](bool flag) { saves_.save_muted(flag); };
  // With no board given, an offline one of its own takes the place, so the rest of the class can
  // use leaderboard_ without asking.
  if (!leaderboard_) {
    own_leaderboard_ = std::make_unique<leaderboard::NullLeaderboard>();
    leaderboard_ = own_leaderboard_.get();
  }
  // The renderer comes first: the screens and the default sharer are built from its sprites and
  // fonts.
  renderer_ = std::make_unique<render::Renderer>(logical_.get());
  screens_ = std::make_unique<screens::Screens>(renderer_->sprites(), renderer_->fonts());
  if (!sharer_) sharer_ = sharecard::make_sharer(*renderer_->sprites(), *renderer_->fonts(), window_ != nullptr);
  renderer_->set_view({.W = LOGICAL_W,
                       .H = LOGICAL_H,
                       .px_scale = 1,
                       .css_scale = 1,
                       .pillar = static_cast<double>(core::PILLAR),
                       .field_top = core::FIELD_TOP});

  // apply_settings writes to both renderer_ and audio_, so it can run only once they exist.
  settings_ = storage::load_settings(dir());
  apply_settings();

  const storage::Player player = storage::load_player(dir());
  diff_idx = static_cast<int>(core::difficulty_from(player.difficulty));
  stored_initials_ = player.initials;
  progress_ = {player.max_sector, player.max_boss_sector};
  // Taken as saved, even when that ship is not unlocked; selected_ship sorts that out at each use.
  ship_id = player.ship;
  intro_seen_ = player.intro_seen;
  // Computed from progress_, so it must follow the lines that load it.
  unlocked_at_start_ = unlocked_ships();
  initials_ = stored_initials_;

  // After apply_settings, so the music starts or stays off according to the saved switch and
  // level.
  sync_music();
  leaderboard_->refresh();
}

App::~App() = default;

// ---- The loop ---------------------------------------------------------------

void App::run() { run_frame_loop(*this); }

int App::advance(double ts) {
  return advance_clock(last_ts_, acc_, ts, [this] { update_game(); });
}

// Each call uses up the fresh mark, with or without a window, so the next render starts a new list
// of changes. Rectangles passed by the caller win over the remembered ones, and a frame other than
// the last drawn gets none of them.
void App::present(SDL_Surface* frame, std::optional<std::span<const SDL_Rect>> changed) {
  // The frame render() just drew says itself where it changed.
  const bool fresh = std::exchange(shown_fresh_, false) && frame == drawn_;
  if (!changed && fresh) changed = shown_changed_;
  if (!window_) return;
  // A frame drawn straight into the window is only sent, never scaled onto itself.
  if (frame == drawn_ && frame != logical_.get())
    window_->present_drawn(changed);
  else
    window_->present(frame, viewport_, changed);
}

void App::reset_clock() {
  // Forgets the last timestamp and the part of a step left over, so neither is carried into a new
  // run, a resumed one or a switched window.
  last_ts_ = 0;
  acc_ = 0;
}

// Without a window the flag stands in, so the toggle still has an effect the panels can show.
bool App::fullscreen() const { return window_ ? window_->fullscreen() : fullscreen_flag_; }

void App::toggle_fullscreen() {
  if (window_)
    window_->toggle_fullscreen();
  else
    fullscreen_flag_ = !fullscreen_flag_;
  frames_.forget();  // the window's surface is made anew
  fit_viewport();
  reset_clock();
  dirty_ = true;
}

void App::fit_viewport() {
  if (!window_) return;
  const auto [w, h] = window_->size();
  viewport_.fit(w, h);
}

void App::close() {
  // What is still queued gets one last try, waiting for the folder as long
  // as a save ever did.
  if (!closed_) saves_.finish(storage::FOLDER_LOCK_WAIT);
  // Set only after finish has returned: a second call then skips the wait, while a finish that
  // threw would be tried again.
  closed_ = true;
  // run_game also closes on the way out of an exception; an error from the audio here would take
  // the place of the one it is about to rethrow.
  try {
    audio_->close();
  } catch (...) {
  }
}

void App::draw_frame(SDL_Surface* s) {
  const Screen& shown = screen();
  const Backdrop back = shown.backdrop();
  // Null for a backdrop without a scene and also when the wanted game does not exist; both end in
  // the plain sky.
  const core::Game* scene = back.scene == Backdrop::Scene::game   ? game_.get()
                            : back.scene == Backdrop::Scene::demo ? demo_.get()
                                                                  : nullptr;
  renderer_->set_pad_hints(pad_last_);
  if (scene)
    renderer_->render(scene, {.hud = back.scene == Backdrop::Scene::game, .shake = back.shake, .banner = back.banner},
                      s);
  else
    renderer_->render_sky(s);
  // The veil goes over the scene and under the panel, so it dims the one and leaves the other
  // clear.
  if (back.veil) lay_veil(s);
  if (const screens::Panel panel = shown.panel()) {
    // One view serves both the hit test and the drawing, so the highlighted widget is the one
    // under the pointer in this very frame. Building it reads the score table, another reason to
    // do it once.
    const screens::PanelView view = panel_view();
    std::optional<std::string> hover;
    if (mouse_logical_)
      if (auto w = screens_->hit(panel, view, std::make_pair(mouse_logical_->x, mouse_logical_->y))) hover = w->id;
    screens_->draw(panel, s, view, hover, pressed_id_);
  }
}

SDL_Surface* App::render() {
  // Straight into the window where it is the picture's size, else onto the
  // picture, scaled into the window when it is presented.
  SDL_Surface* direct = window_ ? window_->drawing_surface(logical_->format->format) : nullptr;
  SDL_Surface* s = direct ? direct : logical_.get();
  drawn_ = s;
  frames_.begin(s);
  try {
    draw_frame(s);
  } catch (...) {
    // A frame that was begun must be ended even when drawing throws. Forgetting it then makes the
    // next frame be drawn whole instead of building on a half-made one.
    frames_.end();
    frames_.forget();
    throw;
  }
  frames_.end();
  frames_.replay();
  // The window's surface may go with the next resize: the renderer keeps the picture.
  renderer_->set_surface(logical_.get());
  // Frames drawn and not yet presented all count: the window still shows
  // the one before them.
  const std::vector<SDL_Rect>& now = frames_.changed_rects();
  // For example, a frame with 2 changed rectangles followed by one with 3, with no present between
  // them, leaves 5 in the list. After a present the flag is off and the list starts empty.
  if (!shown_fresh_) shown_changed_.clear();
  shown_changed_.insert(shown_changed_.end(), now.begin(), now.end());
  shown_fresh_ = true;
  // Runs once the list is complete, because a failed check replaces it with one rectangle for the
  // whole frame.
  if (frame_check_) check_frame();
  // Cleared at the end, so a frame that threw is still due.
  dirty_ = false;
  return s;
}

// Draws the same frame a second time, outside begin and end and thus whole, and compares it with
// the one drawn in parts. It doubles the drawing work, so it runs only when the environment asks
// for it.
void App::check_frame() {
  SDL_Surface* s = drawn_;
  // Made once, with the frame's own size and pixel format, so that rows can be compared as raw
  // bytes. If it cannot be made, the check is skipped without a word.
  if (!check_) check_.reset(SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, s->format->format));
  if (!check_) return;
  draw_frame(check_.get());
  // Drawing the check left the renderer aimed at check_; it goes back to the lasting picture.
  renderer_->set_surface(logical_.get());
  // Each surface steps by its own pitch, as rows may be padded differently; only the w * 4 bytes
  // of real pixels count.
  for (int y = 0; y < s->h; ++y)
    if (std::memcmp(static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    static_cast<const Uint8*>(check_->pixels) + static_cast<std::ptrdiff_t>(y) * check_->pitch,
                    static_cast<std::size_t>(s->w) * 4) != 0) {
      // Every differing frame is counted, but only the first is reported, so a lasting difference
      // does not flood the error stream.
      if (frames_differing_++ == 0)
        std::fprintf(stderr, "vextaris: frame drawn in parts differs from the whole frame (state %d, row %d)\n",
                     static_cast<int>(state_), y);
      // The whole frame is the one shown, sent whole, and the next is drawn whole.
      SDL_BlitSurface(check_.get(), nullptr, s, nullptr);
      frames_.forget();
      shown_changed_.assign(1, SDL_Rect{0, 0, s->w, s->h});
      break;
    }
}

// ---- States and the tick ----------------------------------------------------

void App::set_state(State next) {
  // Changed first, because sync_music at the end looks up the screen through it.
  state_ = next;
  if (next != State::PLAYING) input_.release_control();
  if (next == State::SHIPS) {
    // Puts the cursor on the ship in use: the third id gives 2, and an id missing from the list
    // gives 0.
    const std::string sel = selected_ship();
    const auto it = std::find(core::SHIP_IDS.begin(), core::SHIP_IDS.end(), sel);
    ship_sel = it == core::SHIP_IDS.end() ? 0 : static_cast<int>(it - core::SHIP_IDS.begin());
  }
  if (next == State::GAME_OVER) {
    // Zeroed before enter_game_over, so the count starts with this visit; update_game raises it
    // only while the state lasts.
    over_ticks = 0;
    enter_game_over();
  } else {
    initials_focus_ = false;
  }
  // Both name widgets of the panel being left and would otherwise point into the next one.
  pressed_id_.reset();
  over_focus_.reset();
  // The shared card belongs to the finished run and lasts only while its game-over screen does.
  if (next != State::GAME_OVER) share_.reset();
  dirty_ = true;
  sync_music();
}

void App::sync_music() { audio_->sync_music(screen().music(), game_.get()); }

const Screen& App::screen() const { return screen_of(state_); }

// One step of the clock, in every state, menus and pause included. The screen is looked up last,
// so if an earlier step changed the state, the new screen gets the tick.
void App::update_game() {
  ++anim_tick_;
  if (state_ == State::GAME_OVER) ++over_ticks;
  saves_.poll();
  follow_record(false);
  pad_tick();
  renderer_->set_policy(settings_.reduce_fx);
  screen().tick(*this);
}

// ---- Runs -------------------------------------------------------------------

nlohmann::json App::game_options() const { return core::desktop_options(); }

// Clears what the last run left behind, then starts the new recording on that clean ground.
// Screens are not touched here; begin_run changes the state afterwards.
void App::reset_game() {
  score_saved_ = false;
  // A refused record of the last run stays queued; this run starts afresh.
  record_ticket.reset();
  record_sent = false;
  // Fixed for the whole run at its start, from whether a debug start was given.
  debug_run = debug_start_.has_value();
  input_.release_control();
  demo_.reset();
  renderer_->reset();
  // Taken again for each run, so ships unlocked during it can be told from those held before.
  unlocked_at_start_ = unlocked_ships();
  last_fresh.clear();
  over_line.clear();
  over_hint.clear();
  ending_shown_ = false;
  up_delay_ = 0;
  start_recording();
}

void App::begin_run() {
  reset_game();
  set_state(State::PLAYING);
  // Last, so the time spent preparing the run is not played as steps.
  reset_clock();
}

void App::start_game() {
  // The sound is opened before the click, or the first click could go unheard.
  audio_->init();
  audio_->select();
  if (!intro_seen_) {
    // Marked and saved before the story is shown: leaving during the intro still counts as having
    // seen it.
    intro_seen_ = true;
    saves_.save_player({.intro_seen = true});
    std::vector<Page> pages{Page(core::INTRO.begin(), core::INTRO.end())};
    // The run starts from the callback when the story is over, hence the return without begin_run
    // here.
    show_story("VEXTARIS KORVANE", std::move(pages), [this] { begin_run(); });
    return;
  }
  begin_run();
}

void App::go_menu() {
  audio_->select();
  // A run left from the pause ends here.
  if (state_ == State::PAUSED) finish_recording();
  // Keeps the sectors reached even though the run was not played to its end.
  if (game_) bump_progress(game_.get());
  set_state(State::START);
}

void App::pause_if_playing() {
  if (state_ == State::PLAYING) set_state(State::PAUSED);
}

void App::trigger_emp() {
  // One EMP between two steps: a recording holds no more.
  if (state_ == State::PLAYING && game_ && !emp_fired_) emp_fired_ = game_->emp();
}

void App::on_game_event(const core::GameEvent& event) {
  audio_->on_event(event);
  renderer_->on_event(event);
  pad_rumble(event);
}

// ---- Progress and ships -----------------------------------------------------

std::vector<std::string> App::unlocked_ships() const { return core::ships_unlocked(progress_stats(progress_)); }

// A saved id that is unknown or not yet unlocked gives the default ship. ship_id itself is left
// alone, so the choice takes effect once the ship is unlocked.
std::string App::selected_ship() const {
  const auto ships = unlocked_ships();
  return std::find(ships.begin(), ships.end(), ship_id) != ships.end() ? ship_id : std::string(storage::DEFAULT_SHIP);
}

void App::bump_progress(const core::Game* g) {
  if (!g) return;
  const Progress reached = progress_of(*g);
  const int ms = reached.max_sector, mb = reached.max_boss_sector;
  // Saves only when one of the two grew, and each keeps its own maximum. With 5 and 2 stored, a
  // run reaching 4 and 3 is stored as 5 and 3.
  if (ms <= progress_.max_sector && mb <= progress_.max_boss_sector) return;
  progress_.max_sector = std::max(progress_.max_sector, ms);
  progress_.max_boss_sector = std::max(progress_.max_boss_sector, mb);
  saves_.save_player({.max_sector = progress_.max_sector, .max_boss_sector = progress_.max_boss_sector});
}

void App::choose_ship(std::string_view id) {
  const auto ships = unlocked_ships();
  // A locked or unknown ship is answered with the hit sound, and the player stays on the panel
  // with nothing saved.
  if (std::find(ships.begin(), ships.end(), id) == ships.end()) {
    audio_->hit();
    return;
  }
  ship_id = std::string(id);
  saves_.save_player({.ship = ship_id});
  audio_->powerup();
  set_state(State::START);
}

void App::move_ship_sel(int step) {
  const int n = static_cast<int>(core::SHIP_IDS.size());
  // Wraps both ways. In C++ the remainder of a negative number is negative, so n is added: with n
  // = 4, one step back from 0 gives -1, then 3.
  ship_sel = ((ship_sel + step) % n + n) % n;
}

// ---- Menu choices -----------------------------------------------------------

void App::set_menu_idx(int i) { menu_idx = ((i % 4) + 4) % 4; }

void App::set_difficulty(int i) {
  // Kept within 0 to 2, so it can index DIFFICULTIES: 3 becomes 0 and -1 becomes 2. The name is
  // what gets saved, and the constructor turns it back into an index.
  diff_idx = ((i % 3) + 3) % 3;
  saves_.save_player({.difficulty = std::string(core::DIFFICULTIES[static_cast<std::size_t>(diff_idx)])});
}

void App::apply_settings() {
  renderer_->set_policy(settings_.reduce_fx);
  audio_->music_enabled = settings_.music;
  audio_->set_levels(settings_.music_level, settings_.effects_level);
}

void App::step_level(int row, int step) {
  // Row 0 is the music, any other row the effects. The reference lets the clamp below write
  // straight into the settings; at either end a further step changes nothing but is still saved
  // and heard.
  int& level = row == 0 ? settings_.music_level : settings_.effects_level;
  level = std::clamp(level + step, core::SOUND_LEVEL_MIN, core::SOUND_LEVEL_MAX);
  save_settings();
  apply_settings();
  // Heard at the new level: the music plays on under the panel, the click
  // is an effect.
  audio_->select();
}

void App::save_settings() { saves_.save_settings(settings_); }

// Saving is not done here but by the on_mute_change handler the constructor installs.
void App::toggle_mute() {
  audio_->toggle_mute();
  sync_music();
}

// ---- Score table ------------------------------------------------------------

namespace {

// The score table's two sources as they stand now: the global rows and the
// local top 10. One read serves every query a frame asks.
struct ScoreSources {
  leaderboard::Snapshot global;
  std::vector<storage::ScoreEntry> local;
  // The rows come as JSON, so anything but a filled array, null included, counts as no global
  // table.
  bool has_global() const { return global.entries.is_array() && !global.entries.empty(); }
};

// A score of any source, ready for the integer the title shows.
double score_of(const nlohmann::json& row) { return core::clamp_score(core::or0(core::get_or(row, "score", 0))); }

// Relies on both sources listing their best score first. The higher one wins, fractions are
// dropped (1200.7 gives 1200), and with no scores at all it is 0.
long long high_score_of(const ScoreSources& s) {
  double best = 0;
  if (s.has_global()) best = std::floor(score_of(s.global.entries[0]));
  if (!s.local.empty()) best = std::max(best, std::floor(core::clamp_score(s.local.front().score)));
  return static_cast<long long>(best);
}

std::vector<BoardRow> board_rows_of(const ScoreSources& s) {
  std::vector<BoardRow> rows;
  // The sources are never mixed: one global row is enough to hide all local ones. Either way the
  // table stops at 8 rows.
  if (s.has_global()) {
    for (const auto& e : s.global.entries) {
      if (rows.size() >= 8) break;
      // A missing field or one of the wrong type becomes empty text or false, so a malformed row
      // cannot throw while a frame is being drawn.
      const nlohmann::json name = core::get_or(e, "name", "");
      const nlohmann::json diff = core::get_or(e, "difficulty", "");
      const nlohmann::json verified = core::get_or(e, "verified", false);
      rows.push_back({name.is_string() ? name.get<std::string>() : std::string(), score_of(e),
                      diff.is_string() ? diff.get<std::string>() : std::string(), std::string(),
                      verified.is_boolean() && verified.get<bool>()});
    }
    return rows;
  }
  for (const storage::ScoreEntry& e : s.local) {
    if (rows.size() >= 8) break;
    // Only local rows carry a replay, and they are never marked as verified.
    rows.push_back({e.name, e.score, e.difficulty, e.replay, false});
  }
  return rows;
}

std::string board_note_of(const ScoreSources& s, const std::vector<BoardRow>& rows) {
  // Said only when local rows are on show because the board could not be reached; an empty table
  // or any other status gets no note.
  if (!s.has_global() && (s.global.status == "offline" || s.global.status == "error") && !rows.empty())
    return "SIN CONEXION - RECORDS LOCALES";
  return "";
}

// Each query reads afresh; nothing is cached between calls.
ScoreSources read_scores(const leaderboard::LeaderboardInterface& board, const storage::Dir& dir) {
  return {board.snapshot(), storage::top_scores(dir)};
}

// A saved record stays on this machine when it was never handed to the
// board, or when the board took it but could not send it on.
bool record_local_of(bool saved, bool sent, const leaderboard::Snapshot& s) {
  // A saved and sent record counts as local with status "offline" or "error" and not with any
  // other. An unsaved one never does.
  return saved && (!sent || s.submit_status == "error" || s.submit_status == "offline");
}

}  // namespace

long long App::high_score() const { return high_score_of(read_scores(*leaderboard_, dir())); }

bool App::record_local() const { return record_local_of(score_saved_, record_sent, leaderboard_->snapshot()); }

std::vector<BoardRow> App::board_rows() const { return board_rows_of(read_scores(*leaderboard_, dir())); }

std::string App::board_note() const {
  // The rows are taken from the same read as the note, so the two cannot contradict each other.
  const ScoreSources s = read_scores(*leaderboard_, dir());
  return board_note_of(s, board_rows_of(s));
}

// Gathers all that a panel needs into one value, so the screens never reach into the App. Drawing,
// hit testing and activate each build one and therefore see the same layout rules.
screens::PanelView App::panel_view() const {
  screens::PanelView v;
  v.state = std::string(state_name(state_));
  v.menu_idx = menu_idx;
  v.diff_idx = diff_idx;
  v.kbd = kbd;
  v.settings.music = settings_.music;
  v.settings.reduce_fx = settings_.reduce_fx;
  v.settings.music_level = settings_.music_level;
  v.settings.effects_level = settings_.effects_level;
  v.settings_idx = settings_idx;
  v.audio_muted = audio_muted();
  v.audio_available = audio_ && audio_->available();
  v.fullscreen = fullscreen();
  v.anim_tick = anim_tick_;
  // Borrowed, not copied: the view must not be kept beyond the life of the current game.
  v.game = game_.get();
  v.score_saved = score_saved_;
  v.initials = initials_;
  v.initials_focus = initials_focus_;
  v.initials_sel = initials_sel_;
  v.over_focus = over_focus_;
  v.story_title = story_title;
  v.story_lines = story_lines;
  v.story_chars = story_chars;
  // A pad is pressed, not typed on.
  v.story_hint = pad_last_ && story_hint == STORY_HINT ? std::string(PAD_STORY_HINT) : story_hint;
  v.up_title = up_title;
  v.up_lines = up_lines_;
  v.up_chars = up_chars;
  v.up_idx = up_idx;
  v.ship_sel = ship_sel;
  v.progress.max_sector = progress_.max_sector;
  v.progress.max_boss_sector = progress_.max_boss_sector;
  v.over_line = over_line;
  v.over_hint = over_hint;
  v.last_fresh = last_fresh;
  // One read of the score table for all three answers.
  const ScoreSources scores = read_scores(*leaderboard_, dir());
  v.leaderboard_status = scores.global.status;
  v.board_rows = board_rows_of(scores);
  v.board_note = board_note_of(scores, v.board_rows);
  v.high_score = high_score_of(scores);
  v.record_local = record_local_of(score_saved_, record_sent, scores.global);
  v.share_message = share_message();
  v.unlocked_ships = unlocked_ships();
  v.selected_ship = selected_ship();
  v.pad = pad_last_;
  v.initials_cursor = initials_cursor;
  v.scores_focus = scores_focus_;
  v.scores_error = scores_error_;
  v.replay_speed = replay_.speed;
  v.replay_paused = replay_.paused;
  v.replay_done = replay_.done;
  // There may be no game behind the panel, and then the score reads 0.
  v.replay_score = game_ ? game_->score : 0;
  return v;
}

std::optional<screens::Widget> App::hit_widget(std::optional<PointF> point) {
  if (!point) return std::nullopt;
  return screens_->hit(screen().panel(), panel_view(), std::make_pair(point->x, point->y));
}

// ---- Widgets ----------------------------------------------------------------

void App::activate(std::string_view id) {
  // The action the current panel bound to that id when it registered it.
  for (const screens::Widget& w : screens_->layout(screen().panel(), panel_view()))
    if (w.id == id) {
      run_action(w.action, w.arg);
      // Stops at the first match: the action may have changed the state, and the rest of this list
      // describes the panel as it was.
      break;
    }
  // Set even when no widget had the id, which costs one redraw at most.
  dirty_ = true;
}

void App::resume() {
  set_state(State::PLAYING);
  reset_clock();
}

void App::run_action(screens::Action action, int arg) {
  // sound_action tries first and returns whether the action was one of its own; only the others go
  // on to screen_action, so none runs twice.
  if (!sound_action(action, arg)) screen_action(action, arg);
}

bool App::sound_action(screens::Action action, int arg) {
  using screens::Action;
  switch (action) {
    case Action::toggle_sfx:
      // The flag flips first, so unmuting is heard at once.
      audio_->toggle_mute();
      audio_->select();
      sync_music();
      return true;
    case Action::toggle_music:
      // Opens the sound first, so music switched on here has something to play through.
      audio_->init();
      settings_.music = !settings_.music;
      settings_changed(true);
      return true;
    case Action::toggle_fx:
      settings_.reduce_fx = !settings_.reduce_fx;
      // False because effects on screen do not touch the music, which need not be synced again.
      settings_changed(false);
      return true;
    case Action::reset_settings:
      settings_ = storage::normalize_settings(nullptr);
      settings_changed(true);
      return true;
    case Action::step_music_level:
    case Action::step_effects_level:
      // The cursor follows to the changed row, so a click and the keyboard agree on it; 0 and 1
      // are the row numbers step_level expects.
      settings_idx = action == Action::step_music_level ? 0 : 1;
      step_level(settings_idx, arg);
      return true;
    default: return false;
  }
}

void App::settings_changed(bool music) {
  save_settings();
  // Before the click and the sync, so both already go by the new levels and switch.
  apply_settings();
  audio_->select();
  if (music) sync_music();
}

void App::screen_action(screens::Action action, int arg) {
  using screens::Action;
  auto open = [this](State next) {
    audio_->select();
    set_state(next);
  };
  switch (action) {
    case Action::start_game: start_game(); break;
    case Action::open_controls: open(State::CONTROLES); break;
    case Action::open_scores:
      audio_->select();
      // Each opening asks for fresh global rows; the error and the focus of the last visit are
      // cleared so they do not reappear.
      leaderboard_->refresh();
      scores_error_.clear();
      scores_focus_.reset();
      set_state(State::SCORES);
      break;
    case Action::open_settings: open(State::SETTINGS); break;
    case Action::open_ships: open(State::SHIPS); break;
    case Action::step_difficulty:
      audio_->select();
      // `arg` is a step here, not an index; set_difficulty wraps the sum at both ends.
      set_difficulty(diff_idx + arg);
      break;
    case Action::toggle_fullscreen: toggle_fullscreen(); break;
    case Action::go_menu: go_menu(); break;
    case Action::resume:
      audio_->select();
      resume();
      break;
    // `arg` is used as an index without a check, so whoever binds this action must pass a position
    // within SHIP_IDS.
    case Action::choose_ship: choose_ship(core::SHIP_IDS[static_cast<std::size_t>(arg)]); break;
    case Action::finish_typing: up_finish_typing(); break;
    case Action::pick_upgrade: pick_upgrade(arg); break;
    case Action::save_record: save_widget(); break;
    case Action::share_card: share_card(); break;
    case Action::watch_replay: watch_row(arg); break;
    case Action::replay_pause: toggle_replay_pause(); break;
    case Action::replay_speed: step_replay_speed(arg); break;
    case Action::replay_exit: leave_replay(); break;
    default: break;
  }
}

}  // namespace vextaris::app
