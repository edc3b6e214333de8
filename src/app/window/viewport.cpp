#include "app/window/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace vextaris::app {

Viewport::Viewport(std::pair<int, int> logical, std::string mode)
    : lw(logical.first),
      lh(logical.second),
      mode(std::move(mode)),
      window{logical},
      dest{0, 0, logical.first, logical.second} {}

Rect Viewport::fit(int ww, int wh) {
  ww = std::max(1, ww);
  wh = std::max(1, wh);
  const double best = std::min(static_cast<double>(ww) / lw, static_cast<double>(wh) / lh);
  int w, h;
  if (best >= 1) {
    const double k = std::floor(best + 1e-09);
    // Whole-factor scaling while it fills at least 3/4 of the best fit.
    if (mode == "integer" || (mode == "auto" && k / best >= 0.75)) {
      w = static_cast<int>(lw * k);
      h = static_cast<int>(lh * k);
    } else {
      w = static_cast<int>(std::trunc(lw * best));
      h = static_cast<int>(std::trunc(lh * best));
    }
  } else {
    w = std::max(1, static_cast<int>(std::trunc(lw * best)));
    h = std::max(1, static_cast<int>(std::trunc(lh * best)));
  }
  w = std::min(w, ww);
  h = std::min(h, wh);
  window = {ww, wh};
  dest = {(ww - w) / 2, (wh - h) / 2, w, h};
  return dest;
}

std::optional<PointF> Viewport::to_logical(PointF p, bool clamp) const {
  const double x = (p.x - dest.x) * lw / dest.w;
  const double y = (p.y - dest.y) * lh / dest.h;
  if (x >= 0 && x < lw && y >= 0 && y < lh) return PointF{x, y};
  if (!clamp) return std::nullopt;
  return PointF{std::clamp(x, 0.0, static_cast<double>(lw)), std::clamp(y, 0.0, static_cast<double>(lh))};
}

}  // namespace vextaris::app
