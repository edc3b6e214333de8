#pragma once
// Maps window pixels to the 960 x 680 logical picture and back.
#include <optional>
#include <string>
#include <utility>

#include "core/rules.hpp"

namespace vextaris::app {

using core::LOGICAL_H;
using core::LOGICAL_W;
inline constexpr int W = LOGICAL_W;
inline constexpr int H = LOGICAL_H;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct PointF {
  double x = 0, y = 0;
};

class Viewport {
 public:
  explicit Viewport(std::pair<int, int> logical = {LOGICAL_W, LOGICAL_H}, std::string mode = "auto");

  int lw, lh;
  std::string mode;  // "auto" or "integer"; anything else is pure best fit
  std::pair<int, int> window;
  Rect dest;

  Rect fit(int ww, int wh);
  // Absent outside the picture unless clamp, which pins to [0, lw] x [0, lh].
  std::optional<PointF> to_logical(PointF window_point, bool clamp = false) const;
};

}  // namespace vextaris::app
