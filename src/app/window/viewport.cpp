/*
 * Fits a fixed-size picture, centred, into a window and maps window points back through the
 * rectangle the last fit left, so fit must follow each resize.
 */
#include "app/window/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace vextaris::app {

Viewport::Viewport(std::pair<int, int> logical, std::string mode)
    : lw_(logical.first),
      lh_(logical.second),
      mode_(std::move(mode)),
      window_{logical},
      dest_{0, 0, logical.first, logical.second} {}

Rect Viewport::fit(int ww, int wh) {
  ww = std::max(1, ww);
  wh = std::max(1, wh);
  const double best = std::min(static_cast<double>(ww) / lw_, static_cast<double>(wh) / lh_);
  int w, h;
  if (best >= 1) {
    // In "auto", a best fit of 1.3 keeps factor 1 (1 / 1.3 = 0.77), while 1.4 stretches (0.71).
    const double k = std::floor(best + 1e-09);
    // Whole-factor scaling while it fills at least 3/4 of the best fit.
    if (mode_ == "integer" || (mode_ == "auto" && k / best >= 0.75)) {
      w = static_cast<int>(lw_ * k);
      h = static_cast<int>(lh_ * k);
    } else {
      w = static_cast<int>(std::trunc(lw_ * best));
      h = static_cast<int>(std::trunc(lh_ * best));
    }
  } else {
    // At least one pixel, since to_logical divides by these: 960 x 680 in a 1 x 1000 window gives
    // height 0.7, cut to 0.
    w = std::max(1, static_cast<int>(std::trunc(lw_ * best)));
    h = std::max(1, static_cast<int>(std::trunc(lh_ * best)));
  }
  w = std::min(w, ww);
  h = std::min(h, wh);
  window_ = {ww, wh};
  dest_ = {(ww - w) / 2, (wh - h) / 2, w, h};
  return dest_;
}

std::optional<PointF> Viewport::to_logical(PointF p, bool clamp) const {
  const double x = (p.x - dest_.x) * lw_ / dest_.w;
  const double y = (p.y - dest_.y) * lh_ / dest_.h;
  if (x >= 0 && x < lw_ && y >= 0 && y < lh_) return PointF{x, y};
  if (!clamp) return std::nullopt;
  // A clamped point can equal lw_ or lh_, one past the last pixel.
  return PointF{std::clamp(x, 0.0, static_cast<double>(lw_)), std::clamp(y, 0.0, static_cast<double>(lh_))};
}

}  // namespace vextaris::app
