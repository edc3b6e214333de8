#include "app/window/damage.hpp"

#include <cstring>

namespace vextaris::app {

std::vector<RowRun> RowDamage::changed(const PixelView& now) {
  std::vector<RowRun> runs;
  if (now.w <= 0 || now.h <= 0) return runs;
  const std::size_t row_bytes = static_cast<std::size_t>(now.w) * sizeof(std::uint32_t);
  const bool all = kept_.empty() || w_ != now.w || h_ != now.h;
  if (all) {
    w_ = now.w, h_ = now.h;
    kept_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
  }
  for (int y = 0; y < now.h; ++y) {
    std::uint32_t* kept = kept_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
    const std::uint32_t* row = now.row(y);
    if (!all && std::memcmp(kept, row, row_bytes) == 0) continue;
    std::memcpy(kept, row, row_bytes);
    if (!runs.empty() && y - runs.back().end < MERGE_GAP)
      runs.back().end = y + 1;
    else
      runs.push_back({y, y + 1});
  }
  return runs;
}

}  // namespace vextaris::app
