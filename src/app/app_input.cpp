/*
 * Defines App's event, focus, key and mouse handlers with empty bodies, so input leaves the state
 * alone. _logical returns no point for any position.
 */
#include "app/app.hpp"

namespace vextaris::app {

void App::handle_event(const SDL_Event&) {}
void App::on_focus_lost() {}
void App::on_focus_gained() {}
void App::on_key_down(const SDL_KeyboardEvent&) {}
void App::on_initials_key(std::string_view) {}
void App::on_mouse_motion(const SDL_MouseMotionEvent&) {}
void App::on_mouse_down(const SDL_MouseButtonEvent&) {}
void App::on_mouse_up(const SDL_MouseButtonEvent&) {}
std::optional<PointF> App::_logical(PointF, bool) { return std::nullopt; }

}  // namespace vextaris::app
