#pragma once
// Which rows of the picture changed since the one shown before it. A menu or
// a paused game sends the screen next to nothing; a playfield sends the rows
// where something moved. Or, where the caller knows what changed, its
// rectangles joined into fewer boxes. Pure: plain pixel buffers only.
#include <cstdint>
#include <span>
#include <vector>

#include "app/window/scale.hpp"

namespace vextaris::app {

class RowDamage {
 public:
  // Unchanged rows shorter than this between two changed runs are sent with
  // them: one rectangle costs less than two.
  static constexpr int MERGE_GAP = 8;

  // The runs of rows of `now` that differ from the picture last given, in
  // order; every row when there was none, its size differs, or after
  // forget(). Keeps `now` as the picture to compare the next one with.
  std::vector<RowRun> changed(const PixelView& now);

  // The screen no longer shows the kept picture, or the caller says what
  // changed: the next one is all new, and the copy's memory is given back.
  void forget() { std::vector<std::uint32_t>().swap(kept_); }

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint32_t> kept_;  // w_ x h_, rows packed
};

// The changed rectangles as fewer boxes that cover them: two join where the
// box around both covers at most `slack` pixels more than the two do
// (overlaps counted twice), as each rectangle sent and scaled has a cost of
// its own beside its pixels. Empty rectangles go.
std::vector<Rect> join_rects(std::span<const Rect> rects, long long slack);

}  // namespace vextaris::app
