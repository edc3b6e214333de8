#include "render/bg.hpp"

namespace vextaris::render::bg {

Bg::Bg(const TileSet& tiles) : tiles(tiles) {}
bool Bg::resize(int, int, double) { return false; }
void Bg::set_sector(std::string_view, bool) {}
void Bg::set_sector(double, bool) {}
void Bg::update(double) {}
void Bg::draw(SDL_Surface*, std::optional<int>) {}

std::unique_ptr<Bg> create(const TileSet& tiles) { return std::make_unique<Bg>(tiles); }

}  // namespace vextaris::render::bg
