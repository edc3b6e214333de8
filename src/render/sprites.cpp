/*
 * Loads sprite images, reduces them to one pixel per art cell, and builds recoloured and enlarged
 * versions on request. Each stage feeds the next: load gives the art, derived alters a copy of it,
 * and scaled enlarges either one. Results are kept in a cache for each stage, which owns the
 * surfaces; callers get plain pointers they must not free. Transparency is a key colour, not
 * alpha, so every surface made here shares one 32-bit format and pixels can be copied as raw
 * numbers.
 */
#include "render/sprites.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fx/colour.hpp"
#include "fx/sizing.hpp"
#include "platform/paths.hpp"

namespace vextaris::render {

using platform::SurfacePtr;

// Comes back filled with the key colour, so any pixel a caller leaves unwritten is transparent.
// The result is null if SDL cannot create the surface.
SurfacePtr make_keyed_surface(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
  if (!s) return s;
  const std::uint32_t key = SDL_MapRGB(s->format, COLORKEY.r, COLORKEY.g, COLORKEY.b);
  SDL_FillRect(s.get(), nullptr, key);
  SDL_SetColorKey(s.get(), SDL_TRUE, key);
  return s;
}

namespace {

// Images with more pixels than this are not worth building; a guard against
// absurd scale factors, far above any real use.
constexpr long long MAX_PIXELS = 1LL << 26;

// Valid for formats of four bytes a pixel alone. pitch counts bytes, so the row is found on a byte
// pointer before the cast. Nothing checks x and y.
std::uint32_t& _px(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Same-format copy of an art image, row by row.
SurfacePtr _copy(SDL_Surface* src) {
  // Both sides need the four-byte keyed format. Copying by rows allows the two pitches to differ.
  SurfacePtr out = make_keyed_surface(src->w, src->h);
  if (!out) return out;
  for (int y = 0; y < src->h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch,
                static_cast<const std::uint8_t*>(src->pixels) + y * src->pitch, static_cast<std::size_t>(src->w) * 4);
  return out;
}

}  // namespace

Sprites::Sprites(std::filesystem::path folder)
    : folder_(folder.empty() ? platform::asset_path({"sprites"}) : std::move(folder)) {}

// A failed load is stored as null, so a missing file is tried once and not on every draw.
SDL_Surface* Sprites::load(std::string_view name) {
  if (auto it = art_.find(name); it != art_.end()) return it->second.get();
  SurfacePtr art;
  const std::string file = (folder_ / (std::string(name) + ".png")).string();
  SurfacePtr decoded(IMG_Load(file.c_str()));
  SurfacePtr rgba(decoded ? SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
  if (rgba) {
    const int w = rgba->w, h = rgba->h;
    // One source pixel per art cell, just below and right of its centre: no averaging.
    const int aw = std::max(1, w / fx::ART_PX), ah = std::max(1, h / fx::ART_PX);
    art = make_keyed_surface(aw, ah);
    if (art && SDL_LockSurface(rgba.get()) == 0) {
      for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x) {
          // The limits matter for an image smaller than one cell, which still yields one art
          // pixel.
          const int sx = std::min(w - 1, fx::ART_PX * x + 2), sy = std::min(h - 1, fx::ART_PX * y + 2);
          Uint8 r, g, b, a;
          SDL_GetRGBA(_px(rgba.get(), sx, sy), rgba->format, &r, &g, &b, &a);
          // Alpha becomes all or nothing: from 128 up the pixel is opaque, below that the key
          // colour stays.
          if (a >= 128) _px(art.get(), x, y) = SDL_MapRGB(art->format, r, g, b);
        }
      SDL_UnlockSurface(rgba.get());
    } else {
      art.reset();
    }
  }
  // Taken before the move: the surface keeps its address when the cache takes ownership.
  SDL_Surface* result = art.get();
  art_.emplace(std::string(name), std::move(art));
  return result;
}

// The size is counted in whole cells, so leftover pixels at the image's edge are not included. An
// empty result also tells the renderer that no such sprite exists.
std::optional<NativeSize> Sprites::native_size(std::string_view name) {
  SDL_Surface* art = load(name);
  if (!art) return std::nullopt;
  return NativeSize{art->w * fx::ART_PX, art->h * fx::ART_PX};
}

// ghost, gray and a colour starting with # change the opaque pixels; any other mode gives a plain
// copy. The cached art itself is never altered.
SDL_Surface* Sprites::derived(std::string_view name, std::string_view mode) {
  auto key = std::make_pair(std::string(name), std::string(mode));
  if (auto it = derived_.find(key); it != derived_.end()) return it->second.get();
  SDL_Surface* art = load(name);
  SurfacePtr out = art ? _copy(art) : nullptr;
  if (out) {
    const std::uint32_t keyc = SDL_MapRGB(out->format, COLORKEY.r, COLORKEY.g, COLORKEY.b);
    const fx::Rgb flat = fx::hex_to_rgb(mode);
    const bool is_flat = !mode.empty() && mode.front() == '#';
    const std::uint32_t flat_px =
        SDL_MapRGB(out->format, static_cast<Uint8>(flat.r), static_cast<Uint8>(flat.g), static_cast<Uint8>(flat.b));
    for (int y = 0; y < out->h; ++y)
      for (int x = 0; x < out->w; ++x) {
        std::uint32_t& p = _px(out.get(), x, y);
        if (p == keyc) continue;
        if (mode == "ghost") {
          // Clears every second pixel in a checkerboard, so the background shows through without
          // blending.
          if ((x + y) % 2 == 0) p = keyc;
        } else if (mode == "gray") {
          Uint8 r, g, b;
          SDL_GetRGB(p, out->format, &r, &g, &b);
          // The weighted brightness is cut to 0.35, so pure white, 255, becomes 89.
          const auto v = static_cast<Uint8>((0.299 * r + 0.587 * g + 0.114 * b) * 0.35);
          p = SDL_MapRGB(out->format, v, v, v);
        } else if (is_flat) {
          p = flat_px;
        }
      }
  }
  SDL_Surface* result = out.get();
  derived_.emplace(std::move(key), std::move(out));
  return result;
}

SDL_Surface* Sprites::scaled(std::string_view name, double k, std::string_view mode) {
  // Truncated, at least 1.
  const int f = (std::isnan(k) || k < 1) ? 1 : static_cast<int>(std::min(k, 65536.0));
  // The key holds the truncated factor, so 2.0 and 2.7 share one surface. NaN and anything below 1
  // count as 1, and the upper limit keeps the conversion to int in range.
  auto key = std::make_tuple(std::string(name), f, std::string(mode));
  if (auto it = scaled_.find(key); it != scaled_.end()) return it->second.get();
  SDL_Surface* src = mode.empty() ? load(name) : derived(name, mode);
  if (!src) return nullptr;
  const long long w = static_cast<long long>(src->w) * f, h = static_cast<long long>(src->h) * f;
  // The product is taken in 64 bits, so it can be compared before any surface is made. Refused
  // sizes are not cached and give null on each call.
  if (w * h > MAX_PIXELS) return nullptr;
  SurfacePtr out = make_keyed_surface(static_cast<int>(w), static_cast<int>(h));
  if (!out) return nullptr;
  // Nearest neighbour by whole factors: each art pixel becomes an f x f block.
  for (int y = 0; y < out->h; ++y) {
    const std::uint32_t* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) + (y / f) * src->pitch);
    // With f at 3, columns 0 to 2 read source pixel 0 and columns 3 to 5 read pixel 1.
    // Key-coloured pixels are copied like the rest and stay transparent.
    for (int x = 0; x < out->w; ++x) _px(out.get(), x, y) = row[x / f];
  }
  SDL_Surface* result = out.get();
  scaled_.emplace(std::move(key), std::move(out));
  return result;
}

}  // namespace vextaris::render
