/*
 * Scales 32-bit pixels by nearest neighbour, copying whole rows where it can. Equal sizes and
 * whole factors need no tables; other sizes use column and row maps that Scaler keeps until a size
 * changes. Nothing is clipped, so the target rectangle must lie inside dst.
 */
#include "app/scale.hpp"

#include <algorithm>
#include <cstring>

namespace vextaris::app {

// From 4 to 6 pixels the map is 0, 1, 1, 2, 3, 3. With dst at 0 or below it is empty and the
// division never runs.
std::vector<int> sample_map(int src, int dst) {
  std::vector<int> map(static_cast<std::size_t>(std::max(dst, 0)));
  for (int i = 0; i < dst; ++i) {
    // floor((i + 0.5) * src / dst) in whole numbers, exact at every size.
    const long long s = ((2LL * i + 1) * src) / (2LL * dst);
    map[static_cast<std::size_t>(i)] = static_cast<int>(std::min<long long>(s, src - 1));
  }
  return map;
}

void fill_pixels(const PixelView& dst, int x, int y, int w, int h, std::uint32_t value) {
  for (int r = y; r < y + h; ++r) std::fill_n(dst.row(r) + x, w, value);
}

void Scaler::scale(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh) {
  if (dw <= 0 || dh <= 0 || src.w <= 0 || src.h <= 0) return;
  const std::size_t row_bytes = static_cast<std::size_t>(dw) * sizeof(std::uint32_t);

  if (dw == src.w && dh == src.h) {
    for (int y = 0; y < dh; ++y) std::memcpy(dst.row(dy + y) + dx, src.row(y), row_bytes);
    return;
  }

  // Both axes must share the factor, since k is used for width and height alike.
  if (dw % src.w == 0 && dh % src.h == 0 && dw / src.w == dh / src.h) {
    // A whole factor: widen each source row once, then copy it down.
    const int k = dw / src.w;
    for (int y = 0; y < src.h; ++y) {
      const std::uint32_t* in = src.row(y);
      std::uint32_t* out = dst.row(dy + y * k) + dx;
      for (int x = 0; x < src.w; ++x) std::fill_n(out + x * k, k, in[x]);
      for (int r = 1; r < k; ++r) std::memcpy(dst.row(dy + y * k + r) + dx, out, row_bytes);
    }
    return;
  }

  if (sw_ != src.w || sh_ != src.h || dw_ != dw || dh_ != dh) {
    cols_ = sample_map(src.w, dw);
    rows_ = sample_map(src.h, dh);
    sw_ = src.w, sh_ = src.h, dw_ = dw, dh_ = dh;
  }
  const std::uint32_t* prev = nullptr;
  // No source row is -1, so the first row is always sampled and prev is set before any copy.
  int prev_src = -1;
  for (int y = 0; y < dh; ++y) {
    std::uint32_t* out = dst.row(dy + y) + dx;
    const int sy = rows_[static_cast<std::size_t>(y)];
    if (sy == prev_src) {
      // Neighbouring rows that sample the same source row are one copy.
      std::memcpy(out, prev, row_bytes);
      continue;
    }
    const std::uint32_t* in = src.row(sy);
    for (int x = 0; x < dw; ++x) out[x] = in[cols_[static_cast<std::size_t>(x)]];
    // Points into dst itself, so a repeated row is copied from the one just written.
    prev = out;
    prev_src = sy;
  }
}

}  // namespace vextaris::app
