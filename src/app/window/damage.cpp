#include "app/window/damage.hpp"

#include <algorithm>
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

namespace {

long long _area(const Rect& r) { return static_cast<long long>(r.w) * r.h; }

Rect _around(const Rect& a, const Rect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

}  // namespace

std::vector<Rect> join_rects(std::span<const Rect> rects, long long slack) {
  std::vector<Rect> in;
  in.reserve(rects.size());
  for (const Rect& r : rects)
    if (r.w > 0 && r.h > 0) in.push_back(r);
  std::sort(in.begin(), in.end(), [](const Rect& a, const Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  // Top to bottom, each rectangle tries the latest few boxes still near
  // enough above it, so many rectangles on one line stay cheap; a box whose
  // gap to this row already costs more than the slack never joins a later one.
  constexpr int TRIED = 8;
  std::vector<Rect> out;
  std::vector<std::size_t> open;  // indices into out, in the order they began
  for (const Rect& r : in) {
    bool joined = false;
    int tried = 0;
    for (std::size_t k = open.size(); k-- > 0 && tried < TRIED;) {
      Rect& b = out[open[k]];
      if (static_cast<long long>(r.y - (b.y + b.h)) * b.w > slack) {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      ++tried;
      const Rect both = _around(b, r);
      if (_area(both) - _area(b) - _area(r) <= slack) {
        b = both;
        joined = true;
        break;
      }
    }
    if (!joined) {
      open.push_back(out.size());
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace vextaris::app
