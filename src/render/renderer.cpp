/*
 * Paints a frame onto the current surface in a fixed order: backdrop, shaken playfield, edge
 * effects, then banner and HUD. Rectangles, text, sprites and dithers take logical units, land on
 * device pixels through _view.px_scale and move with _ox, _oy, which render() sets only around
 * draw_scene. Stepped corners, dither cells and the shake distance all follow from tile_scale(),
 * the size of one art block in device pixels. While a Recorder records the surface, the backdrop
 * and the sparse flash become keyed steps that run later, so whatever they capture must outlive
 * the call.
 */
#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "fx/rounding.hpp"
#include "render/bg.hpp"
#include "render/record.hpp"

namespace vextaris::render {

// A null sprite or font source is replaced by one the renderer owns. A source passed in is only
// pointed to, so the caller must keep it alive as long as the renderer uses it.
Renderer::Renderer(SDL_Surface* target, Sprites* sprite_source, Fonts* font_source, const TileSet* tiles, bool backdrop)
    : _surface(target), _sprites(sprite_source), _fonts(font_source), _theme(&fx::theme_for_wave(1)) {
  if (!_sprites) {
    own_sprites_ = std::make_unique<Sprites>();
    _sprites = own_sprites_.get();
  }
  if (!_fonts) {
    own_fonts_ = std::make_unique<Fonts>();
    _fonts = own_fonts_.get();
  }
  if (backdrop) {
    // Without a background the game still draws: plain backdrop, narrower pillars.
    try {
      _bg = bg::create(tiles ? *tiles : VEXTARIS_TILES);
    } catch (...) {
      // A null _bg is the state that tile_scale(), side_w(), render() and render_sky() branch on.
      _bg.reset();
    }
  }
}

// Defaulted here because the header only forward-declares bg::Bg, and unique_ptr needs the full
// type to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> create_renderer(SDL_Surface* surface, Sprites* sprites, const TileSet* tiles, bool backdrop) {
  return std::make_unique<Renderer>(surface, sprites, nullptr, tiles, backdrop);
}

// The clock, theme, view and the colour and pattern caches survive a reset.
void Renderer::reset() {
  _effects.clear();
  _last_wave = 0;
  _banners.reset();
}

// One art block in logical units. Without a background, px_scale 1.5 gives 3 / 1.5 = 2; at
// px_scale 0.5 the floor of 2 device pixels gives 4.
double Renderer::u() const { return tile_scale() / _view.px_scale; }

double Renderer::sn(double v) const { return fx::snap(v, _view.px_scale); }

// js_round: floor(x + 0.5), halves up.
double Renderer::tile_scale() const {
  if (_bg) return bg::tile_scale(_view.px_scale);
  return std::max(2.0, fx::js_round(_view.px_scale * 2));
}

double Renderer::side_w() const { return _bg ? bg::SIDE_W * tile_scale() / _view.px_scale : _view.pillar; }

fx::Rgb Renderer::_rgb(std::string_view color) {
  // Runs of rectangles share a colour (a border band, a bullet's body): the
  // last one is kept at hand.
  if (color == _last_color) return _last_rgb;
  // The map's std::less<> allows a search by string_view, so a key string is built only for a
  // colour not met before.
  auto it = _rgb_cache.find(color);
  if (it == _rgb_cache.end()) it = _rgb_cache.emplace(std::string(color), fx::hex_to_rgb(color)).first;
  _last_color.assign(color);
  _last_rgb = it->second;
  return it->second;
}

// Neither side falls below one device pixel, so a zero or negative w or h still paints a line. The
// shake is added after snapping, which moves all rectangles of a scene alike and keeps shared
// edges together.
void Renderer::rect(double x, double y, double w, double h, std::string_view color) {
  if (!_surface) return;
  const double x0 = sn(x), y0 = sn(y);
  // Both edges snap, so neighbouring rectangles meet without gaps. Snapped
  // edges sit on the device grid; each is taken to its nearest device pixel
  // and the size is their difference, never a truncated product (6.8 x 2.5
  // is 16.999... in doubles, which would leave a column empty).
  const double width = std::max(1 / _view.px_scale, sn(x + w) - x0);
  const double height = std::max(1 / _view.px_scale, sn(y + h) - y0);
  fill_edges(_surface, Rounding::half_up, (x0 + _ox) * _view.px_scale, (y0 + _oy) * _view.px_scale,
             (x0 + width + _ox) * _view.px_scale, (y0 + height + _oy) * _view.px_scale, _rgb(color));
}

double Renderer::font(double base) const { return fx::hud_font_px(base, _view.px_scale, _view.css_scale, 14); }

double Renderer::vt_font(double base) const { return fx::vt_font_px(base, _view.px_scale, _view.css_scale); }

double Renderer::_text(std::string_view s, std::string_view family, double size, double x, double y,
                       std::string_view color, std::string_view shadow, double d, Align align, Baseline baseline) {
  // Measured before the early return, so callers get a width for layout even without a surface.
  const double width = _fonts->measure(s, family, size);
  if (!_surface || s.empty()) return width;
  double top = sn(y);
  if (baseline == Baseline::alphabetic) top -= _fonts->ascent(family, size);
  TextSpec t;
  t.family = family;
  t.size = size;
  t.colour = _rgb(color);
  t.x = sn(aligned_left(x, width, align));
  t.y = top;
  t.width = width;
  t.shadow = TextShadow{_rgb(shadow), d, d};
  t.scale = _view.px_scale;
  t.origin_x = _ox;
  t.origin_y = _oy;
  draw_text(_surface, *_fonts, Rounding::toward_zero, s, t);
  return width;
}

// A size of 20 gives a shadow offset of trunc(20 / 8) = 2; sizes under 8 give 0. An empty shadow
// colour selects the palette's background colour.
double Renderer::text(std::string_view s, double x, double y, double base, std::string_view color, Align align,
                      std::string_view shadow, Baseline baseline) {
  const double size = font(base);
  // One pixel of the font's 8-pixel grid.
  const double d = std::trunc(size / 8);
  return _text(s, PS2P, size, x, y, color, shadow.empty() ? fx::PALETTE.bg : shadow, d, align, baseline);
}

// The shadow offset is rounded in device pixels, at least one, then turned back into logical
// units: px_scale 1.5 with css_scale 1 gives js_round(3) / 1.5 = 2.
double Renderer::label(std::string_view s, double x, double y, double base, std::string_view color, Align align,
                       Baseline baseline) {
  const double d = std::max(1.0, fx::js_round(2 * _view.px_scale / _view.css_scale)) / _view.px_scale;
  return _text(s, VT, vt_font(base), x, y, color, fx::PALETTE.bg, d, align, baseline);
}

double Renderer::measure(std::string_view s, double base) { return _fonts->measure(s, PS2P, font(base)); }

double Renderer::measure_label(std::string_view s, double base) { return _fonts->measure(s, VT, vt_font(base)); }

// Draws n rows of one block at the top and bottom, then the full-width body between them. With cut
// 4 and blocks of 2, n is 2 and the body runs from y1 + 4 to y2 - 4. A cut smaller than a block
// still makes one step.
void Renderer::stepped_shape(double x1, double y1, double x2, double y2, double cut, std::string_view color) {
  const double q = u();
  const int n = static_cast<int>(std::max(1.0, fx::js_round(cut / q)));
  for (int s = 0; s < n; ++s) {
    const double inset = stepped_inset(s, n + 1) * q;
    rect(x1 + inset, y1 + s * q, (x2 - x1) - 2 * inset, q, color);
    rect(x1 + inset, y2 - (s + 1) * q, (x2 - x1) - 2 * inset, q, color);
  }
  rect(x1, y1 + n * q, x2 - x1, (y2 - n * q) - (y1 + n * q), color);
}

// The border is a full shape with the fill painted over it, two blocks further in on each side, so
// the border has to come first.
void Renderer::frame(double x1, double y1, double x2, double y2, double cut, std::string_view border,
                     std::string_view fill) {
  const double q2 = 2 * u();
  stepped_shape(x1, y1, x2, y2, cut, border);
  stepped_shape(x1 + q2, y1 + q2, x2 - q2, y2 - q2, cut, fill);
}

// Centres the sprite on x, y. The returned size comes from sprite_draw_size and may differ from
// target_w, so layout should use it; nullopt means the key has no art.
std::optional<fx::SpriteSize> Renderer::sprite(std::string_view key, double x, double y, double target_w,
                                               std::string_view mode) {
  const auto native = _sprites->native_size(key);
  if (!native) return std::nullopt;
  const fx::SpriteSize sz = fx::sprite_draw_size(native->w, native->h, target_w * _sz, _view.px_scale, fx::ART_PX);
  SDL_Surface* img = _sprites->scaled(key, sz.k, mode);
  draw_image(_surface, Rounding::toward_zero, img, (sn(x - sz.w / 2) + _ox) * _view.px_scale,
             (sn(y - sz.h / 2) + _oy) * _view.px_scale);
  return sz;
}

std::optional<fx::SpriteSize> Renderer::sprite_or(std::string_view key, std::string_view fallback, double x, double y,
                                                  double target_w, std::string_view mode) {
  if (_sprites->native_size(key)) return sprite(key, x, y, target_w, mode);
  return sprite(fallback, x, y, target_w, mode);
}

// Each tile is 2s by 2s pixels. One s by s square covers a quarter of it; dense adds the diagonal
// square, making a half-covered checkerboard.
platform::SurfacePtr Renderer::make_pattern(std::string_view color, bool dense) const {
  if (!_surface) return nullptr;
  platform::SurfacePtr p = make_keyed_surface(_surface->w, _surface->h);
  if (!p) return p;
  const fx::Rgb c = fx::hex_to_rgb(color);
  const Uint32 fill = SDL_MapRGB(p->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
  const int s = static_cast<int>(tile_scale());
  for (int y = 0; y < p->h; y += 2 * s)
    for (int x = 0; x < p->w; x += 2 * s) {
      SDL_Rect a{x, y, s, s};
      SDL_FillRect(p.get(), &a, fill);
      if (dense) {
        SDL_Rect b{x + s, y + s, s, s};
        SDL_FillRect(p.get(), &b, fill);
      }
    }
  return p;
}

void Renderer::fill_dither(double x, double y, double w, double h, std::string_view color, std::string_view level) {
  if (!_surface) return;
  const bool dense = level == "half" || level == "dense";
  const auto key = std::make_tuple(std::string(color), std::string(dense ? "half" : "quarter"),
                                   static_cast<int>(tile_scale()), _surface->w, _surface->h);
  auto it = _pats.find(key);
  // A pattern that could not be made is stored as null, so later calls with this key return
  // without building it again.
  if (it == _pats.end()) it = _pats.emplace(key, make_pattern(color, dense)).first;
  if (!it->second) return;
  // Anchored to the screen, not to the rectangle, and moving with the shake.
  const int x0 = static_cast<int>(fx::js_round(x * _view.px_scale)),
            x1 = static_cast<int>(fx::js_round((x + w) * _view.px_scale));
  const int y0 = static_cast<int>(fx::js_round(y * _view.px_scale)),
            y1 = static_cast<int>(fx::js_round((y + h) * _view.px_scale));
  const int ox = to_px(_ox * _view.px_scale, Rounding::toward_zero),
            oy = to_px(_oy * _view.px_scale, Rounding::toward_zero);
  SDL_Rect previous;
  SDL_GetClipRect(_surface, &previous);
  SDL_Rect want{x0 + ox, y0 + oy, x1 - x0, y1 - y0}, clip;
  if (!SDL_IntersectRect(&want, &previous, &clip)) return;
  // The clip must be narrowed before the blit, because a recorded step takes the clip in force
  // when it is recorded. The caller's clip is put back afterwards.
  SDL_SetClipRect(_surface, &clip);
  blit(it->second.get(), nullptr, _surface, {ox, oy});
  SDL_SetClipRect(_surface, &previous);
}

// Keeps one pattern at a time. The surface still belongs to _flash, and a call with another level,
// scale or surface size frees it.
SDL_Surface* Renderer::dither_pattern(std::string_view level) {
  if (!_surface) return nullptr;
  const std::string key = std::string(level) + ":" + std::to_string(static_cast<int>(tile_scale())) + ":" +
                          std::to_string(_surface->w) + "x" + std::to_string(_surface->h);
  if (key != _flash_key || !_flash) {
    _flash.reset();
    _flash = make_pattern(fx::PALETTE.cyan, level == "dense" || level == "half");
    _flash_key = key;
  }
  return _flash.get();
}

namespace {

// Keys of the steps the renderer draws itself when a frame is recorded.
constexpr std::uint64_t SPARSE_STEP = 0x5a5a000000000000ULL, BACKDROP_STEP = 0xb6b6000000000000ULL,
                        SKY_STEP = 0x5c5c000000000000ULL;

// The top-left cell of every tile of two c-pixel cells, inside the clip rectangle.
void paint_sparse_cells(SDL_Surface* s, int c, Uint32 pixel) {
  const SDL_Rect& clip = s->clip_rect;
  const int x0 = clip.x, x1 = clip.x + clip.w, y1 = clip.y + clip.h;
  // Rounds down to a tile edge counted from the surface's origin, so a clipped redraw hits the
  // same pixels as a full one. With c = 2 and clip.x = 10 it starts at 8; the cell at 8 and 9 is
  // cut away by the max below, and 12 is the first pixel written.
  const int first = x0 / (2 * c) * (2 * c);
  // Direct writes need 32-bit pixels and a surface that needs no locking; others go cell by cell
  // through fill_pixels.
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) {
    for (int y = clip.y / (2 * c) * (2 * c); y < y1; y += 2 * c)
      for (int x = first; x < x1; x += 2 * c) fill_pixels(s, SDL_Rect{x, y, c, c}, pixel);
    return;
  }
  for (int y = clip.y; y < y1; ++y) {
    if (y % (2 * c) >= c) continue;
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = first; x < x1; x += 2 * c)
      for (int i = std::max(x, x0); i < std::min(x + c, x1); ++i) row[i] = pixel;
  }
}

SDL_Rect whole(const SDL_Surface* s) { return {0, 0, s->w, s->h}; }

}  // namespace

void Renderer::paint_sparse(std::string_view color) {
  // The pixels the "sparse" pattern would bring, written straight in: the
  // top-left cell of every tile of two cells, across the whole surface.
  const int c = static_cast<int>(tile_scale());
  const Uint32 pixel = map_rgb(_surface, _rgb(color));
  if (Recorder* rec = recording(_surface)) {
    // The key carries everything that decides the pixels: the colour in the low 32 bits, the cell
    // size above it and the step's tag on top. The lambda copies c and pixel because it runs after
    // this call has returned.
    rec->custom(SPARSE_STEP ^ (static_cast<std::uint64_t>(c) << 32) ^ pixel, whole(_surface),
                [c, pixel](SDL_Surface* s) { paint_sparse_cells(s, c, pixel); });
    return;
  }
  paint_sparse_cells(_surface, c, pixel);
}

std::pair<int, int> Renderer::shake_offset(const core::Game& g, RenderOptions opts) const {
  if (!(opts.shake && _policy.shake && g.shake_ticks > 0)) return {0, 0};
  // Ticks are positive here, so the index is valid. For example, 8 ticks pick entry 2, {1, 1}, and
  // with blocks of 2 units the offset is (2, 2).
  const auto [sx, sy] = SHAKE[static_cast<std::size_t>(g.shake_ticks % 6)];
  return {static_cast<int>(std::trunc(sx * u())), static_cast<int>(std::trunc(sy * u()))};
}

// A given target stays the renderer's surface after the call, as in render().
void Renderer::render_sky(SDL_Surface* target) {
  if (target) _surface = target;
  if (!_surface) return;
  if (_bg) {
    _bg->resize(_surface->w, _surface->h, tile_scale());
    if (Recorder* rec = recording(_surface)) {
      // The step's key is constant, so comparing frames cannot reveal scrolling; the background
      // has to mark its moved cells itself. The captured raw pointer requires _bg to live until
      // the replay.
      _bg->changes(rec->dirty(), std::nullopt, true);
      rec->custom(SKY_STEP, whole(_surface), [bg = _bg.get()](SDL_Surface* s) { bg->draw_sky(s); });
    } else {
      _bg->draw_sky(_surface);
    }
  } else {
    fill_pixels(_surface, whole(_surface), map_rgb(_surface, _rgb(fx::PALETTE.bg)));
  }
}

// With a null game, only the backdrop and the edge effects are drawn.
void Renderer::render(const core::Game* g, RenderOptions opts, SDL_Surface* target) {
  if (target) _surface = target;
  if (!_surface) return;
  // The background's sky is opaque and covers the whole target, so the
  // plain backdrop colour is only filled in without one.
  if (_bg) {
    // Never shaken; rebuilt only when the surface size or the scale changed.
    _bg->resize(_surface->w, _surface->h, tile_scale());
    if (Recorder* rec = recording(_surface)) {
      _bg->changes(rec->dirty(), 0);
      rec->custom(BACKDROP_STEP, whole(_surface), [bg = _bg.get()](SDL_Surface* s) { bg->draw(s, 0); });
    } else {
      _bg->draw(_surface, 0);
    }
  } else {
    fill_pixels(_surface, whole(_surface), map_rgb(_surface, _rgb(fx::PALETTE.bg)));
  }
  if (g) {
    std::tie(_ox, _oy) = shake_offset(*g, opts);
    try {
      draw_scene(*g);
    } catch (...) {
      // The offset is cleared on a throw too, or whatever is drawn next would be shifted. The edge
      // bands, banner and HUD rely on it being zero.
      _ox = _oy = 0;
      throw;
    }
    _ox = _oy = 0;
    if (_policy.emp_flash && g->emp_flash_ticks > 12) paint_sparse(fx::PALETTE.cyan);
  }
  // Drawn before the vignette, whose solid band 0 covers this outline when both are active.
  if (_effects.emp_outline() > 0) draw_border_band(0, fx::PALETTE.cyan, "solid");
  if (const int vignette = _effects.vignette(); vignette > 0) {
    // Divides by 8 rounding up: 1 to 8 gives one band, 9 to 16 two, and from 17 all three are
    // drawn.
    const int bands = (vignette + 7) / 8;
    draw_border_band(0, fx::PALETTE.danger, "solid");
    if (bands >= 2) draw_border_band(1, fx::PALETTE.danger, "dither");
    if (bands >= 3) draw_border_band(2, fx::PALETTE.danger, "sparse");
  }
  if (g && opts.hud) {
    // Drawn before the HUD, so the HUD ends up on top where they overlap.
    if (opts.banner) draw_banner();
    draw_hud(*g);
  }
}

}  // namespace vextaris::render
