// Pictures of chosen moments of seeded games, drawn by the game's own
// renderer, and of every menu panel over what the game shows behind it, so
// both can be looked at without playing:
//   snapshot --out DIR [--only NAME]
// writes one PNG per moment, named after it (play_s1_formation.png,
// boss_tlaloc.png, title_windowed.png, ...); beside each panel's PNG a JSON
// file of the same name lists its widgets (id, rect [x, y, w, h], kind) in
// registration order. share_card.png is the result card of a fixed run. The autopilot plays each game the way the game
// runs one: cards hold it, a boss kill's hit-stop swallows ticks.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/pixels.hpp"
#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/numbers.hpp"
#include "core/story_data.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/renderer.hpp"
#include "screens/screens.hpp"
#include "sharecard/card.hpp"

namespace {

using vextaris::core::json;
namespace core = vextaris::core;
namespace render = vextaris::render;
namespace platform = vextaris::platform;
namespace screens = vextaris::screens;
namespace sharecard = vextaris::sharecard;

// One seeded game on screen, stepped as the playing state steps it.
class Session {
 public:
  Session(render::Renderer& r, long long start_wave, const char* difficulty = "NORMAL", const char* ship = "quetzal",
          long long seed = 7)
      : r_(r),
        game_(core::desktop_options({{"difficulty", difficulty}, {"ship", ship}, {"start_wave", start_wave}}),
              core::create_rng(seed), [this](const core::GameEvent& e) { r_.on_event(e); }) {
    r_.reset();
  }

  core::Game& game() { return game_; }

  // One tick of play. With `cards` false a card is closed at once, as the
  // self-check's autopilot does.
  void tick(bool cards = true) {
    if (r_.consume_hit_stop()) return;
    if (!cards) r_.end_card();
    if (r_.card_holding()) {
      r_.update(&game_, {.banner = true});
      return;
    }
    if (game_.state == core::GameState::upgrade) {
      game_.choose_upgrade(core::autopilot_pick_upgrade(game_));
      return;
    }
    if (game_.over) return;
    const core::Input in = core::autopilot_input(game_);
    if (in.emp) game_.emp();
    game_.step(in);
    r_.update(&game_, {.banner = true});
  }
  void run(int n, bool cards = true) {
    for (int i = 0; i < n; ++i) tick(cards);
  }
  // Plays on until the card of the wave has gone and `n` more ticks ran.
  void past_card(int n) {
    tick(false);
    run(n, false);
  }

 private:
  render::Renderer& r_;
  core::Game game_;
};

// The tile set with its sky tiles only; every other tile is see-through.
const render::TileSet& sky_only() {
  static const std::vector<render::TileArt> tiles = [] {
    std::vector<render::TileArt> t;
    for (const render::TileArt& a : render::TILES)
      if (a.name.starts_with("sky")) t.push_back(a);
    return t;
  }();
  static const render::TileSet set{render::TILE, render::ROLES, render::SECTORS, tiles};
  return set;
}

struct Moment {
  std::string name;
  std::function<void(render::Renderer&)> draw;
};

// A panel over its backdrop; the widgets go beside the picture.
struct PanelMoment {
  std::string name;
  std::function<std::vector<screens::Widget>(render::Renderer&, screens::Screens&)> draw;
};

void frame(render::Renderer& r, core::Game& g) { r.render(&g, {.hud = true, .shake = true}); }

std::vector<Moment> moments() {
  std::vector<Moment> list;
  list.push_back({"play_s1_card", [](render::Renderer& r) {
                    Session s(r, 1);
                    s.run(80);  // the sector card half typed
                    frame(r, s.game());
                  }});
  list.push_back({"play_s1_banner", [](render::Renderer& r) {
                    Session s(r, 2);
                    s.run(30);  // a plain wave banner sliding by
                    frame(r, s.game());
                  }});
  for (int sector = 1; sector <= 5; ++sector)
    list.push_back({"play_s" + std::to_string(sector) + "_formation", [sector](render::Renderer& r) {
                      Session s(r, 3 * (sector - 1) + 1, "CASUAL");
                      s.past_card(200);
                      frame(r, s.game());
                    }});
  // Far into the endless loop: a three-digit sector in the HUD.
  list.push_back({"play_s100_formation", [](render::Renderer& r) {
                    Session s(r, 3 * 99 + 1, "CASUAL");
                    s.past_card(200);
                    frame(r, s.game());
                  }});
  const char* bosses[] = {"tlaloc", "mictlantecuhtli", "tezcatlipoca", "huitzilopochtli", "quetzalcoatl"};
  for (int sector = 1; sector <= 5; ++sector) {
    const std::string id = bosses[sector - 1];
    list.push_back({"boss_" + id, [sector](render::Renderer& r) {
                      Session s(r, 3 * sector, "CASUAL");
                      s.past_card(260);
                      frame(r, s.game());
                    }});
    list.push_back({"boss_" + id + "_phase3", [sector](render::Renderer& r) {
                      Session s(r, 3 * sector, "CASUAL");
                      s.past_card(60);
                      // Low enough for the last phase, high enough to outlive the shots.
                      if (auto& b = s.game().boss) b->hp = std::max<long long>(1, b->max_hp * 3 / 10);
                      s.run(90, false);
                      frame(r, s.game());
                    }});
  }
  // Tlaloc's lightning in its last phase: the lane while it warns, then the bolt.
  for (const bool striking : {false, true})
    list.push_back(
        {striking ? "boss_tlaloc_lightning" : "boss_tlaloc_lightning_warning", [striking](render::Renderer& r) {
           Session s(r, 3, "CASUAL");
           s.past_card(60);
           auto bolt = [&s, striking] {
             for (const auto& h : s.game().hazards)
               if (h.style == core::HazardStyle::lightning && (striking ? h.warn <= 0 : h.warn <= 25)) return true;
             return false;
           };
           for (int t = 0; t < 600 && !bolt(); ++t) {
             if (auto& b = s.game().boss) b->hp = std::max<long long>(1, b->max_hp * 3 / 10);
             s.tick(false);
           }
           frame(r, s.game());
         }});
  list.push_back({"boss_card", [](render::Renderer& r) {
                    Session s(r, 6);
                    s.run(110);  // a boss's card, typing its taunt
                    frame(r, s.game());
                  }});
  list.push_back({"emp", [](render::Renderer& r) {
                    Session s(r, 2, "CASUAL");
                    s.past_card(240);
                    s.game().emp();
                    s.run(3, false);
                    frame(r, s.game());
                  }});
  list.push_back({"hit_vignette", [](render::Renderer& r) {
                    Session s(r, 4, "CASUAL");
                    s.past_card(200);
                    // A bullet on the ship the moment it can be hurt.
                    core::Player& p = s.game().player;
                    p.invuln_ticks = 0;
                    p.shield = false;
                    s.game().enemy_bullets.push_back({p.x, p.y, 0, 0, false});
                    s.run(4, false);
                    frame(r, s.game());
                  }});
  // The sky alone, every other tile left out: what scripts/sky_repeat.py measures.
  list.push_back({"backdrop_sky", [](render::Renderer& r) {
                    render::Renderer sky(r.surface(), r.sprites(), r.fonts(), &sky_only(), true);
                    sky.render(nullptr);
                  }});
  list.push_back({"dissolve", [](render::Renderer& r) {
                    // The last boss wave of sector 1, then sector 2 begins.
                    Session before(r, 3);
                    before.tick(false);
                    Session after(r, 4);
                    r.update(&before.game(), {.banner = true});  // the first update cuts straight to jade
                    after.run(10);                               // the dissolve to teal under the sector card
                    frame(r, after.game());
                  }});
  return list;
}

// ---- Menu panels ------------------------------------------------------------

// What the game lays over a game behind a menu: a 75 % dither of the backdrop.
void veil(render::Renderer& r) { vextaris::app::lay_veil(r.surface()); }

// What lies under the plain menus: the first sector's sky and stars, veiled.
void quiet(render::Renderer& r) {
  Session s(r, 1);
  r.update(&s.game());  // the first update cuts straight to the sector
  r.render_sky();
  veil(r);
}

// The attract game a while into its run, under the title menu.
void attract(render::Renderer& r) {
  Session s(r, 1, "NORMAL", "quetzal", 11);
  s.past_card(240);
  r.render(&s.game(), {.hud = false, .shake = false});
  veil(r);
}

screens::PanelView view(const char* state) {
  screens::PanelView v;
  v.state = state;
  v.selected_ship = "quetzal";
  v.unlocked_ships = {"quetzal"};
  v.anim_tick = 40;  // past the logo's bob, cursors lit
  return v;
}

screens::PanelView title(bool fullscreen) {
  screens::PanelView v = view("START");
  v.fullscreen = fullscreen;
  v.high_score = 48250;
  v.kbd = fullscreen;  // one of the two shows the keyboard selection
  v.menu_idx = 0;
  v.anim_tick = 10;
  return v;
}

screens::PanelView scores(int rows, const char* status, const char* note = "") {
  screens::PanelView v = view("SCORES");
  v.leaderboard_status = status;
  v.board_note = note;
  const char* names[] = {"ANA", "LUZ", "KIN", "OME", "TZI", "XOC", "IXT", "NEZ"};
  const char* modes[] = {"HARDCORE", "NORMAL", "CASUAL", "NORMAL"};
  for (int i = 0; i < rows; ++i) v.board_rows.push_back({names[i], 184200.0 - 17350 * i, modes[i % 4], ""});
  return v;
}

screens::PanelView story(double chars) {
  screens::PanelView v = view("STORY");
  v.story_title = "VEXTARIS KORVANE";
  v.story_lines.assign(core::INTRO.begin(), core::INTRO.end());
  v.story_chars = chars;
  v.story_hint = "PULSA UNA TECLA";
  v.anim_tick = 0;
  return v;
}

screens::PanelView ships(bool all_open) {
  screens::PanelView v = view("SHIPS");
  if (all_open) {
    v.unlocked_ships = {"quetzal", "colibri", "jaguar_ship"};
    v.selected_ship = "colibri";
    v.progress.max_sector = 6;
    v.kbd = true;
    v.ship_sel = 2;
  } else {
    v.progress.max_sector = 0;
  }
  return v;
}

// A game a while into sector 1, as the pause and game-over panels show it.
std::unique_ptr<Session> played(render::Renderer& r, long long wave = 2) {
  auto s = std::make_unique<Session>(r, wave, "NORMAL", "quetzal", 5);
  s->past_card(300);
  return s;
}

std::vector<screens::Widget> game_over(render::Renderer& r, screens::Screens& sc, bool saved, bool compact_form,
                                       std::vector<std::string> fresh = {},
                                       std::pair<std::string, bool> share = {"", false}, bool local = false) {
  auto s = played(r, 4);
  core::Game& g = s->game();
  g.score = std::max<long long>(g.score, 23870);
  g.best_combo = std::max(g.best_combo, 9);
  g.over = true;
  frame(r, g);
  screens::PanelView v = view("GAME_OVER");
  v.game = &g;
  v.progress.max_sector = 1;
  v.over_line = "EL SOL AÚN NECESITA PILOTO.";
  v.over_hint = compact_form ? "CONSEJO: TRAS CADA JEFE ELIGES UNA MEJORA. EL ESCUDO AGUANTA MÁS DE LO QUE CREES."
                             : "LA CALAVERA SE PARTE EN DOS.";
  v.score_saved = saved;
  v.record_local = local;
  v.initials = "KOR";
  v.initials_focus = !saved;
  v.initials_sel = !saved;
  v.last_fresh = std::move(fresh);
  v.share_message = std::move(share);
  if (saved) v.over_focus = "retry";
  return sc.draw(r.surface(), v);
}

std::vector<screens::Widget> upgrade(render::Renderer& r, screens::Screens& sc, std::vector<core::UpgradeId> options) {
  auto s = played(r, 3);
  core::Game& g = s->game();
  g.upgrade_options = std::move(options);
  g.player.upgrades[1] = 1;  // pierce taken once: its card shows the next level
  frame(r, g);
  veil(r);
  screens::PanelView v = view("UPGRADE");
  v.game = &g;
  v.up_title = "SECTOR 1 COMPLETO";
  v.up_lines = {"TLALOC REINICIA SUS NUBES.", "LA LLUVIA VUELVE A CAER LIMPIA.", "SIGUE EL RUMBO: MICTLAN."};
  v.up_chars = 1000;
  v.kbd = true;
  v.up_idx = 0;
  return sc.draw(r.surface(), v);
}

// The viewer of a recording over a game in play; `low` puts the ship at its
// lowest and leftmost, where it comes nearest the viewer's strip.
std::vector<screens::Widget> replay(render::Renderer& r, screens::Screens& sc, int speed, bool paused, bool pad,
                                    bool low = false) {
  auto s = played(r, 4);
  core::Game& g = s->game();
  if (low) {
    g.player.x = g.bounds.margin;
    g.player.y = g.bounds.max_y;
  }
  frame(r, g);
  screens::PanelView v = view("REPLAY");
  v.game = &g;
  v.replay_speed = speed;
  v.replay_paused = paused;
  v.pad = pad;
  return sc.draw(r.surface(), v, paused ? std::optional<std::string>("replay_exit") : std::nullopt);
}

std::vector<PanelMoment> panel_moments() {
  using W = std::vector<screens::Widget>;
  using R = render::Renderer;
  using S = screens::Screens;
  auto on_quiet = [](screens::PanelView v, std::optional<std::string> hover = std::nullopt) {
    return [v, hover](R& r, S& sc) -> W {
      quiet(r);
      return sc.draw(r.surface(), v, hover);
    };
  };
  std::vector<PanelMoment> list;
  list.push_back({"title_windowed", [](R& r, S& sc) -> W {
                    attract(r);
                    return sc.draw(r.surface(), title(false), "ship");
                  }});
  list.push_back({"title_fullscreen", [](R& r, S& sc) -> W {
                    attract(r);
                    return sc.draw(r.surface(), title(true));
                  }});
  list.push_back({"controls", on_quiet(view("CONTROLES"))});
  list.push_back({"scores_empty", on_quiet(scores(0, "idle"))});
  list.push_back({"scores_loading", on_quiet(scores(0, "loading"))});
  list.push_back({"scores_offline", on_quiet(scores(3, "offline", "SIN CONEXION - RECORDS LOCALES"))});
  list.push_back({"scores_8", on_quiet(scores(8, "ok"), "back")});
  // The widest numbers the game shows: a forged 9.3e18 reads as the ceiling.
  screens::PanelView wide = scores(3, "ok");
  for (auto [row, v] : {std::pair{0, 9.3e18}, {1, 987654321.0}, {2, 1e300}}) wide.board_rows[row].score = v;
  list.push_back({"scores_wide", on_quiet(wide)});
  // Rows the service proved by their recordings, the first and a later one.
  screens::PanelView proved = scores(8, "ok");
  for (int row : {0, 1, 5}) proved.board_rows[row].verified = true;
  list.push_back({"scores_verified", on_quiet(proved)});
  list.push_back({"title_wide", [](R& r, S& sc) -> W {
                    attract(r);
                    screens::PanelView v = title(false);
                    v.high_score = core::LIMITS.SCORE_CAP;
                    return sc.draw(r.surface(), v);
                  }});
  screens::PanelView settings = view("SETTINGS");
  settings.settings.music = false;
  list.push_back({"settings", on_quiet(settings, "set_fx")});
  // The music turned all the way up, the effects down, the keys on the effects row.
  screens::PanelView levels = view("SETTINGS");
  levels.settings.music_level = 10;
  levels.settings.effects_level = 3;
  levels.kbd = true;
  levels.settings_idx = 1;
  list.push_back({"settings_levels", on_quiet(levels, "set_sfx_vol_up")});
  list.push_back({"pause", [](R& r, S& sc) -> W {
                    auto s = played(r);
                    frame(r, s->game());
                    screens::PanelView v = view("PAUSED");
                    v.game = &s->game();
                    return sc.draw(r.surface(), v, "resume", "resume");
                  }});
  list.push_back({"story_typing", on_quiet(story(61))});
  list.push_back({"story_done", on_quiet(story(1000))});
  list.push_back({"upgrade_one", [](R& r, S& sc) { return upgrade(r, sc, {core::UpgradeId::pierce}); }});
  list.push_back({"upgrade_three", [](R& r, S& sc) {
                    using U = core::UpgradeId;
                    return upgrade(r, sc, {U::spread, U::pierce, U::emp_plus});
                  }});
  list.push_back({"ships_locked", on_quiet(ships(false), "ship_colibri")});
  list.push_back({"ships_unlocked", on_quiet(ships(true))});
  list.push_back({"over_normal", [](R& r, S& sc) { return game_over(r, sc, true, false); }});
  list.push_back({"over_compact", [](R& r, S& sc) { return game_over(r, sc, false, true); }});
  list.push_back({"over_unlock", [](R& r, S& sc) {
                    return game_over(r, sc, true, false, {"colibri", "jaguar_ship"});
                  }});
  list.push_back({"over_share", [](R& r, S& sc) {
                    return game_over(r, sc, true, false, {}, {"TARJETA GUARDADA EN IMAGENES - TEXTO COPIADO", false});
                  }});
  list.push_back({"over_save_refused", [](R& r, S& sc) {
                    return game_over(r, sc, false, true, {}, {"NO SE PUDO GUARDAR - REINTENTAR", true});
                  }});
  list.push_back({"replay_1x", [](R& r, S& sc) { return replay(r, sc, 1, false, false); }});
  list.push_back({"replay_4x_low", [](R& r, S& sc) { return replay(r, sc, 4, false, false, true); }});
  list.push_back({"replay_paused_pad", [](R& r, S& sc) { return replay(r, sc, 2, true, true); }});
  list.push_back({"replay_end", [](R& r, S& sc) -> W {
                    auto s = played(r, 4);
                    frame(r, s->game());
                    screens::PanelView v = view("REPLAY");
                    v.game = &s->game();
                    v.replay_done = true;
                    v.replay_score = 23870;
                    return sc.draw(r.surface(), v);
                  }});
  // Rows with and without a recording, the keys on the third, and a refusal.
  screens::PanelView with_replays = scores(5, "idle");
  for (int row : {0, 2, 3}) with_replays.board_rows[static_cast<std::size_t>(row)].replay = "run.vxr";
  with_replays.scores_focus = 2;
  with_replays.kbd = true;
  with_replays.scores_error = "REPETICION DAÑADA";
  list.push_back({"scores_replays", on_quiet(with_replays, "ver_0")});
  list.push_back({"over_local", [](R& r, S& sc) { return game_over(r, sc, true, false, {}, {"", false}, true); }});
  return list;
}

json widgets_json(const std::vector<screens::Widget>& ws) {
  json out = json::array();
  for (const screens::Widget& w : ws)
    out.push_back({{"id", w.id}, {"rect", {w.rect.x, w.rect.y, w.rect.w, w.rect.h}}, {"kind", w.kind}});
  return out;
}

int usage(const char* why) {
  std::fprintf(stderr, "snapshot: %s\nusage: snapshot --out DIR [--only NAME]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "-h" || flag == "--help") {
      std::puts("usage: snapshot --out DIR [--only NAME]\nwrites one PNG per moment of seeded games");
      return 0;
    }
    if (i + 1 >= argc) return usage(("missing value for " + flag).c_str());
    if (flag == "--out")
      out = argv[++i];
    else if (flag == "--only")
      only = argv[++i];
    else
      return usage(("unknown option " + flag).c_str());
  }
  if (out.empty()) return usage("--out is required");
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) return usage(("cannot make " + out.string() + ": " + ec.message()).c_str());

  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "snapshot: SDL would not start: %s\n", SDL_GetError());
    return 1;
  }
  platform::SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, core::LOGICAL_W, core::LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
  if (!surface) return 1;
  int written = 0;
  auto save = [&](const std::string& name) {
    const std::filesystem::path file = out / (name + ".png");
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0) {
      std::fprintf(stderr, "snapshot: could not write %s: %s\n", file.string().c_str(), IMG_GetError());
      return false;
    }
    std::printf("%s\n", file.string().c_str());
    ++written;
    return true;
  };
  {
    render::Renderer r(surface.get());
    r.set_view({.W = core::LOGICAL_W,
                .H = core::LOGICAL_H,
                .px_scale = 1,
                .css_scale = 1,
                .pillar = core::PILLAR,
                .field_top = core::FIELD_TOP});
    for (const Moment& m : moments()) {
      if (!only.empty() && m.name != only) continue;
      m.draw(r);
      if (!save(m.name)) return 1;
    }
    screens::Screens panels(r.sprites(), r.fonts());
    for (const PanelMoment& m : panel_moments()) {
      if (!only.empty() && m.name != only) continue;
      const std::vector<screens::Widget> ws = m.draw(r, panels);
      if (!save(m.name)) return 1;
      std::ofstream(out / (m.name + ".json")) << widgets_json(ws).dump(2) << "\n";
    }
    if (only.empty() || only == "share_card") {
      // A hardcore run into sector 7 with a long combo, shared on a fixed day.
      const json run = {{"score", 1284750}, {"wave", 7}, {"best_combo", 38}, {"difficulty", "HARDCORE"}};
      std::tm date{};
      date.tm_mday = 14;
      date.tm_mon = 2;
      date.tm_year = 2025 - 1900;
      sharecard::ShareCard card(*r.sprites(), *r.fonts());
      const platform::SurfacePtr image = card.render_card(run, "ANA", std::nullopt, date);
      const std::filesystem::path file = out / "share_card.png";
      if (!image || IMG_SavePNG(image.get(), file.string().c_str()) != 0) {
        std::fprintf(stderr, "snapshot: could not write %s: %s\n", file.string().c_str(), IMG_GetError());
        return 1;
      }
      std::printf("%s\n", file.string().c_str());
      ++written;
    }
  }
  IMG_Quit();
  SDL_Quit();
  if (written == 0) return usage(("no moment is called " + only).c_str());
  return 0;
}
