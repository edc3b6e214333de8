#include "render/banners.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vextaris::render {

void Banners::start(long long wave, bool slide) {
  fx::BannerPlan plan = fx::banner_plan(static_cast<double>(wave));
  const int duration = fx::banner_length(plan, slide);
  play(std::move(plan), duration, wave);
}

void Banners::play(fx::BannerPlan plan, double duration, long long wave) {
  plan_ = std::move(plan);
  hold_ = plan_.kind != "wave";
  duration_ = duration;
  t_ = 0;
  wave_ = wave;
}

void Banners::advance() {
  if (t_ < duration_) t_ += 1;
}

bool Banners::skip(bool slide) {
  if (!holding()) return false;
  const double typed_at =
      (slide ? fx::BANNER_IN : 0) + std::ceil(static_cast<double>(fx::count_chars(plan_.lines)) / fx::TYPE_RATE);
  // The first key shows all the text; the second starts the slide-out, or
  // closes the card at once without the slide.
  if (t_ < typed_at) {
    t_ = typed_at;
  } else {
    t_ = std::max(t_, duration_ - (slide ? fx::BANNER_OUT : 0));
  }
  return true;
}

void Banners::end() {
  if (hold_) t_ = duration_;
}

void Banners::reset() {
  t_ = duration_ = fx::BANNER_TICKS;
  hold_ = false;
  plan_ = fx::banner_plan(1);
}

}  // namespace vextaris::render
