// The contact sheet: every sprite at the size the game draws it, then the tiles in one
// sector's colours, on the backdrop, named.
#pragma once

#include <cstdint>
#include <vector>

#include "art_file.hpp"

namespace vextaris::spritegen {

// An RGBA image in memory, 0xRRGGBBAA per pixel.
struct Image {
  int w = 0;
  int h = 0;
  std::vector<std::uint32_t> px;

  Image(int w_, int h_, std::uint32_t fill)
      : w(w_), h(h_), px(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), fill) {}
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
};

inline constexpr std::uint32_t rgba(Rgb c, std::uint8_t a = 255) {
  return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | a;
}

// The sprite PNG: ART_PX x ART_PX source pixels per art pixel, transparent where the art is ".".
Image sprite_image(const Art& art);

// The whole sheet, one section per kind of sprite; `zoom` enlarges it by a whole factor.
Image contact_sheet(const std::vector<Art>& arts, int zoom);

}  // namespace vextaris::spritegen
