#include "render/renderer.hpp"

namespace vextaris::render {

// The playfield and the screen-edge bands are drawn by the scene code, which
// arrives with the scene drawing; until then the frame shows the backdrop.
void Renderer::draw_scene(const core::Game&) {}
void Renderer::draw_border_band(int, std::string_view, std::string_view) {}

}  // namespace vextaris::render
