/*
 * Defines App's game-over methods without effects: the action list is empty and the share message
 * is blank with false.
 */
#include "app/app.hpp"

namespace vextaris::app {

void App::render_game_over() {}
void App::enter_game_over() {}
void App::save_current_record() {}
void App::save_widget() {}
std::vector<std::string> App::over_actions() const { return {}; }
void App::move_over_focus(int) {}
void App::share_card() {}
std::pair<std::string, bool> App::share_message() const { return {"", false}; }

}  // namespace vextaris::app
