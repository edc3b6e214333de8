#include "app/window/scale.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

void Scaler::scale_line(const std::uint32_t* in, int sw, int dw, std::optional<std::uint32_t> surround) {
  std::uint32_t* line = line_.data() + LINE_PAD;
  switch (kmax_) {
    case 0:
      for (int x = 0; x < dw; ++x) line[x] = in[cols_[static_cast<std::size_t>(x)]];
      break;
    case 1: widen<1>(in, sw, starts_.data(), line); break;
    case 2: widen<2>(in, sw, starts_.data(), line); break;
    case 3: widen<3>(in, sw, starts_.data(), line); break;
    default: widen<4>(in, sw, starts_.data(), line); break;
  }
  if (surround) {
    std::fill_n(line - LINE_PAD, LINE_PAD, *surround);
    std::fill_n(line + dw, LINE_PAD, *surround);
  }
}

RowRun Scaler::scale(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh,
                     std::optional<std::uint32_t> surround, RowRun part) {
  part.begin = std::max(part.begin, 0);
  part.end = std::min(part.end, src.h);
  if (dw <= 0 || dh <= 0 || src.w <= 0 || src.h <= 0 || part.begin >= part.end) return {dy, dy};

  if (dw == src.w && dh == src.h) {
    for (int y = part.begin; y < part.end; ++y) put_row(dst.row(dy + y) + dx, src.row(y), dw);
    end_streaming();
    return {dy + part.begin, dy + part.end};
  }

  if (sw_ != src.w || sh_ != src.h || dw_ != dw || dh_ != dh) prepare(src.w, src.h, dw, dh);
  std::uint32_t* line = line_.data() + LINE_PAD;

  // The destination rows that sample the part: the row map never falls.
  const auto first = std::lower_bound(rows_.begin(), rows_.end(), part.begin);
  const auto last = std::lower_bound(first, rows_.end(), part.end);
  const int y0 = static_cast<int>(first - rows_.begin()), y1 = static_cast<int>(last - rows_.begin());

  // Each source row is scaled once into the line buffer; every destination
  // row that samples it is a copy of that line.
  int prev_src = -1;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = dst.row(dy + y);
    std::uint32_t* out = row + dx;
    const int sy = rows_[static_cast<std::size_t>(y)];
    if (sy != prev_src) {
      scale_line(src.row(sy), src.w, dw, surround);
      prev_src = sy;
    }
    int head = 0, tail = 0;
    if (surround) {
      // Out to the 64-byte lines around the picture's edges, where the row has room.
      const int h = static_cast<int>((reinterpret_cast<std::uintptr_t>(out) & 63) / sizeof(std::uint32_t));
      const int t =
          static_cast<int>((64 - (reinterpret_cast<std::uintptr_t>(out + dw) & 63)) % 64 / sizeof(std::uint32_t));
      if (h <= dx) head = h;
      if (t <= dst.w - dx - dw) tail = t;
    }
    put_row(out - head, line - head, head + dw + tail);
  }
  end_streaming();
  return {dy + y0, dy + y1};
}

}  // namespace vextaris::app
