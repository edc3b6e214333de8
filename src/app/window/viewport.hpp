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

  Rect fit(int ww, int wh);
  // Absent outside the picture unless clamp, which pins to [0, lw] x [0, lh].
  std::optional<PointF> to_logical(PointF window_point, bool clamp = false) const;
  // Where the picture lies in the window, and the window size it was fitted to.
  const Rect& dest() const { return dest_; }
  std::pair<int, int> window() const { return window_; }

 private:
  int lw_, lh_;
  std::string mode_;  // "auto" or "integer"; anything else is pure best fit
  std::pair<int, int> window_;
  Rect dest_;
};

}  // namespace vextaris::app
