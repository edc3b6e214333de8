#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "fx/rounding.hpp"
#include "render/bg.hpp"

namespace vextaris::render {

namespace {
constexpr std::string_view PS2P = "ps2p";
constexpr std::string_view VT = "vt";

// Device pixels are whole: truncated toward zero like every fill of the game.
int px(double v) { return static_cast<int>(std::trunc(v)); }
// A position already on the device grid, give or take a rounding error.
int device_edge(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// One opaque colour over a rectangle, clipped like SDL's own fill. A frame
// has hundreds of small and tall thin rectangles: a plain row loop costs a
// fraction of SDL's per-row set-up for those.
void fill(SDL_Surface* s, SDL_Rect r, Uint32 pixel) {
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) {
    SDL_FillRect(s, &r, pixel);
    return;
  }
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&r, &s->clip_rect, &clipped)) return;
  auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(clipped.y) * s->pitch;
  for (int y = 0; y < clipped.h; ++y, row += s->pitch)
    std::fill_n(reinterpret_cast<Uint32*>(row) + clipped.x, clipped.w, pixel);
}
}  // namespace

Renderer::Renderer(SDL_Surface* target, Sprites* sprite_source, Fonts* font_source, const TileSet* tiles, bool backdrop)
    : surface(target), sprites(sprite_source), fonts(font_source), _theme(&fx::theme_for_wave(1)) {
  if (!sprites) {
    own_sprites_ = std::make_unique<Sprites>();
    sprites = own_sprites_.get();
  }
  if (!fonts) {
    own_fonts_ = std::make_unique<Fonts>();
    fonts = own_fonts_.get();
  }
  if (backdrop) {
    // Without a background the game still draws: plain backdrop, narrower pillars.
    try {
      _bg = bg::create(tiles ? *tiles : VEXTARIS_TILES);
    } catch (...) {
      _bg.reset();
    }
  }
}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> create_renderer(SDL_Surface* surface, Sprites* sprites, const TileSet* tiles, bool backdrop) {
  return std::make_unique<Renderer>(surface, sprites, nullptr, tiles, backdrop);
}

void Renderer::set_view(const nlohmann::json& v) {
  if (!v.is_object()) return;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const auto& val = it.value();
    double* field = k == "W"           ? &V.W
                    : k == "H"         ? &V.H
                    : k == "px_scale"  ? &V.px_scale
                    : k == "css_scale" ? &V.css_scale
                    : k == "pillar"    ? &V.pillar
                    : k == "field_top" ? &V.field_top
                                       : nullptr;
    if (field && val.is_number()) {
      *field = val.get<double>();
    } else {
      V.extra[k] = val;
    }
  }
}

void Renderer::reset() {
  explosions.clear();
  floats.clear();
  rings.clear();
  vignette = 0;
  emp_outline = 0;
  hit_stop = 0;
  _last_wave = 0;
  banner_state.t = banner_state.D = fx::BANNER_TICKS;
  banner_state.hold = false;
  banner_state.plan = fx::banner_plan(1);
}

double Renderer::u() const { return tile_scale() / V.px_scale; }

double Renderer::sn(double v) const { return fx::snap(v, V.px_scale); }

// js_round: floor(x + 0.5), halves up.
double Renderer::tile_scale() const {
  if (_bg) return bg::tile_scale(V.px_scale);
  return std::max(2.0, fx::js_round(V.px_scale * 2));
}

double Renderer::side_w() const { return _bg ? bg::SIDE_W * tile_scale() / V.px_scale : V.pillar; }

const fx::Rgb& Renderer::_rgb(std::string_view color) {
  auto it = _rgb_cache.find(color);
  if (it == _rgb_cache.end()) it = _rgb_cache.emplace(std::string(color), fx::hex_to_rgb(color)).first;
  return it->second;
}

Uint32 Renderer::_pixel(std::string_view color) {
  // Runs of rectangles share a colour (a border band, a bullet's body): the
  // last one is kept at hand.
  if (surface->format == _last_format && color == _last_color) return _last_pixel;
  const fx::Rgb& c = _rgb(color);
  _last_pixel = SDL_MapRGB(surface->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
  _last_color.assign(color);
  _last_format = surface->format;
  return _last_pixel;
}

void Renderer::rect(double x, double y, double w, double h, std::string_view color) {
  if (!surface) return;
  const double x0 = sn(x), y0 = sn(y);
  // Both edges snap, so neighbouring rectangles meet without gaps. Snapped
  // edges sit on the device grid; each is taken to its nearest device pixel
  // and the size is their difference, never a truncated product (6.8 x 2.5
  // is 16.999... in doubles, which would leave a column empty).
  const double width = std::max(1 / V.px_scale, sn(x + w) - x0);
  const double height = std::max(1 / V.px_scale, sn(y + h) - y0);
  const int left = device_edge((x0 + _ox) * V.px_scale), top = device_edge((y0 + _oy) * V.px_scale);
  const int right = device_edge((x0 + width + _ox) * V.px_scale);
  const int bottom = device_edge((y0 + height + _oy) * V.px_scale);
  fill(surface, SDL_Rect{left, top, std::max(1, right - left), std::max(1, bottom - top)}, _pixel(color));
}

double Renderer::font(double base) const { return fx::hud_font_px(base, V.px_scale, V.css_scale, 14); }

double Renderer::vt_font(double base) const { return fx::vt_font_px(base, V.px_scale, V.css_scale); }

double Renderer::draw_text(std::string_view s, std::string_view family, double size, double x, double y,
                           std::string_view color, std::string_view shadow, double d, Align align, Baseline baseline) {
  const double width = fonts->measure(s, family, size);
  if (!surface || s.empty()) return width;
  double left = align == Align::center ? x - width / 2 : align == Align::right ? x - width : x;
  left = sn(left);
  double top = sn(y);
  if (baseline == Baseline::alphabetic) top -= fonts->ascent(family, size);
  auto blit = [&](std::string_view c, double dx) {
    auto img = fonts->render(s, family, size, _rgb(c));
    if (!img) return;
    SDL_Rect at{px((left + dx + _ox) * V.px_scale), px((top + dx + _oy) * V.px_scale), 0, 0};
    SDL_BlitSurface(img.get(), nullptr, surface, &at);
  };
  blit(shadow, d);
  blit(color, 0);
  return width;
}

double Renderer::text(std::string_view s, double x, double y, double base, std::string_view color, Align align,
                      std::string_view shadow, Baseline baseline) {
  const double size = font(base);
  // One pixel of the font's 8-pixel grid.
  const double d = std::trunc(size / 8);
  return draw_text(s, PS2P, size, x, y, color, shadow.empty() ? fx::PALETTE.bg : shadow, d, align, baseline);
}

double Renderer::label(std::string_view s, double x, double y, double base, std::string_view color, Align align,
                       Baseline baseline) {
  const double d = std::max(1.0, fx::js_round(2 * V.px_scale / V.css_scale)) / V.px_scale;
  return draw_text(s, VT, vt_font(base), x, y, color, fx::PALETTE.bg, d, align, baseline);
}

double Renderer::measure(std::string_view s, double base) { return fonts->measure(s, PS2P, font(base)); }

double Renderer::measure_label(std::string_view s, double base) { return fonts->measure(s, VT, vt_font(base)); }

void Renderer::stepped_shape(double x1, double y1, double x2, double y2, double cut, std::string_view color) {
  const double q = u();
  const int n = static_cast<int>(std::max(1.0, fx::js_round(cut / q)));
  for (int s = 0; s < n; ++s) {
    const double inset = (n - s) * q;
    rect(x1 + inset, y1 + s * q, (x2 - x1) - 2 * inset, q, color);
    rect(x1 + inset, y2 - (s + 1) * q, (x2 - x1) - 2 * inset, q, color);
  }
  rect(x1, y1 + n * q, x2 - x1, (y2 - n * q) - (y1 + n * q), color);
}

void Renderer::frame(double x1, double y1, double x2, double y2, double cut, std::string_view border,
                     std::string_view fill) {
  const double q2 = 2 * u();
  stepped_shape(x1, y1, x2, y2, cut, border);
  stepped_shape(x1 + q2, y1 + q2, x2 - q2, y2 - q2, cut, fill);
}

std::optional<fx::SpriteSize> Renderer::sprite(std::string_view key, double x, double y, double target_w,
                                               std::string_view mode) {
  const auto native = sprites->native_size(key);
  if (!native) return std::nullopt;
  const fx::SpriteSize sz = fx::sprite_draw_size(native->w, native->h, target_w * SZ, V.px_scale, fx::ART_PX);
  SDL_Surface* img = sprites->scaled(key, sz.k, mode);
  if (img && surface) {
    SDL_Rect at{px((sn(x - sz.w / 2) + _ox) * V.px_scale), px((sn(y - sz.h / 2) + _oy) * V.px_scale), 0, 0};
    SDL_BlitSurface(img, nullptr, surface, &at);
  }
  return sz;
}

std::optional<fx::SpriteSize> Renderer::sprite_or(std::string_view key, std::string_view fallback, double x, double y,
                                                  double target_w, std::string_view mode) {
  if (sprites->native_size(key)) return sprite(key, x, y, target_w, mode);
  return sprite(fallback, x, y, target_w, mode);
}

platform::SurfacePtr Renderer::make_pattern(std::string_view color, bool dense) const {
  if (!surface) return nullptr;
  platform::SurfacePtr p = make_keyed_surface(surface->w, surface->h);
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
  if (!surface) return;
  const bool dense = level == "half" || level == "dense";
  const auto key = std::make_tuple(std::string(color), std::string(dense ? "half" : "quarter"),
                                   static_cast<int>(tile_scale()), surface->w, surface->h);
  auto it = _pats.find(key);
  if (it == _pats.end()) it = _pats.emplace(key, make_pattern(color, dense)).first;
  if (!it->second) return;
  // Anchored to the screen, not to the rectangle, and moving with the shake.
  const int x0 = static_cast<int>(fx::js_round(x * V.px_scale)),
            x1 = static_cast<int>(fx::js_round((x + w) * V.px_scale));
  const int y0 = static_cast<int>(fx::js_round(y * V.px_scale)),
            y1 = static_cast<int>(fx::js_round((y + h) * V.px_scale));
  const int ox = px(_ox * V.px_scale), oy = px(_oy * V.px_scale);
  SDL_Rect previous;
  SDL_GetClipRect(surface, &previous);
  SDL_Rect want{x0 + ox, y0 + oy, x1 - x0, y1 - y0}, clip;
  if (!SDL_IntersectRect(&want, &previous, &clip)) return;
  SDL_SetClipRect(surface, &clip);
  SDL_Rect at{ox, oy, 0, 0};
  SDL_BlitSurface(it->second.get(), nullptr, surface, &at);
  SDL_SetClipRect(surface, &previous);
}

SDL_Surface* Renderer::dither_pattern(std::string_view level) {
  if (!surface) return nullptr;
  const std::string key = std::string(level) + ":" + std::to_string(static_cast<int>(tile_scale())) + ":" +
                          std::to_string(surface->w) + "x" + std::to_string(surface->h);
  if (key != _flash_key || !_flash) {
    _flash.reset();
    _flash = make_pattern(fx::PALETTE.cyan, level == "dense" || level == "half");
    _flash_key = key;
  }
  return _flash.get();
}

void Renderer::paint_sparse(std::string_view color) {
  // The pixels the "sparse" pattern would bring, written straight in: the
  // top-left cell of every tile of two cells, across the whole surface.
  const int c = static_cast<int>(tile_scale());
  const Uint32 pixel = _pixel(color);
  if (surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) {
    for (int y = 0; y < surface->h; y += 2 * c)
      for (int x = 0; x < surface->w; x += 2 * c) fill(surface, SDL_Rect{x, y, c, c}, pixel);
    return;
  }
  for (int y = 0; y < surface->h; ++y) {
    if (y % (2 * c) >= c) continue;
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; x += 2 * c)
      for (int i = x; i < std::min(x + c, surface->w); ++i) row[i] = pixel;
  }
}

std::pair<int, int> Renderer::shake_offset(const core::Game& g, RenderOptions opts) const {
  if (!(opts.shake && policy.shake && g.shake_ticks > 0)) return {0, 0};
  const auto [sx, sy] = SHAKE[static_cast<std::size_t>(g.shake_ticks % 6)];
  return {static_cast<int>(std::trunc(sx * u())), static_cast<int>(std::trunc(sy * u()))};
}

void Renderer::render(const core::Game* g, RenderOptions opts, SDL_Surface* target) {
  if (target) surface = target;
  if (!surface) return;
  // The background's sky is opaque and covers the whole target, so the
  // plain backdrop colour is only filled in without one.
  if (_bg) {
    // Never shaken; rebuilt only when the surface size or the scale changed.
    _bg->resize(surface->w, surface->h, tile_scale());
    _bg->draw(surface, 0);
  } else {
    SDL_FillRect(surface, nullptr, _pixel(fx::PALETTE.bg));
  }
  if (g) {
    std::tie(_ox, _oy) = shake_offset(*g, opts);
    try {
      draw_scene(*g);
    } catch (...) {
      _ox = _oy = 0;
      throw;
    }
    _ox = _oy = 0;
    if (policy.emp_flash && g->emp_flash_ticks > 12) paint_sparse(fx::PALETTE.cyan);
  }
  if (emp_outline > 0) draw_border_band(0, fx::PALETTE.cyan, "solid");
  if (vignette > 0) {
    const int bands = (vignette + 7) / 8;
    draw_border_band(0, fx::PALETTE.danger, "solid");
    if (bands >= 2) draw_border_band(1, fx::PALETTE.danger, "dither");
    if (bands >= 3) draw_border_band(2, fx::PALETTE.danger, "sparse");
  }
  if (g && opts.hud) {
    draw_banner();
    draw_hud(*g);
  }
}

}  // namespace vextaris::render
