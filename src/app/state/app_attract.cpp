#include "app/state/app.hpp"
#include "core/autopilot.hpp"

namespace vextaris::app {

void App::new_demo(bool reduce) {
  renderer_->reset();
  nlohmann::json options = game_options();
  options["difficulty"] = "NORMAL";
  // Its events only paint: no sound, no hit-stop, nothing saved.
  demo_ = std::make_unique<core::Game>(options, random_source(),
                                       [this](const core::GameEvent& e) { renderer_->on_event(e, true); });
  demo_ticks_ = 0;
  demo_over_ticks_ = 0;
  if (!reduce) return;
  // A still picture should show a game under way, not an empty field, and
  // carry no explosions or floating scores.
  for (int i = 0; i < DEMO_PREROLL; ++i) demo_->step(core::autopilot_input(*demo_));
  renderer_->reset();
}

void App::run_attract(bool reduce) {
  if (!demo_) new_demo(reduce);
  if (reduce) return;
  const core::Input in = core::autopilot_input(*demo_);
  if (in.emp) demo_->emp();
  demo_->step(in);
  ++demo_ticks_;
  if (demo_->over) ++demo_over_ticks_;
  if (demo_ticks_ > DEMO_MAX_TICKS || demo_over_ticks_ > DEMO_OVER_TICKS) new_demo(false);
}

}  // namespace vextaris::app
