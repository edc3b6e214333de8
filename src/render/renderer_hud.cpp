#include "render/renderer.hpp"

namespace vextaris::render {

void Renderer::draw_hud(const core::Game&) {}
void Renderer::draw_upgrade_row(const core::Game&) {}
void Renderer::draw_banner() {}
double Renderer::fit_label(const std::vector<std::string>&, double base, double) { return base; }
bool Renderer::card_holding() const { return false; }
bool Renderer::skip_card() { return false; }
void Renderer::end_card() {}
void Renderer::_start_banner(long long) {}

}  // namespace vextaris::render
