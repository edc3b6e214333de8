#include "render/renderer.hpp"

namespace vextaris::render {

void Renderer::on_event(std::string_view, const nlohmann::json&, bool) {}
void Renderer::update(const core::Game*, UpdateOptions) {}
void Renderer::add_float(double, double, std::string, std::string_view) {}
bool Renderer::consume_hit_stop() { return false; }

}  // namespace vextaris::render
