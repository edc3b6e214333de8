#pragma once
// Draws a whole frame of a game onto the 960 x 680 logical surface with hard
// pixels only, and keeps the visual state that outlives a frame. Reads the
// game; never changes it.
//
// The drawing module: renderer.hpp (the frame: scene, HUD, banner and
// effects, in renderer_*.cpp), effects.hpp and banners.hpp (the state events
// and banners leave behind), pixel_kit.hpp (rectangles, stepped corners and
// text for every layer that draws), bg.hpp and tiles.hpp (sector backdrops),
// sprites.hpp and fonts.hpp (the art and the two pixel fonts).
#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game.hpp"
#include "core/geometry.hpp"
#include "fx/banner.hpp"
#include "fx/colour.hpp"
#include "fx/policy.hpp"
#include "fx/sizing.hpp"
#include "fx/themes.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/banners.hpp"
#include "render/effects.hpp"
#include "render/fonts.hpp"
#include "render/pixel_kit.hpp"
#include "render/sprites.hpp"
#include "render/tiles.hpp"

namespace vextaris::render {

namespace bg {
class Bg;
}

// The shadow of gold titles and score digits.
inline const std::string GOLD_SHADOW = fx::mix_hex(fx::PALETTE.gold, fx::PALETTE.bg, 0.45);

// Screen offsets in blocks by the game's shake_ticks mod 6.
inline constexpr std::array<std::pair<int, int>, 6> SHAKE{{{1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {0, 1}, {1, 0}}};

// The logical picture the renderer draws and the room the playfield leaves.
struct View {
  double W = core::LOGICAL_W;
  double H = core::LOGICAL_H;
  double px_scale = 1;
  double css_scale = 1;
  double pillar = core::PILLAR;
  double field_top = core::FIELD_TOP;
};

struct RenderOptions {
  bool hud = false;
  bool shake = false;
  // The wave banner or card over the HUD; left out under a pause panel, which
  // it would stick out of (its timeline waits, and it comes back on resume).
  bool banner = true;
};

// What one simulation tick of the renderer's own state is asked to do.
struct UpdateOptions {
  bool frozen = false;  // nothing changes, not even the tick count
  bool banner = false;  // a new wave starts its banner
};

// Target widths in logical pixels that sprites are drawn at.
struct SpriteWidths {
  double player = 56;
  double drone = 26;
  double enemy = 44;
  double boss = 128;
  double powerup = 32;
};
inline constexpr SpriteWidths SPRITE_W{};

// A boss's art may come in frames, <sprite>_f1 and <sprite>_f2 beside the sprite itself;
// each shows for this many ticks of the renderer's clock.
inline constexpr int BOSS_FRAME_TICKS = 10;
inline constexpr int MAX_BOSS_FRAMES = 3;

// The boss bar's colour for a phase, and the fill of its health part.
std::string_view boss_phase_color(int phase);
std::string boss_bar_fill(int phase);

// The explosion colour of a killed enemy by its type; gold for one not listed.
std::string_view tint_for(std::string_view type);

// Fixed steps between palette colours used on the playfield.
inline constexpr fx::HexText ENEMY_BULLET_CORE = fx::mix_hex_value(fx::PALETTE.danger, fx::PALETTE.text, 0.6);
inline constexpr fx::HexText FLARE_STRIPE = fx::mix_hex_value(fx::PALETTE.gold, fx::PALETTE.text, 0.5);
inline constexpr fx::HexText BOSS_BAR_BACK = fx::mix_hex_value(fx::PALETTE.bg, fx::PALETTE.danger, 0.16);
inline constexpr fx::HexText EMP_RING_FADED = fx::mix_hex_value(fx::PALETTE.cyan, fx::PALETTE.bg, 0.5);
inline constexpr fx::HexText EMP_RING_INNER = fx::mix_hex_value(fx::PALETTE.cyan, fx::PALETTE.bg, 0.4);

enum class Baseline { top, alphabetic };

class Renderer {
 public:
  // Without sprites or fonts of its own the renderer loads the game's assets;
  // without a tile set it takes the game's. With `backdrop` it builds the
  // sector background; a background that cannot be built leaves none.
  explicit Renderer(SDL_Surface* surface, Sprites* sprites = nullptr, Fonts* fonts = nullptr,
                    const TileSet* tiles = nullptr, bool backdrop = true);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Surface* surface() const { return _surface; }
  void set_surface(SDL_Surface* s) { _surface = s; }
  Sprites* sprites() const { return _sprites; }
  Fonts* fonts() const { return _fonts; }
  const View& view() const { return _view; }
  void set_view(const View& v) { _view = v; }
  const fx::FxPolicy& policy() const { return _policy; }
  void set_policy(bool reduce_fx) { _policy = fx::fx_policy(reduce_fx); }
  // A pad was used last: hints name its button.
  void set_pad_hints(bool on) { _pad_hints = on; }
  // The renderer's own clock, in ticks of update.
  long long tick() const { return _tick; }
  void set_tick(long long t) { _tick = t; }
  // What the events left on screen, and the wave banner.
  Effects& effects() { return _effects; }
  const Effects& effects() const { return _effects; }
  Banners& banners() { return _banners; }
  const Banners& banners() const { return _banners; }
  void reset();
  const fx::Theme& theme() const { return *_theme; }
  // The sector background; null when there is none.
  const bg::Bg* bg() const { return _bg.get(); }

  // Geometry.
  double u() const;
  double sn(double v) const;
  double tile_scale() const;
  double side_w() const;

  // Primitives (logical units, "#rrggbb" colours).
  void rect(double x, double y, double w, double h, std::string_view color);
  double font(double base) const;
  double vt_font(double base) const;
  double text(std::string_view s, double x, double y, double base, std::string_view color, Align align = Align::left,
              std::string_view shadow = {}, Baseline baseline = Baseline::top);
  double label(std::string_view s, double x, double y, double base, std::string_view color, Align align = Align::left,
               Baseline baseline = Baseline::top);
  double measure(std::string_view s, double base);
  double measure_label(std::string_view s, double base);
  void stepped_shape(double x1, double y1, double x2, double y2, double cut, std::string_view color);
  void frame(double x1, double y1, double x2, double y2, double cut, std::string_view border, std::string_view fill);
  std::optional<fx::SpriteSize> sprite(std::string_view key, double x, double y, double target_w,
                                       std::string_view mode = {});
  std::optional<fx::SpriteSize> sprite_or(std::string_view key, std::string_view fallback, double x, double y,
                                          double target_w, std::string_view mode = {});
  void fill_dither(double x, double y, double w, double h, std::string_view color, std::string_view level);
  SDL_Surface* dither_pattern(std::string_view level);

  // The playfield's shake offset in logical pixels for this frame.
  std::pair<int, int> shake_offset(const core::Game& g, RenderOptions opts) const;
  // One whole frame; a given surface becomes the new target.
  void render(const core::Game* g, RenderOptions opts = {}, SDL_Surface* target = nullptr);
  // The quiet backdrop behind the menus: the background's sky and its stars
  // alone, scrolling as the background does; the backdrop colour without one.
  void render_sky(SDL_Surface* target = nullptr);

  // The playfield (renderer_scene.cpp).
  void draw_scene(const core::Game& g);
  void draw_boss(const core::Game& g);
  // The sprite of this tick's frame of a boss's art `key`: the sprite itself when it has no frames.
  std::string boss_frame_key(std::string_view key) const;
  void draw_beam(const core::Hazard& h);
  // A marching dashed outline without a bottom edge.
  void dashed_box(double x1, double y1, double x2, double y2, std::string_view color, long long step);
  // Five blocks of size b: an arrow head pointing right for d > 0, left otherwise.
  void chevron(double cx, double cy, int d, double b, std::string_view color);
  void draw_wind(const core::Game& g);
  void block_ring(double cx, double cy, int r, double q, std::string_view color, bool dither);
  void draw_explosion(const Explosion& e);
  // Band `level` of 4-pixel cells around the screen edge; mode "solid", "dither" or "sparse".
  void draw_border_band(int level, std::string_view color, std::string_view mode);

  // HUD, banners and cards (renderer_hud.cpp).
  enum class BannerRowKind { eyebrow, title, name, sub, gap, line };
  struct BannerRow {
    BannerRowKind kind = BannerRowKind::title;
    double top = 0;
    double height = 0;
    int line = -1;  // index into the plan's lines, for line rows
  };
  // Where the current banner's box and rows sit this tick.
  struct BannerLayout {
    bool visible = false;
    double top = 0, height = 0;
    double width = 0, inner_w = 0;   // the box, and its text area
    double cx = 0;                   // centre x, moving with the slide
    double sub_size = 0;             // VT323 base of the sub line and the eyebrow
    double line_size = 0;            // VT323 base of the typed lines
    std::vector<std::string> shown;  // the typed part of each line
    bool done = false;               // every character typed
    std::vector<BannerRow> rows;     // top to bottom
  };
  BannerLayout banner_layout();
  void draw_hud(const core::Game& g);
  void draw_upgrade_row(const core::Game& g);
  void draw_banner();
  // A VT323 base size at which the widest line fits within max_w.
  double fit_label(const std::vector<std::string>& lines, double base, double max_w);
  // True while a card holds the game.
  bool card_holding() const;
  // The player's skip: finishes the typing, or closes the card; true when a card was holding.
  bool skip_card();
  // Closes a card at once.
  void end_card();
  // Starts the banner of a wave.
  void _start_banner(long long wave);

  // Event effects and the per-tick update (renderer_effects.cpp).
  void on_event(const core::GameEvent& e, bool quiet = false);
  void update(const core::Game* g, UpdateOptions opts = {});
  void add_float(double x, double y, std::string main, std::string_view color);
  // True while the simulation must stay frozen, counting the freeze down.
  bool consume_hit_stop() { return _effects.consume_hit_stop(); }

 private:
  // Tests set the shake offset and draw unnamed bosses through it.
  friend struct RendererTestAccess;

  // Colour text to its components, converted once.
  fx::Rgb _rgb(std::string_view color);
  // The full-surface "sparse" dither in one colour, straight onto the target.
  void paint_sparse(std::string_view color);
  // The kit's text at logical x, y, moved with the shake; returns the measured width.
  double _text(std::string_view s, std::string_view family, double size, double x, double y, std::string_view color,
               std::string_view shadow, double d, Align align, Baseline baseline);
  platform::SurfacePtr make_pattern(std::string_view color, bool dense) const;
  // The boss `id` (any text, known or not) with its decoy and health bar.
  void _draw_boss(std::string_view id, const core::Boss& b);
  void _draw_boss_sprites(std::string_view id, const core::Boss& b);
  void _draw_boss_bar(std::string_view id, const core::Boss& b);

  SDL_Surface* _surface;
  Sprites* _sprites;
  Fonts* _fonts;
  View _view;
  double _sz = 1;  // sprite widths are multiplied by it
  fx::FxPolicy _policy = fx::fx_policy(false);
  Effects _effects;
  Banners _banners;
  long long _tick = 0;
  bool _pad_hints = false;
  std::unique_ptr<Sprites> own_sprites_;
  std::unique_ptr<bg::Bg> _bg;
  std::unique_ptr<Fonts> own_fonts_;
  const fx::Theme* _theme;   // the theme of the wave on screen
  long long _last_wave = 0;  // the wave last drawn; 0 before the first
  int _ox = 0, _oy = 0;      // the playfield's shake offset while the scene draws, logical px
  std::map<std::string, fx::Rgb, std::less<>> _rgb_cache;
  std::map<std::tuple<std::string, std::string, int, int, int>, platform::SurfacePtr> _pats;
  std::string _last_color;  // the colour _rgb converted last
  fx::Rgb _last_rgb;
  std::string _flash_key;
  platform::SurfacePtr _flash;
};

}  // namespace vextaris::render

namespace vextaris::render {
// A renderer on `surface`; the same arguments as the constructor.
std::unique_ptr<Renderer> create_renderer(SDL_Surface* surface, Sprites* sprites = nullptr,
                                          const TileSet* tiles = nullptr, bool backdrop = true);
}  // namespace vextaris::render
