#include "app/window/scale.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vextaris::app {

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

namespace {

// A row into the frame that goes to the screen: written, never read back
// here, so on x86 it bypasses the cache (the frame is larger than it, and
// the stores need not fetch the old pixels first).
void put_row(std::uint32_t* out, const std::uint32_t* in, int n) {
#if defined(__SSE2__)
  int i = 0;
  while (i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0) {
    out[i] = in[i];
    ++i;
  }
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  for (; i < n; ++i) out[i] = in[i];
#else
  std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
#endif
}

// The streamed rows are all out before the frame is shown.
void end_streaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// One source row widened into `out`: source pixel i fills the run from
// starts[i] to starts[i + 1]. Every pixel is written K times, the longest run,
// and the next one writes over what its own run does not need, so the loop
// has no branch and no store waits for the one before; `out` needs K - 1
// pixels of slack at its end.
template <int K>
void widen(const std::uint32_t* in, int n, const int* starts, std::uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = in[i];
    std::uint32_t* o = out + starts[i];
    for (int k = 0; k < K; ++k) o[k] = v;
  }
}

// The destination pixels [first, end) that sample source pixels [begin,
// end): a sample map never falls.
std::pair<int, int> _sampling(const std::vector<int>& map, int begin, int end) {
  const auto first = std::lower_bound(map.begin(), map.end(), begin);
  const auto last = std::lower_bound(first, map.end(), end);
  return {static_cast<int>(first - map.begin()), static_cast<int>(last - map.begin())};
}

}  // namespace

void Scaler::prepare(int sw, int sh, int dw, int dh) {
  cols_ = sample_map(sw, dw);
  rows_ = sample_map(sh, dh);
  sw_ = sw, sh_ = sh, dw_ = dw, dh_ = dh;
  // Growing sideways, every source pixel covers a run of 1 to kmax_
  // pixels, which begins at the first destination pixel that samples it.
  std::vector<int> runs(static_cast<std::size_t>(sw), 0);
  for (int c : cols_) ++runs[static_cast<std::size_t>(c)];
  kmax_ = *std::max_element(runs.begin(), runs.end());
  starts_.assign(runs.size(), 0);
  for (std::size_t i = 1; i < runs.size(); ++i) starts_[i] = starts_[i - 1] + runs[i - 1];
  if (dw < sw || kmax_ > 4) kmax_ = 0;
  line_.assign(static_cast<std::size_t>(dw) + 2 * LINE_PAD, 0);
}

void Scaler::scale_line(const std::uint32_t* in, int s0, int s1, int c0, int c1,
                        std::optional<std::uint32_t> surround) {
  std::uint32_t* line = line_.data() + LINE_PAD;
  // Growing, source column s0's run begins at c0, so widening from there
  // lands every run where the whole row would put it.
  switch (kmax_) {
    case 0:
      for (int x = c0; x < c1; ++x) line[x] = in[cols_[static_cast<std::size_t>(x)]];
      break;
    case 1: widen<1>(in + s0, s1 - s0, starts_.data() + s0, line); break;
    case 2: widen<2>(in + s0, s1 - s0, starts_.data() + s0, line); break;
    case 3: widen<3>(in + s0, s1 - s0, starts_.data() + s0, line); break;
    default: widen<4>(in + s0, s1 - s0, starts_.data() + s0, line); break;
  }
  if (surround) {
    std::fill_n(line - LINE_PAD, LINE_PAD, *surround);
    std::fill_n(line + dw_, LINE_PAD, *surround);
  }
}

void Scaler::scale_block(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh, int s0, int s1,
                         int c0, int c1, int y0, int y1, std::optional<std::uint32_t> surround) {
  // Whole rows stream past the cache; a few pixels of a row are cheaper
  // stored plainly than as partial lines of a streaming store.
  const bool whole = c0 == 0 && c1 == dw;
  const auto copy = [whole](std::uint32_t* out, const std::uint32_t* in, int n) {
    if (whole)
      put_row(out, in, n);
    else
      std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
  };

  if (dw == src.w && dh == src.h) {
    for (int y = y0; y < y1; ++y) copy(dst.row(dy + y) + dx + c0, src.row(y) + c0, c1 - c0);
    if (whole) end_streaming();
    return;
  }

  std::uint32_t* line = line_.data() + LINE_PAD;
  // Each source row is scaled once into the line buffer; every destination
  // row that samples it is a copy of that line.
  int prev_src = -1;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = dst.row(dy + y);
    std::uint32_t* out = row + dx;
    const int sy = rows_[static_cast<std::size_t>(y)];
    if (sy != prev_src) {
      scale_line(src.row(sy), s0, s1, c0, c1, whole ? surround : std::nullopt);
      prev_src = sy;
    }
    int head = 0, tail = 0;
    if (whole && surround) {
      // Out to the 64-byte lines around the picture's edges, where the row has room.
      const int h = static_cast<int>((reinterpret_cast<std::uintptr_t>(out) & 63) / sizeof(std::uint32_t));
      const int t =
          static_cast<int>((64 - (reinterpret_cast<std::uintptr_t>(out + dw) & 63)) % 64 / sizeof(std::uint32_t));
      if (h <= dx) head = h;
      if (t <= dst.w - dx - dw) tail = t;
    }
    copy(out + c0 - head, line + c0 - head, head + (c1 - c0) + tail);
  }
  if (whole) end_streaming();
}

RowRun Scaler::scale(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh,
                     std::optional<std::uint32_t> surround, RowRun part) {
  part.begin = std::max(part.begin, 0);
  part.end = std::min(part.end, src.h);
  if (dw <= 0 || dh <= 0 || src.w <= 0 || src.h <= 0 || part.begin >= part.end) return {dy, dy};

  if (dw == src.w && dh == src.h) {
    scale_block(src, dst, dx, dy, dw, dh, 0, src.w, 0, dw, part.begin, part.end, surround);
    return {dy + part.begin, dy + part.end};
  }

  if (sw_ != src.w || sh_ != src.h || dw_ != dw || dh_ != dh) prepare(src.w, src.h, dw, dh);
  const auto [y0, y1] = _sampling(rows_, part.begin, part.end);
  scale_block(src, dst, dx, dy, dw, dh, 0, src.w, 0, dw, y0, y1, surround);
  return {dy + y0, dy + y1};
}

Rect Scaler::scale_rect(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh, Rect part) {
  const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
  const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(part.x) + part.w, src.w));
  const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(part.y) + part.h, src.h));
  if (dw <= 0 || dh <= 0 || x0 >= x1 || y0 >= y1) return {dx, dy, 0, 0};

  if (dw == src.w && dh == src.h) {
    scale_block(src, dst, dx, dy, dw, dh, x0, x1, x0, x1, y0, y1, std::nullopt);
    return {dx + x0, dy + y0, x1 - x0, y1 - y0};
  }

  if (sw_ != src.w || sh_ != src.h || dw_ != dw || dh_ != dh) prepare(src.w, src.h, dw, dh);
  const auto [c0, c1] = _sampling(cols_, x0, x1);
  const auto [r0, r1] = _sampling(rows_, y0, y1);
  if (c0 >= c1 || r0 >= r1) return {dx, dy, 0, 0};
  scale_block(src, dst, dx, dy, dw, dh, x0, x1, c0, c1, r0, r1, std::nullopt);
  return {dx + c0, dy + r0, c1 - c0, r1 - r0};
}

}  // namespace vextaris::app
