#pragma once
// The banner at the start of a wave on its timeline: which plan plays, how
// far in it is, and whether it is a card that holds the game.
#include "fx/banner.hpp"

namespace vextaris::render {

class Banners {
 public:
  // The banner of a wave from its first tick.
  void start(long long wave, bool slide);
  // Any plan for `duration` ticks from its first; a plan that is not a plain
  // wave banner holds the game.
  void play(fx::BannerPlan plan, double duration, long long wave = 1);
  // One tick on, up to the end.
  void advance();
  // Straight to tick t.
  void seek(double t) { t_ = t; }
  // True while a card holds the game.
  bool holding() const { return hold_ && t_ < duration_; }
  // The player's skip: finishes the typing, or starts the slide-out (ends the
  // card at once without the slide); true when a card was holding.
  bool skip(bool slide);
  // Closes a card at once; a plain banner plays on.
  void end();
  // Nothing showing, the first wave's plan ready.
  void reset();

  double t() const { return t_; }
  double duration() const { return duration_; }
  long long wave() const { return wave_; }
  bool hold() const { return hold_; }
  const fx::BannerPlan& plan() const { return plan_; }

 private:
  double t_ = fx::BANNER_TICKS;
  double duration_ = fx::BANNER_TICKS;
  long long wave_ = 1;
  fx::BannerPlan plan_ = fx::banner_plan(1);
  bool hold_ = false;
};

}  // namespace vextaris::render
