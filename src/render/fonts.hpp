#pragma once
// The two pixel fonts, opened per whole pixel size and rendered 1-bit, so every
// glyph pixel has exactly the asked colour. Rendered texts are cached.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "fx/colour.hpp"

namespace vextaris::render {

struct FontFamily {
  std::string_view key;
  std::string_view file;
};
// The two families by key.
inline constexpr std::string_view PS2P = "ps2p";  // wide 8 x 8: titles, numbers, HUD values
inline constexpr std::string_view VT = "vt";      // narrow terminal: labels, story and banner lines
inline constexpr std::array<FontFamily, 2> FAMILIES{{
    {PS2P, "press-start-2p-latin.ttf"},
    {VT, "vt323-latin.ttf"},
}};

// The cache is emptied whole when a new text finds it this full.
inline constexpr std::size_t _TEXT_CACHE_MAX = 512;

// Whole pixel size of a font: halves go to the even neighbour, at least 1.
int font_px(double size);

class Fonts {
 public:
  // folder holds the font files; empty means the game's assets/fonts.
  explicit Fonts(std::filesystem::path folder = {});
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // family: a key of FAMILIES or a file name of one. Throws std::invalid_argument
  // for anything else, std::runtime_error when the file cannot be opened.
  TTF_Font* get_font(std::string_view family, double size);
  int measure(std::string_view text, std::string_view family, double size);
  int ascent(std::string_view family, double size);
  // Glyph pixels in color, the rest keyed out. Shared: blit it, never draw into it.
  std::shared_ptr<SDL_Surface> render(std::string_view text, std::string_view family, double size, fx::Rgb color);

  std::size_t text_cache_size() const { return texts_.size(); }

 private:
  struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  };
  std::filesystem::path folder_;
  bool ttf_started_ = false;
  std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
  std::unordered_map<std::string, std::shared_ptr<SDL_Surface>> texts_;
  std::unordered_map<std::string, int> widths_;  // measured texts, kept like texts_
  // The cache key of a text in one font and size, built in key_: asked for
  // every text of every frame, it allocates nothing once key_ is long enough.
  const std::string& text_key(std::string_view family, int px, std::string_view text);
  std::string key_;
  // The font asked for last: a frame asks for the same one many times running.
  std::string last_family_;
  int last_px_ = 0;
  TTF_Font* last_font_ = nullptr;
};

}  // namespace vextaris::render
