// Pictures of chosen moments of seeded games, drawn by the game's own
// renderer, so the playfield can be looked at without playing:
//   snapshot --out DIR [--only NAME]
// writes one PNG per moment, named after it (play_s1_formation.png,
// boss_tlaloc.png, ...). The autopilot plays each game the way the game runs
// one: cards hold it, a boss kill's hit-stop swallows ticks.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/autopilot.hpp"
#include "core/game.hpp"
#include "core/numbers.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/renderer.hpp"

namespace {

using vextaris::core::json;
namespace core = vextaris::core;
namespace render = vextaris::render;
namespace platform = vextaris::platform;

// One seeded game on screen, stepped as the playing state steps it.
class Session {
 public:
  Session(render::Renderer& r, long long start_wave, const char* difficulty = "NORMAL", const char* ship = "quetzal",
          long long seed = 7)
      : r_(r),
        game_(core::desktop_options({{"difficulty", difficulty}, {"ship", ship}, {"start_wave", start_wave}}),
              core::create_rng(seed), [this](const std::string& type, const json& d) { r_.on_event(type, d); }) {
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

struct Moment {
  std::string name;
  std::function<void(render::Renderer&)> draw;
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
                      if (auto& b = s.game().boss) b->hp = std::max<long long>(1, b->max_hp / 5);
                      s.run(220, false);
                      frame(r, s.game());
                    }});
  }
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
  {
    render::Renderer r(surface.get());
    r.set_view({{"W", core::LOGICAL_W}, {"H", core::LOGICAL_H}, {"field_top", 80}});
    for (const Moment& m : moments()) {
      if (!only.empty() && m.name != only) continue;
      m.draw(r);
      const std::filesystem::path file = out / (m.name + ".png");
      if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0) {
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
