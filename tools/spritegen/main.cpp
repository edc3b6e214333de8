// spritegen: turns the art text files into the game's sprite PNGs, the tiles into C++ data,
// or all of it into one contact sheet.
//
//   spritegen OUT_DIR ART.txt...                 writes OUT_DIR/<name>.png for each file
//   spritegen --tiles OUT.cpp TILE.txt...        writes the tile set, role art only
//   spritegen --sheet OUT.png [--zoom N] ART.txt...   writes the contact sheet
//
// Every file is checked before anything is written; any problem names its file and line and
// makes the exit status 1, so broken art breaks the build.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "art_file.hpp"
#include "sheet.hpp"
#include "tile_source.hpp"

namespace sg = vextaris::spritegen;

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

bool save_png(const sg::Image& img, const std::string& path) {
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surf(
      SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surf) {
    std::fprintf(stderr, "spritegen: %s: %s\n", path.c_str(), SDL_GetError());
    return false;
  }
  for (int y = 0; y < img.h; ++y) {
    auto* row = static_cast<std::uint8_t*>(surf->pixels) + y * surf->pitch;
    for (int x = 0; x < img.w; ++x) {
      const std::uint32_t c = img.px[static_cast<std::size_t>(y * img.w + x)];
      row[x * 4 + 0] = static_cast<std::uint8_t>(c >> 24);
      row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 16);
      row[x * 4 + 2] = static_cast<std::uint8_t>(c >> 8);
      row[x * 4 + 3] = static_cast<std::uint8_t>(c);
    }
  }
  if (IMG_SavePNG(surf.get(), path.c_str()) != 0) {
    std::fprintf(stderr, "spritegen: %s: %s\n", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

bool save_text(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (out.flush()) return true;
  std::fprintf(stderr, "spritegen: %s: cannot write\n", path.c_str());
  return false;
}

// A tile's name becomes a C++ string literal and a word in the renderer's lookups.
bool plain_name(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: spritegen OUT_DIR ART.txt...\n"
               "       spritegen --tiles OUT.cpp TILE.txt...\n"
               "       spritegen --sheet OUT.png [--zoom N] ART.txt...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string sheet_path;
  std::string tiles_path;
  std::string out_dir;
  int zoom = 1;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--sheet" && i + 1 < args.size()) {
      sheet_path = args[++i];
    } else if (args[i] == "--tiles" && i + 1 < args.size()) {
      tiles_path = args[++i];
    } else if (args[i] == "--zoom" && i + 1 < args.size()) {
      zoom = std::atoi(args[++i].c_str());
      if (zoom < 1 || zoom > 16) return usage();
    } else if (sheet_path.empty() && tiles_path.empty() && out_dir.empty()) {
      out_dir = args[i];
    } else {
      files.push_back(args[i]);
    }
  }
  const int outputs = !sheet_path.empty() + !tiles_path.empty() + !out_dir.empty();
  if (files.empty() || outputs != 1) return usage();

  std::vector<sg::Art> arts;
  bool ok = true;
  for (const auto& f : files) {
    try {
      sg::Art art = sg::read_art(f);
      // Sprites are drawn in their own colours, tiles in a sector's: neither stands in
      // for the other, and only the sheet shows both.
      std::string bad = sg::check_size(art);
      if (bad.empty() && !out_dir.empty() && art.roles) bad = "is role art, a tile, not a sprite";
      if (bad.empty() && !tiles_path.empty() && !art.roles) bad = "is not role art, so not a tile";
      if (bad.empty() && !tiles_path.empty() && !plain_name(art.name)) {
        bad = "is no tile name (lower-case letters, digits and _)";
      }
      if (!bad.empty()) {
        std::fprintf(stderr, "%s:1: %s %s\n", f.c_str(), art.name.c_str(), bad.c_str());
        ok = false;
        continue;
      }
      arts.push_back(std::move(art));
    } catch (const sg::ArtError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ok = false;
    }
  }
  if (!ok) return 1;

  if (!sheet_path.empty()) return save_png(sg::contact_sheet(arts, zoom), sheet_path) ? 0 : 1;
  if (!tiles_path.empty()) return save_text(sg::tile_source(arts), tiles_path) ? 0 : 1;
  for (const auto& art : arts) {
    if (!save_png(sg::sprite_image(art), out_dir + "/" + art.name + ".png")) ok = false;
  }
  return ok ? 0 : 1;
}
