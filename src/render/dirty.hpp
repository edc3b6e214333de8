#pragma once
// Which parts of a picture must be drawn again: cells of CELL x CELL device
// pixels, marked by the rectangles that changed. Coarse on purpose: marking
// is a few bit operations, and a frame is then redrawn and sent as a handful
// of boxes instead of hundreds of sprite-sized ones.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vextaris::render {

class Dirty {
 public:
  static constexpr int CELL = 16;

  Dirty() = default;
  Dirty(int w, int h) { reset(w, h); }
  // A w x h picture with nothing marked.
  void reset(int w, int h);
  int width() const { return _w; }
  int height() const { return _h; }

  // Marks every cell the rectangle touches; nothing outside the picture.
  void add(const SDL_Rect& r);
  void add_all();
  void add(const Dirty& other);  // of the same size
  void clear();
  bool empty() const;
  bool all() const;
  // Whether the pixel (x, y) lies in a marked cell.
  bool covers(int x, int y) const;

  // The marked cells as rectangles, clipped to the picture, in rows of
  // cells from the top: each row's runs of marked cells, a run joined with
  // the one just above it when both span the same columns.
  std::vector<SDL_Rect> rects() const;

 private:
  int _w = 0, _h = 0;
  int _cols = 0, _rows = 0;
  std::vector<std::uint8_t> _cells;  // _cols x _rows, 1 where marked
};

}  // namespace vextaris::render
