#include "render/renderer.hpp"

namespace vextaris::render {

std::string_view tint_for(std::string_view) { return fx::PALETTE.gold; }

void Renderer::draw_scene(const core::Game&) {}
void Renderer::draw_boss(const core::Game&) {}
void Renderer::draw_beam(const core::Hazard&) {}
void Renderer::dashed_box(double, double, double, double, std::string_view, long long) {}
void Renderer::chevron(double, double, int, double, std::string_view) {}
void Renderer::draw_wind(const core::Game&) {}
void Renderer::block_ring(double, double, int, double, std::string_view, bool) {}
void Renderer::draw_explosion(const Explosion&) {}
void Renderer::draw_border_band(int, std::string_view, std::string_view) {}

}  // namespace vextaris::render
