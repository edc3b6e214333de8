#pragma once
// Nearest-neighbour scaling of 32-bit pixels in our own code, for presenting
// through the plain window surface: a straight copy at 1:1; otherwise each
// source row once, by runs of replicated pixels when growing (whole factors
// are the even case) or a precomputed column map when shrinking, and copies
// of it for the rows that sample it again. Pure: plain pixel buffers only.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/window/viewport.hpp"

namespace vextaris::app {

// A view of 32-bit pixels; pitch in bytes, as SDL keeps it.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int w = 0, h = 0;
  int pitch = 0;

  std::uint32_t* row(int y) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y) * pitch);
  }
};

// The source index each of `dst` destination pixels samples: the one under
// the destination pixel's centre, floor((i + 0.5) * src / dst), as a GPU's
// nearest-texel sampling picks it. (SDL's own software stretch steps in 16.16
// fixed point and lands one pixel lower at exact ties and a few other places.)
std::vector<int> sample_map(int src, int dst);

// A run of rows, [begin, end).
struct RowRun {
  int begin = 0, end = 0;
  bool operator==(const RowRun&) const = default;
};

// Scales `src` into the dw x dh rectangle at (dx, dy) of `dst`; the rectangle
// must lie inside dst. Keeps its maps between calls of one size.
class Scaler {
 public:
  // With `surround`, pixels just outside the rectangle, within the 64-byte
  // lines its edges cut, may be written over with that value: whole lines
  // stream to memory at a fraction of the cost of partial ones. The window
  // passes its bar colour, which those pixels already hold.
  //
  // Only the destination rows that sample the source rows of `part` are
  // written (all of them by default); returns those rows of dst.
  RowRun scale(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh,
               std::optional<std::uint32_t> surround = std::nullopt,
               RowRun part = {0, std::numeric_limits<int>::max()});

  // Writes only the destination pixels that sample the source rectangle
  // `part` (cut to the source), with the values scale() puts there, and
  // returns them as a rectangle of dst: empty when none samples it, as a
  // shrunk picture skips some source pixels. Nothing beside it is touched.
  Rect scale_rect(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh, Rect part);

 private:
  // The column and row maps and the line buffer for scaling sw x sh to dw x dh.
  void prepare(int sw, int sh, int dw, int dh);
  // Source columns [s0, s1) of one row scaled into destination columns
  // [c0, c1) of the line buffer, which are the ones that sample them; the
  // pads are filled with `surround` when the whole row is scaled.
  void scale_line(const std::uint32_t* in, int s0, int s1, int c0, int c1, std::optional<std::uint32_t> surround);
  // Destination rows [y0, y1), columns [c0, c1) (sampling source columns
  // [s0, s1)) of the dw x dh picture at (dx, dy) of dst.
  void scale_block(const PixelView& src, const PixelView& dst, int dx, int dy, int dw, int dh, int s0, int s1, int c0,
                   int c1, int y0, int y1, std::optional<std::uint32_t> surround);

  int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
  std::vector<int> cols_, rows_;
  std::vector<int> starts_;            // where each source column's run begins
  int kmax_ = 0;                       // the longest run; 0 when shrinking or beyond 4
  static constexpr int LINE_PAD = 16;  // a 64-byte line of pixels on each side of the row
  std::vector<std::uint32_t> line_;    // one scaled row between two pads
};

// Fills the w x h rectangle at (x, y) of dst with one pixel value.
void fill_pixels(const PixelView& dst, int x, int y, int w, int h, std::uint32_t value);

}  // namespace vextaris::app
