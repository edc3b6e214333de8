/*
 * Defines two App demo methods with empty bodies; calls change nothing.
 */
#include "app/app.hpp"

namespace vextaris::app {

void App::new_demo(bool) {}
void App::run_attract(bool) {}

}  // namespace vextaris::app
