/*
 * Defines App's story and upgrade methods without effects; story_done is true at once, whatever
 * was passed to show_story.
 */
#include "app/app.hpp"

namespace vextaris::app {

void App::show_story(std::string, std::vector<Page>, std::function<void()>) {}
bool App::story_done() const { return true; }
void App::story_advance(bool) {}
void App::story_tick() {}
void App::enter_upgrade_ui() {}
void App::upgrade_tick() {}
void App::pick_upgrade(int) {}
void App::set_up_idx(int) {}
void App::up_finish_typing() {}

}  // namespace vextaris::app
