#pragma once
// Sprite PNGs reduced to their art grid, keyed to one transparent colour and
// handed out scaled by whole factors. Every image is built once and kept.
#include <SDL.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/sdl_ptr.hpp"

namespace vextaris::render {

// Hard on/off transparency: every see-through pixel is exactly this colour.
inline constexpr SDL_Color COLORKEY{255, 0, 255, 255};

// An opaque 32-bit surface of w x h filled with COLORKEY and keyed by it.
platform::SurfacePtr make_keyed_surface(int w, int h);

struct NativeSize {
  int w = 0;
  int h = 0;
  friend bool operator==(const NativeSize&, const NativeSize&) = default;
};

class Sprites {
 public:
  // folder holds <name>.png; empty means the game's assets/sprites.
  explicit Sprites(std::filesystem::path folder = {});
  // Where the PNGs are read from; other images of the game's art live there too.
  const std::filesystem::path& folder() const { return folder_; }

  // The art-resolution image; null when the file is missing or unreadable
  // (remembered, so each file is tried once).
  SDL_Surface* load(std::string_view name);
  // Art size times 4, the size the sizing rule expects; absent when missing.
  std::optional<NativeSize> native_size(std::string_view name);
  // mode: "ghost", "gray" or a "#rrggbb" silhouette colour.
  SDL_Surface* derived(std::string_view name, std::string_view mode);
  // Art size times k (truncated, at least 1), with an optional mode.
  SDL_Surface* scaled(std::string_view name, double k, std::string_view mode = {});

  // Images are shared: callers blit them and never draw into them.
  Sprites(const Sprites&) = delete;
  Sprites& operator=(const Sprites&) = delete;

 private:
  std::filesystem::path folder_;
  std::map<std::string, platform::SurfacePtr, std::less<>> art_;
  std::map<std::pair<std::string, std::string>, platform::SurfacePtr> derived_;
  std::map<std::tuple<std::string, int, std::string>, platform::SurfacePtr> scaled_;
};

}  // namespace vextaris::render
