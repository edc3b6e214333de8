#include "render/bg.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "fx/rounding.hpp"
#include "platform/os.hpp"
#include "render/sprites.hpp"

namespace vextaris::render::bg {

namespace {

using platform::SurfacePtr;

// Far beyond any real window; keeps absurd sizes and scales from asking for
// gigabytes of layers (and from overflowing an int).
constexpr int MAX_SIDE = 1 << 13;
constexpr int MAX_SCALE = 64;
constexpr long long HALF_WRAP = 1'000'000'000;

int _clamp_int(double v, int lo, int hi) {
  if (!(v == v)) return lo;
  return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

int _ceil_div(int a, int b) { return (a + b - 1) / b; }

bool _opaque_tile(std::string_view name) { return std::find(OPAQUE.begin(), OPAQUE.end(), name) != OPAQUE.end(); }

Uint32 _map(const SDL_Surface* s, const fx::Rgb& c) {
  return SDL_MapRGB(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
}

Uint32 _key(const SDL_Surface* s) { return SDL_MapRGB(s->format, COLORKEY.r, COLORKEY.g, COLORKEY.b); }

// Nearest neighbour by a whole factor: every source pixel becomes a k x k
// block. Source and result are both 32-bit RGB888.
SurfacePtr _scaled(const SDL_Surface* src, int k, bool keyed) {
  if (!src) return nullptr;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, src->w * k, src->h * k, 32, SDL_PIXELFORMAT_RGB888));
  if (!out) return out;
  for (int y = 0; y < src->h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    auto* first = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * k * out->pitch);
    for (int x = 0; x < src->w; ++x) std::fill_n(first + x * k, k, in[x]);
    for (int r = 1; r < k; ++r)
      std::memcpy(static_cast<Uint8*>(out->pixels) + (y * k + r) * out->pitch, first,
                  static_cast<std::size_t>(out->w) * 4);
  }
  // Mostly see-through layers blit fastest run-length encoded.
  if (keyed) SDL_SetColorKey(out.get(), SDL_TRUE | SDL_RLEACCEL, _key(out.get()));
  return out;
}

void _blit(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  if (!src || !dst) return;
  SDL_Rect at{x, y, 0, 0};
  SDL_BlitSurface(src, nullptr, dst, &at);
}

// An opaque rectangle copied row by row where both images share one 32-bit
// format: SDL's own copy streams past the cache, and the blits that follow
// read the target straight back. Anything else goes through SDL.
void _copy(SDL_Surface* src, SDL_Rect from, SDL_Surface* dst, int x, int y) {
  if (!src || !dst || from.w <= 0 || from.h <= 0) return;
  const bool plain = src->format->format == dst->format->format && src->format->BytesPerPixel == 4 &&
                     !SDL_HasColorKey(src) && !SDL_MUSTLOCK(src) && !SDL_MUSTLOCK(dst);
  if (!plain) {
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(src, &from, dst, &at);
    return;
  }
  // Clipped as a blit is: to the source, then to the target's clip rectangle.
  if (from.x < 0) {
    x -= from.x;
    from.w += from.x;
    from.x = 0;
  }
  if (from.y < 0) {
    y -= from.y;
    from.h += from.y;
    from.y = 0;
  }
  from.w = std::min(from.w, src->w - from.x);
  from.h = std::min(from.h, src->h - from.y);
  if (from.w <= 0 || from.h <= 0) return;
  SDL_Rect want{x, y, from.w, from.h}, in;
  if (!SDL_IntersectRect(&want, &dst->clip_rect, &in)) return;
  const int sx = from.x + (in.x - want.x), sy = from.y + (in.y - want.y);
  for (int r = 0; r < in.h; ++r)
    std::memcpy(static_cast<Uint8*>(dst->pixels) + (in.y + r) * dst->pitch + in.x * 4,
                static_cast<const Uint8*>(src->pixels) + (sy + r) * src->pitch + sx * 4,
                static_cast<std::size_t>(in.w) * 4);
}

// n art pixels each written twice, as one 64-bit pair: the compiler
// vectorises it into interleaving stores.
void _widen_pairs(const Uint32* __restrict in, int n, Uint32* __restrict out) {
  for (int i = 0; i < n; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = in[i];
  }
}

// Device columns [x0, x1) of an art row widened k times into out (indexed
// by device column).
void _widen_row(const Uint32* in, int k, int x0, int x1, Uint32* out) {
  int x = x0;
  if (k == 2) {
    if (x & 1) {
      out[x] = in[x / 2];
      ++x;
    }
    const int pairs = (x1 - x) / 2;
    _widen_pairs(in + x / 2, pairs, out + x);
    x += pairs * 2;
    if (x < x1) out[x] = in[x / 2];
    return;
  }
  // The partial art pixel at the left edge, then whole ones.
  for (; x < x1 && x % k != 0; ++x) out[x] = in[x / k];
  for (int a = x / k; x + k <= x1; ++a, x += k) std::fill_n(out + x, k, in[a]);
  for (; x < x1; ++x) out[x] = in[x / k];
}

// Device rows [sy, sy + h) of an opaque art image scaled by k, onto dst from
// row dy down and from column 0; clipped as a blit of the scaled image is.
// Each art row is widened once into the first of its device rows inside the
// clip and the others copied from that one.
void _widen_rows(SDL_Surface* art, int k, int sy, int h, SDL_Surface* dst, int dy) {
  if (!art || !dst || h <= 0 || k <= 0) return;
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  h = std::min(h, art->h * k - sy);
  const SDL_Rect& clip = dst->clip_rect;
  const int y0 = std::max(dy, clip.y), y1 = std::min(dy + h, clip.y + clip.h);
  const int x0 = std::max(0, clip.x), x1 = std::min(art->w * k, clip.x + clip.w);
  if (y0 >= y1 || x0 >= x1) return;
  const bool plain = art->format->format == dst->format->format && art->format->BytesPerPixel == 4 &&
                     !SDL_MUSTLOCK(art) && !SDL_MUSTLOCK(dst);
  // Any other target: each device row widened into a row of the art's own
  // format and blitted, so that SDL converts every pixel as it did the
  // scaled image's.
  SurfacePtr row;
  if (!plain) {
    row.reset(SDL_CreateRGBSurfaceWithFormat(0, art->w * k, 1, 32, art->format->format));
    if (!row) return;
  }
  for (int ty = y0; ty < y1;) {
    const int r = (sy + ty - dy) / k;
    const int ty1 = std::min(y1, (r + 1) * k - sy + dy);
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(art->pixels) + r * art->pitch);
    if (plain) {
      auto* first = static_cast<Uint8*>(dst->pixels) + ty * dst->pitch;
      _widen_row(in, k, x0, x1, reinterpret_cast<Uint32*>(first));
      for (int t = ty + 1; t < ty1; ++t)
        std::memcpy(static_cast<Uint8*>(dst->pixels) + t * dst->pitch + x0 * 4, first + x0 * 4,
                    static_cast<std::size_t>(x1 - x0) * 4);
    } else {
      _widen_row(in, k, x0, x1, static_cast<Uint32*>(row->pixels));
      for (int t = ty; t < ty1; ++t) {
        SDL_Rect from{x0, 0, x1 - x0, 1}, at{x0, t, 0, 0};
        SDL_BlitSurface(row.get(), &from, dst, &at);
      }
    }
    ty = ty1;
  }
}

}  // namespace

Runs::Runs(const SDL_Surface* art) {
  if (!art || art->format->BytesPerPixel != 4) return;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(const_cast<SDL_Surface*>(art), &key) == 0;
  _w = art->w;
  _h = art->h;
  _format = art->format->format;
  _rows.reserve(static_cast<std::size_t>(_h) + 1);
  for (int y = 0; y < _h; ++y) {
    _rows.push_back(static_cast<int>(_spans.size()));
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(art->pixels) + y * art->pitch);
    for (int x = 0; x < _w;) {
      if (keyed && in[x] == key) {
        ++x;
        continue;
      }
      Span span{x, 0, _colours.size()};
      for (; x < _w && !(keyed && in[x] == key); ++x, ++span.n) _colours.push_back(in[x]);
      _spans.push_back(span);
    }
  }
  _rows.push_back(static_cast<int>(_spans.size()));
}

void Runs::draw(SDL_Surface* target, int k, int sy, int h, int dy) const {
  if (!target || _rows.empty() || k <= 0 || h <= 0) return;
  // Clipped to the scaled layer, then to the target's clip rectangle.
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  h = std::min(h, _h * k - sy);
  const SDL_Rect& clip = target->clip_rect;
  const int y0 = std::max(dy, clip.y), y1 = std::min(dy + h, clip.y + clip.h);
  const int x0 = std::max(0, clip.x), x1 = std::min(_w * k, clip.x + clip.w);
  if (y0 >= y1 || x0 >= x1) return;
  // The layer's colours in the target's own format, as a blit converts them.
  std::vector<Uint32> mapped;
  const bool same = target->format->format == _format;
  const bool wide = target->format->BytesPerPixel == 4;
  if (!same) {
    SDL_PixelFormat* from = SDL_AllocFormat(_format);
    if (!from) return;
    mapped.reserve(_colours.size());
    for (const Uint32 c : _colours) {
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(c, from, &r, &g, &b);
      mapped.push_back(SDL_MapRGB(target->format, r, g, b));
    }
    SDL_FreeFormat(from);
  }
  const Uint32* colours = same ? _colours.data() : mapped.data();
  const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
  if (SDL_MUSTLOCK(target) && !locked) return;
  auto device_row = [&](int ty) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + ty * target->pitch);
  };
  // An art row at a time: its spans are looked up once for all the device
  // rows it makes (fewer at a clipped edge).
  for (int ty = y0; ty < y1;) {
    const auto r = static_cast<std::size_t>((sy + ty - dy) / k);
    const int ty1 = std::min(y1, (static_cast<int>(r) + 1) * k - sy + dy);
    Uint32* first = device_row(ty);
    // The row's spans are in order of x: only those that reach into [x0, x1).
    const Span* stop = _spans.data() + _rows[r + 1];
    const Span* span =
        std::partition_point(_spans.data() + _rows[r], stop, [&](const Span& s) { return (s.x + s.n) * k <= x0; });
    for (; span != stop && span->x * k < x1; ++span) {
      const int a = std::max(span->x * k, x0), b = std::min((span->x + span->n) * k, x1);
      // One art pixel at a time, k device pixels wide (fewer at a clipped edge).
      for (int x = a, art = a / k; x < b; ++art) {
        const Uint32 c = colours[span->at + static_cast<std::size_t>(art - span->x)];
        const int end = std::min((art + 1) * k, b);
        if (wide) {
          for (; x < end; ++x) first[x] = c;
        } else {
          SDL_Rect px{x, ty, end - x, ty1 - ty};
          SDL_FillRect(target, &px, c);
          x = end;
        }
      }
      // The art row's other device rows: the same pixels again.
      if (wide)
        for (int t = ty + 1; t < ty1; ++t) {
          Uint32* row = device_row(t);
          for (int x = a; x < b; ++x) row[x] = first[x];
        }
    }
    ty = ty1;
  }
  if (locked) SDL_UnlockSurface(target);
}

void Runs::mark(Dirty& out, int k, int sy, int h, int dy) const {
  if (_rows.empty() || k <= 0 || h <= 0) return;
  // Clipped as draw clips, and to the picture's rows.
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  h = std::min(h, _h * k - sy);
  const int y0 = std::max(dy, 0), y1 = std::min(dy + h, out.height());
  if (y0 >= y1) return;
  // Which columns of cells each art row touches, one bit a column, worked
  // out once for this widening.
  constexpr int C = Dirty::CELL;
  const std::size_t words = static_cast<std::size_t>((_w * k + C - 1) / C + 63) / 64;
  if (_mask_k != k) {
    _mask_k = k;
    _masks.assign(words * static_cast<std::size_t>(_h), 0);
    for (int r = 0; r < _h; ++r) {
      std::uint64_t* bits = _masks.data() + static_cast<std::size_t>(r) * words;
      for (int i = _rows[static_cast<std::size_t>(r)]; i < _rows[static_cast<std::size_t>(r) + 1]; ++i) {
        const Span& span = _spans[static_cast<std::size_t>(i)];
        for (int c = span.x * k / C; c <= ((span.x + span.n) * k - 1) / C; ++c)
          bits[c / 64] |= std::uint64_t{1} << (c % 64);
      }
    }
  }
  // The art rows that start in one row of cells are marked together: one
  // box for each run of columns any of them touches.
  std::vector<std::uint64_t> band(words, 0);
  int band_top = y0, band_bottom = y0;
  auto flush = [&] {
    for (int c = 0; c < static_cast<int>(words) * 64;) {
      const std::uint64_t rest = band[static_cast<std::size_t>(c / 64)] >> (c % 64);
      if (rest == 0) {
        c = (c / 64 + 1) * 64;
        continue;
      }
      c += std::countr_zero(rest);
      int e = c;
      while (e < static_cast<int>(words) * 64 && (band[static_cast<std::size_t>(e / 64)] >> (e % 64) & 1)) ++e;
      out.add(SDL_Rect{c * C, band_top, (e - c) * C, band_bottom - band_top});
      c = e;
    }
    std::fill(band.begin(), band.end(), 0);
  };
  for (int r = (sy + y0 - dy) / k; r * k - sy + dy < y1; ++r) {
    const int top = std::max(y0, r * k - sy + dy);
    if (top / C != band_top / C) {
      flush();
      band_top = top;
    }
    band_bottom = std::min(y1, (r + 1) * k - sy + dy);
    const std::uint64_t* row = _masks.data() + static_cast<std::size_t>(r) * words;
    for (std::size_t w = 0; w < words; ++w) band[w] |= row[w];
  }
  flush();
}

std::uint32_t hash(std::int64_t a, std::int64_t b) {
  // Unsigned words: every product and sum wraps modulo 2^32.
  std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

int tile_scale(double px_scale) {
  const double v = (px_scale == 0 || !(px_scale == px_scale)) ? 1 : px_scale;
  // js_round: floor(x + 0.5), halves up.
  return _clamp_int(std::max(2.0, fx::js_round(v * 2)), 2, MAX_SCALE);
}

int sector_index(double sector) {
  if (!std::isfinite(sector)) return 0;
  const double m = std::fmod(std::floor(sector), 4.0);
  return static_cast<int>(m < 0 ? m + 4 : m);
}

int sector_index(std::string_view sector) {
  const std::string want = platform::ascii_lower(sector);
  for (std::size_t i = 0; i < SECTORS.size(); ++i)
    if (platform::ascii_lower(SECTORS[i]) == want) return static_cast<int>(i);
  return 0;
}

long long layer_offset(double half_ticks, Layer layer, long long period) {
  const Speed sp = SPEED[static_cast<std::size_t>(layer)];
  double h = std::floor(half_ticks);
  if (!(h > 0)) h = 0;
  h = std::min(h, 9.0e15);  // whole doubles, and a cast that stays defined
  const long long px = static_cast<long long>(std::floor(h * sp.n / (2.0 * sp.d)));
  return period > 0 ? px % period : px;
}

int swap_level(double t) {
  if (!(t >= 0)) return 0;
  const double step = std::floor(t / SWAP_TICKS);
  if (step >= SWAP_STEPS) return 16;
  return (static_cast<int>(step) + 1) * 16 / SWAP_STEPS;
}

std::array<std::optional<fx::Rgb>, TILE * TILE> tile_pixels(const TileSet& tiles, std::string_view name,
                                                            std::string_view sector) {
  std::array<std::optional<fx::Rgb>, TILE * TILE> out{};
  const SectorPalette* pal = tiles.palette(sector);
  const std::string_view art = tiles.pixels(name);
  if (!pal) return out;
  const bool opaque = _opaque_tile(name);
  const std::size_t n = std::min(art.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char c = art[i];
    if (c < '0' || c > '9') continue;  // "." and anything unreadable
    if (c == '0' && !opaque) continue;
    const auto role = static_cast<std::size_t>(c - '0');
    if (role >= pal->size()) continue;
    out[i] = fx::hex_to_rgb((*pal)[role]);
  }
  return out;
}

SkyCell sky_cell(int q, int r) {
  const std::uint32_t h = hash(q, r);
  const bool mirrored = h / 20 % 2 == 1;
  if (h % 5 == 0) return {"sky_b", mirrored};
  return {OPEN_SKY[h / 5 % OPEN_SKY.size()], mirrored};
}

Placements placements(int aw, int ah) {
  Placements p;
  const long long area = static_cast<long long>(aw) * ah;
  const auto x_room = static_cast<std::uint32_t>(std::max(1, aw - 16));
  const auto y_room = static_cast<std::uint32_t>(std::max(1, ah));
  // js_round: floor(x + 0.5), halves up.
  const int stars = static_cast<int>(std::max(6.0, fx::js_round(static_cast<double>(area) / 5200)));
  p.stars.reserve(static_cast<std::size_t>(stars));
  for (int s = 0; s < stars; ++s) {
    const std::uint32_t h = hash(s + 40, 5);
    p.stars.push_back(
        {h % 4 == 0 ? "star_a" : "star_b", static_cast<int>(h % x_room), static_cast<int>((h >> 9) % y_room)});
  }
  const auto cx_room = static_cast<std::uint32_t>(std::max(1, aw - 24));
  const int clusters = static_cast<int>(std::max(3.0, fx::js_round(static_cast<double>(area) / 9000)));
  p.nebulae.reserve(static_cast<std::size_t>(clusters) * 4);
  for (int k = 0; k < clusters; ++k) {
    const std::uint32_t g = hash(7LL * k + 3, 11);
    const int x = static_cast<int>(g % cx_room) - 8, y = static_cast<int>((g >> 10) % y_room);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        p.nebulae.push_back({hash(k, dx + 2 * dy) % 2 == 1 ? "nebula_a" : "nebula_b", x + TILE * dx, y + TILE * dy});
  }
  // Twice as many distant stars as near ones, but each only a few dim points.
  const int deep = static_cast<int>(std::max(12.0, fx::js_round(static_cast<double>(area) / 2600)));
  p.deep.reserve(static_cast<std::size_t>(deep));
  for (int s = 0; s < deep; ++s) {
    const std::uint32_t h = hash(s + 90, 13);
    p.deep.push_back(
        {(h >> 20) % 2 == 0 ? "deep_a" : "deep_b", static_cast<int>(h % x_room), static_cast<int>((h >> 9) % y_room)});
  }
  return p;
}

Bg::Bg(const TileSet& tiles) : tiles(tiles) {}

SDL_Surface* Bg::tile_image(int sector, std::string_view name, bool mirrored) {
  auto key = std::make_tuple(sector, std::string(name), mirrored);
  if (auto it = _tile_cache.find(key); it != _tile_cache.end()) return it->second.get();
  SurfacePtr img = make_keyed_surface(TILE, TILE);
  if (img) {
    const auto px = tile_pixels(tiles, name, SECTORS[static_cast<std::size_t>(sector)]);
    for (int y = 0; y < TILE; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(img->pixels) + y * img->pitch);
      for (int x = 0; x < TILE; ++x)
        if (const auto& c = px[static_cast<std::size_t>(y * TILE + x)])
          row[mirrored ? TILE - 1 - x : x] = _map(img.get(), *c);
    }
  }
  return _tile_cache.emplace(std::move(key), std::move(img)).first->second.get();
}

void Bg::paint_sector(int sector) {
  const Placements& where = _where;
  const std::vector<std::uint8_t>& clouds = _clouds;
  Slot& slot = _slots[static_cast<std::size_t>(sector)];
  slot = {};
  _slot_painted[static_cast<std::size_t>(sector)] = true;
  const int cols = _ceil_div(_aw, TILE), rows = _strip_h / TILE;
  const SectorPalette* pal = tiles.palette(SECTORS[static_cast<std::size_t>(sector)]);

  // Far: the sky. A set without the other scatters of open sky uses sky_a.
  SurfacePtr far = make_keyed_surface(_aw, _strip_h);
  if (far) {
    SDL_SetColorKey(far.get(), SDL_FALSE, 0);
    SDL_FillRect(far.get(), nullptr, pal ? _map(far.get(), fx::hex_to_rgb((*pal)[0])) : 0);
    for (int r = 0; r < rows; ++r)
      for (int q = 0; q < cols; ++q) {
        SkyCell cell = sky_cell(q, r);
        if (tiles.pixels(cell.tile).empty()) cell.tile = "sky_a";
        _blit(tile_image(sector, cell.tile, cell.mirrored), far.get(), q * TILE, r * TILE);
      }
  }
  // The stars over it and the distant ones, each again one strip higher so
  // that a star crossing the strip's bottom reappears at its top.
  auto star_strip = [&](const std::vector<Placement>& list) {
    SurfacePtr strip = make_keyed_surface(_aw, _strip_h);
    if (strip)
      for (const Placement& s : list) {
        _blit(tile_image(sector, s.tile), strip.get(), s.x, s.y);
        _blit(tile_image(sector, s.tile), strip.get(), s.x, s.y - _strip_h);
      }
    return strip;
  };
  SurfacePtr stars = star_strip(where.stars), deep = star_strip(where.deep);
  SurfacePtr mid = make_keyed_surface(_aw, _strip_h);
  if (mid && pal) {
    std::array<Uint32, 4> role{};
    for (std::size_t i = 1; i < role.size(); ++i) role[i] = _map(mid.get(), fx::hex_to_rgb((*pal)[i]));
    for (int y = 0; y < _strip_h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(mid->pixels) + y * mid->pitch);
      const std::uint8_t* in = clouds.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_aw);
      for (int x = 0; x < _aw; ++x)
        if (in[x] != 0) row[x] = role[std::min<std::size_t>(in[x], 3)];
    }
  }
  // Each rim shows on its column's outer side: the pillar is drawn over it.
  SurfacePtr left = make_keyed_surface(SIDE_W, PERIOD), right = make_keyed_surface(SIDE_W, PERIOD);
  for (int r = 0; r < static_cast<int>(PILLAR.size()); ++r) {
    SDL_Surface* pillar = tile_image(sector, PILLAR[static_cast<std::size_t>(r)]);
    if (left) {
      _blit(tile_image(sector, "rim_l"), left.get(), 0, TILE * r);
      _blit(pillar, left.get(), RIM_W, TILE * r);
    }
    if (right) {
      _blit(tile_image(sector, "rim_r"), right.get(), RIM_W, TILE * r);
      _blit(pillar, right.get(), 0, TILE * r);
    }
  }
  SurfacePtr frieze = make_keyed_surface(_aw, TILE);
  if (frieze)
    for (int q = 0; q < cols; ++q) _blit(tile_image(sector, "frieze"), frieze.get(), q * TILE, 0);

  slot.far = std::move(far);
  slot.deep = Runs(deep.get());
  slot.stars = Runs(stars.get());
  slot.mid = Runs(mid.get());
  slot.left = _scaled(left.get(), _S, true);
  slot.right = _scaled(right.get(), _S, true);
  slot.frieze = _scaled(frieze.get(), _S, true);
}

bool Bg::resize(int width, int height, double scale) {
  const double want = (scale == 0 || !(scale == scale)) ? 2 : scale;
  // js_round: floor(x + 0.5), halves up.
  const int s = _clamp_int(fx::js_round(want), 1, MAX_SCALE);
  const int w = std::clamp(width, 1, MAX_SIDE), h = std::clamp(height, 1, MAX_SIDE);
  if (_painted && w == _cw && h == _ch && s == _S) return false;
  _cw = w;
  _ch = h;
  _S = s;
  _aw = _ceil_div(w, s);
  _ah = _ceil_div(h, s);
  _strip_h = _ceil_div(_ah, TILE) * TILE;
  _scratch.reset();
  // Where things lie is the same in every sector; only the colours differ.
  _where = placements(_aw, _strip_h);
  _clouds = nebula_roles(tiles, _where.nebulae, _aw, _strip_h);
  _slots = {};
  _slot_painted = {};
  _painted = true;
  ++_builds;
  return true;
}

void Bg::set_sector(std::string_view sector, bool instant) { _switch(sector_index(sector), instant); }
void Bg::set_sector(double sector, bool instant) { _switch(sector_index(sector), instant); }

void Bg::_switch(int si, bool instant) {
  if (si == _cur && _swap_t < 0) return;
  // A change during a dissolve starts a new one from the previous target.
  _prev = instant ? si : _cur;
  _cur = si;
  _swap_t = instant ? -1 : 0;
  if (!instant) ++_swaps;
}

void Bg::update(double speed) {
  _half += speed < 1 ? 1 : 2;
  if (_half > HALF_WRAP) _half = 0;
  if (_swap_t >= 0) {
    ++_swap_t;
    if (swap_level(_swap_t) >= 16) _swap_t = -1;
  }
}

std::array<Bg::Piece, 2> Bg::_pieces(Layer layer, long long half) const {
  // The strips wrap with period _strip_h: its bottom `off` rows go on top.
  const int off = static_cast<int>(layer_offset(static_cast<double>(half), layer, _strip_h));
  return {{{(_strip_h - off) * _S, std::min(off, _ah) * _S, 0}, {0, (_ah - off) * _S, off * _S}}};
}

void Bg::draw_sector(SDL_Surface* target, int sector, std::optional<int> frieze_y, bool sky_only, int oy) {
  const Slot& slot = _slots[static_cast<std::size_t>(sector)];
  auto strip = [&](const auto& img, Layer layer) {
    for (const Piece& p : _pieces(layer, _half)) {
      if constexpr (std::is_same_v<std::decay_t<decltype(img)>, Runs>)
        img.draw(target, _S, p.sy, p.h, p.dy - oy);
      else
        _widen_rows(img.get(), _S, p.sy, p.h, target, p.dy - oy);
    }
  };
  strip(slot.far, Layer::far);
  strip(slot.deep, Layer::deep);
  strip(slot.stars, Layer::far);
  if (sky_only) return;
  strip(slot.mid, Layer::mid);
  const int off = static_cast<int>(layer_offset(static_cast<double>(_half), Layer::near, PERIOD));
  const int right_x = target->w - SIDE_W * _S;
  for (int row = off - PERIOD; row < _ah; row += PERIOD) {
    // Only the pillars that reach into the clip: a clipped blit of a
    // run-length image still walks its rows from the top.
    const int y = row * _S - oy;
    if (y >= target->clip_rect.y + target->clip_rect.h || y + PERIOD * _S <= target->clip_rect.y) continue;
    _blit(slot.left.get(), target, 0, y);
    _blit(slot.right.get(), target, right_x, y);
  }
  if (frieze_y && *frieze_y >= 0) _blit(slot.frieze.get(), target, 0, *frieze_y - oy);
}

void Bg::draw(SDL_Surface* surface, std::optional<int> frieze_y) { _draw(surface, frieze_y, false); }

void Bg::draw_sky(SDL_Surface* surface) { _draw(surface, std::nullopt, true); }

void Bg::_keep_shown() {
  for (int i = 0; i < static_cast<int>(SECTORS.size()); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const bool shown = i == _cur || (_swap_t >= 0 && i == _prev);
    if (shown && !_slot_painted[k]) paint_sector(i);
    if (!shown && _slot_painted[k]) {
      _slots[k] = {};
      _slot_painted[k] = false;
    }
  }
  // The dissolve's own frame is only needed while one runs.
  if (_swap_t < 0) _scratch.reset();
}

void Bg::_draw(SDL_Surface* surface, std::optional<int> frieze_y, bool sky_only) {
  if (!surface || !_painted) return;
  _keep_shown();
  if (_swap_t < 0) {
    draw_sector(surface, _cur, frieze_y, sky_only);
    return;
  }
  draw_sector(surface, _prev, frieze_y, sky_only);
  const int level = swap_level(_swap_t);
  if (level == 0) return;
  // The new sector is drawn one row of cells at a time into a band of that
  // height, and its revealed cells copied from there: only inside the clip
  // rectangle, and only the rows of cells that reveal any of it.
  const SDL_Rect clip = surface->clip_rect;
  if (SDL_RectEmpty(&clip)) return;
  const int cell = TILE * _S;
  if (!_scratch || _scratch->w != surface->w || _scratch->h != cell ||
      _scratch->format->format != surface->format->format) {
    _scratch.reset(
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, cell, surface->format->BitsPerPixel, surface->format->format));
    if (!_scratch) return;
  }
  const SectorPalette* pal = tiles.palette(SECTORS[static_cast<std::size_t>(_cur)]);
  // The layers cover the size they were built for; anything beyond stays backdrop.
  const bool beyond = pal && (surface->w > _aw * _S || surface->h > _ah * _S);
  const int q0 = clip.x / cell, q1 = _ceil_div(clip.x + clip.w, cell);
  for (int r = clip.y / cell; r * cell < clip.y + clip.h; ++r) {
    bool any = false;
    for (int q = q0; q < q1 && !any; ++q) any = BAYER4[static_cast<std::size_t>((r % 4) * 4 + q % 4)] < level;
    if (!any) continue;
    // The band's part of the clip, in the band's own rows.
    const int top = r * cell;
    const int y0 = std::max(clip.y, top), y1 = std::min(clip.y + clip.h, top + cell);
    const SDL_Rect in{clip.x, y0 - top, clip.w, y1 - y0};
    SDL_SetClipRect(_scratch.get(), &in);
    if (beyond) SDL_FillRect(_scratch.get(), &in, _map(_scratch.get(), fx::hex_to_rgb((*pal)[0])));
    draw_sector(_scratch.get(), _cur, frieze_y, sky_only, top);
    for (int q = q0; q < q1; ++q) {
      if (BAYER4[static_cast<std::size_t>((r % 4) * 4 + q % 4)] >= level) continue;
      _copy(_scratch.get(), SDL_Rect{q * cell, 0, cell, cell}, surface, q * cell, top);
    }
  }
}

void Bg::changes(Dirty& out, std::optional<int> frieze_y, bool sky_only) {
  const Shown now{_builds, _swaps, out.width(), out.height(), _cur, swapping(), frieze_y, sky_only, _half};
  const std::optional<Shown> was = std::exchange(_shown, now);
  if (!_painted || !was || was->builds != now.builds || was->swaps != now.swaps || was->w != now.w || was->h != now.h ||
      was->sector != now.sector || was->swapping || now.swapping || was->frieze_y != now.frieze_y ||
      was->sky_only != now.sky_only) {
    out.add_all();
    return;
  }
  auto moved = [&](Layer layer, long long period) {
    return layer_offset(static_cast<double>(was->half), layer, period) !=
           layer_offset(static_cast<double>(_half), layer, period);
  };
  // A layer of runs: where it lay and where it lies now.
  auto both = [&](const Runs Slot::*layer, Layer which) {
    _keep_shown();
    const Runs& runs = _slots[static_cast<std::size_t>(_cur)].*layer;
    for (const long long half : {was->half, _half})
      for (const Piece& p : _pieces(which, half)) runs.mark(out, _S, p.sy, p.h, p.dy);
  };
  // The opaque sky carries the stars, and covers the clouds and distant stars.
  if (moved(Layer::far, _strip_h)) {
    out.add(SDL_Rect{0, 0, _aw * _S, _ah * _S});
  } else {
    if (moved(Layer::deep, _strip_h)) both(&Slot::deep, Layer::deep);
    if (!sky_only && moved(Layer::mid, _strip_h)) both(&Slot::mid, Layer::mid);
  }
  if (!sky_only && moved(Layer::near, PERIOD)) {
    const int w = SIDE_W * _S;
    out.add(SDL_Rect{0, 0, w, out.height()});
    out.add(SDL_Rect{out.width() - w, 0, w, out.height()});
  }
}

std::unique_ptr<Bg> create(const TileSet& tiles) { return std::make_unique<Bg>(tiles); }

}  // namespace vextaris::render::bg
