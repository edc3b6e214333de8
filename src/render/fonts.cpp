/*
 * Turns a family, a size and a text into a cached SDL image or a width. Both paths round the size
 * with font_px, take the font from get_font, and build a key in the shared buffer key_ before they
 * look in texts_ or widths_. SDL_ttf starts when the first font is opened, and opened fonts stay
 * open until the destructor. The font asked for last is remembered, which skips the map lookup.
 */
#include "render/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/paths.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/sprites.hpp"

namespace vextaris::render {

namespace {

std::string_view _file_of(std::string_view family) {
  for (const FontFamily& f : FAMILIES)
    if (f.key == family || f.file == family) return f.file;
  throw std::invalid_argument("unknown font family: " + std::string(family));
}

}  // namespace

int font_px(double size) {
  if (!(size >= 1)) return 1;  // NaN too
  // Far beyond any screen; keeps the cast defined.
  if (size > 4096) return 4096;
  const double lo = std::floor(size), frac = size - lo;
  double n = lo;
  // Only an odd lower neighbour moves up on an exact half: 2.5 gives 2, 3.5 gives 4.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(lo, 2.0) != 0)) n = lo + 1;
  return std::max(1, static_cast<int>(n));
}

Fonts::Fonts(std::filesystem::path folder)
    : folder_(folder.empty() ? platform::asset_path({"fonts"}) : std::move(folder)) {}

Fonts::~Fonts() {
  texts_.clear();
  // Fonts must be closed while SDL_ttf is still running, so the map is emptied before TTF_Quit
  // rather than left to the member destructors.
  fonts_.clear();
  // SDL_ttf counts its starts; this undoes ours only.
  if (ttf_started_) TTF_Quit();
}

TTF_Font* Fonts::get_font(std::string_view family, double size) {
  const int px = font_px(size);
  // The bare pointer stays good because fonts_ loses no entry before the destructor.
  if (last_font_ && px == last_px_ && family == last_family_) return last_font_;
  const std::string file(_file_of(family));
  // Keyed by file, so a family's key and its file name share one open font.
  auto key = std::make_pair(file, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    // The caller's own spelling is kept, since the shortcut above compares with that and not with
    // the file.
    last_family_.assign(family);
    last_px_ = px;
    return last_font_ = it->second.get();
  }
  if (!ttf_started_) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    ttf_started_ = true;
  }
  const std::string path = (folder_ / file).string();
  TTF_Font* font = TTF_OpenFont(path.c_str(), px);
  if (!font) throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
  fonts_.emplace(std::move(key), std::unique_ptr<TTF_Font, FontCloser>(font));
  last_family_.assign(family);
  last_px_ = px;
  return last_font_ = font;
}

const std::string& Fonts::text_key(std::string_view family, int px, std::string_view text) {
  key_.assign(_file_of(family));
  // The zero bytes keep the fields apart: without them size 1 with text "2x" and size 12 with text
  // "x" would make the same key.
  key_ += '\0';
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%d", px);
  key_.append(digits, static_cast<std::size_t>(std::max(0, n)));
  key_ += '\0';
  key_ += text;
  return key_;
}

int Fonts::measure(std::string_view text, std::string_view family, double size) {
  TTF_Font* font = get_font(family, size);
  // Measuring runs the font's hinting program: the HUD and the floats ask
  // for the same few texts every frame.
  const std::string& key = text_key(family, font_px(size), text);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  int w = 0, h = 0;
  // A failed measurement gives 0 and is not cached, so the next call tries again.
  if (TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return 0;
  if (widths_.size() >= _TEXT_CACHE_MAX) widths_.clear();
  widths_.emplace(key, w);
  return w;
}

int Fonts::ascent(std::string_view family, double size) { return TTF_FontAscent(get_font(family, size)); }

std::shared_ptr<SDL_Surface> Fonts::render(std::string_view text, std::string_view family, double size, fx::Rgb color) {
  TTF_Font* font = get_font(family, size);
  std::string& key = key_;
  text_key(family, font_px(size), text);
  // The colour is part of the key because it is baked into the image's pixels. This extends key_
  // in place, so nothing may call text_key again before the emplace below.
  for (int c : {color.r, color.g, color.b}) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", c);
    key += '\0';
    key.append(digits, static_cast<std::size_t>(std::max(0, n)));
  }
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  // Emptied whole: no partial eviction to keep track of.
  if (texts_.size() >= _TEXT_CACHE_MAX) texts_.clear();

  const SDL_Color fg{static_cast<Uint8>(color.r), static_cast<Uint8>(color.g), static_cast<Uint8>(color.b), 255};
  // An empty text skips SDL_ttf and becomes an image 0 wide and as high as the font.
  platform::SurfacePtr glyphs(text.empty() ? nullptr : TTF_RenderUTF8_Solid(font, std::string(text).c_str(), fg));
  const int w = glyphs ? glyphs->w : 0;
  const int h = glyphs ? glyphs->h : TTF_FontHeight(font);
  platform::SurfacePtr out = make_keyed_surface(w, h);
  if (!out) throw std::runtime_error(std::string("cannot make a text image: ") + SDL_GetError());
  // Text the colour of the key would vanish; such text gets black as its key.
  std::uint32_t keyc = SDL_MapRGB(out->format, COLORKEY.r, COLORKEY.g, COLORKEY.b);
  const std::uint32_t ink = SDL_MapRGB(out->format, fg.r, fg.g, fg.b);
  if (ink == keyc) {
    keyc = SDL_MapRGB(out->format, 0, 0, 0);
    // The background has to be filled with the new key too, or it would keep the old key's colour
    // and show.
    SDL_FillRect(out.get(), nullptr, keyc);
    SDL_SetColorKey(out.get(), SDL_TRUE, keyc);
  }
  // Solid rendering is 8-bit: index 0 is the background, anything else glyph.
  if (glyphs && SDL_LockSurface(glyphs.get()) == 0) {
    for (int y = 0; y < h; ++y) {
      // Pitch counts bytes and may exceed the row's width, so rows are found in bytes before the
      // cast to 32-bit pixels.
      const auto* src = static_cast<const std::uint8_t*>(glyphs->pixels) + y * glyphs->pitch;
      auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
      for (int x = 0; x < w; ++x)
        if (src[x] != 0) dst[x] = ink;
    }
    SDL_UnlockSurface(glyphs.get());
  }
  // The cache and the caller now share ownership: emptying texts_ later does not free an image
  // somebody still holds.
  std::shared_ptr<SDL_Surface> shared(out.release(), platform::SdlDeleter{});
  texts_.emplace(key, shared);
  return shared;
}

}  // namespace vextaris::render
