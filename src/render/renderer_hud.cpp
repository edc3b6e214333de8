#include "render/renderer.hpp"

namespace vextaris::render {

// Banner and HUD arrive with the HUD drawing.
void Renderer::draw_banner(const core::Game&) {}
void Renderer::draw_hud(const core::Game&) {}

}  // namespace vextaris::render
