/*
 * Keeps a grid of byte marks, one per 16 x 16 block of a picture, and turns them back into boxes
 * to redraw. The grid must be sized by reset before marking, since a default one has no cells.
 * Marks then gather until clear or the next reset; reading them out as boxes leaves them set.
 */
#include "render/dirty.hpp"

#include <algorithm>

namespace vextaris::render {

void Dirty::reset(int w, int h) {
  _w = std::max(0, w);
  _h = std::max(0, h);
  // Rounds up so that a partial cell at the edge counts: 40 pixels give 55 / 16 = 3 columns.
  _cols = (_w + CELL - 1) / CELL;
  _rows = (_h + CELL - 1) / CELL;
  _cells.assign(static_cast<std::size_t>(_cols) * static_cast<std::size_t>(_rows), 0);
}

void Dirty::add(const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  // In 64 bits: a rectangle may reach far past the picture.
  const long long x0 = std::max<long long>(0, r.x), y0 = std::max<long long>(0, r.y);
  const long long x1 = std::min<long long>(_w, static_cast<long long>(r.x) + r.w);
  const long long y1 = std::min<long long>(_h, static_cast<long long>(r.y) + r.h);
  if (x0 >= x1 || y0 >= y1) return;
  // x1 and y1 are exclusive, hence the - 1: x 0, w 16 marks column 0 alone, while x 15, w 2 marks
  // columns 0 and 1.
  const int c0 = static_cast<int>(x0 / CELL), c1 = static_cast<int>((x1 - 1) / CELL);
  const int r0 = static_cast<int>(y0 / CELL), r1 = static_cast<int>((y1 - 1) / CELL);
  for (int row = r0; row <= r1; ++row) {
    auto* cells = _cells.data() + static_cast<std::ptrdiff_t>(row) * _cols;
    std::fill(cells + c0, cells + c1 + 1, std::uint8_t{1});
  }
}

void Dirty::add_all() { std::fill(_cells.begin(), _cells.end(), std::uint8_t{1}); }

void Dirty::add(const Dirty& other) {
  // Grids with different cell counts cannot be matched cell by cell, so everything is marked: too
  // much is redrawn, not too little.
  if (other._cells.size() != _cells.size()) {
    add_all();
    return;
  }
  for (std::size_t i = 0; i < _cells.size(); ++i) _cells[i] |= other._cells[i];
}

void Dirty::clear() { std::fill(_cells.begin(), _cells.end(), std::uint8_t{0}); }

bool Dirty::empty() const {
  return std::none_of(_cells.begin(), _cells.end(), [](std::uint8_t c) { return c; });
}

// With no cells, both this and empty() are true.
bool Dirty::all() const {
  return std::all_of(_cells.begin(), _cells.end(), [](std::uint8_t c) { return c; });
}

bool Dirty::covers(int x, int y) const {
  if (x < 0 || y < 0 || x >= _w || y >= _h) return false;
  return _cells[static_cast<std::size_t>(y / CELL) * static_cast<std::size_t>(_cols) +
                static_cast<std::size_t>(x / CELL)];
}

std::vector<SDL_Rect> Dirty::rects() const {
  std::vector<SDL_Rect> out;
  // The boxes still open below the last row of cells, by their index in out.
  std::vector<std::size_t> open, next;
  for (int row = 0; row < _rows; ++row) {
    const auto* cells = _cells.data() + static_cast<std::ptrdiff_t>(row) * _cols;
    const int y = row * CELL, h = std::min(CELL, _h - y);
    next.clear();
    std::size_t o = 0;
    for (int c = 0; c < _cols;) {
      if (!cells[c]) {
        ++c;
        continue;
      }
      int e = c;
      while (e < _cols && cells[e]) ++e;
      const int x = c * CELL, w = std::min(e * CELL, _w) - x;
      // The open boxes are in order of x: skip those left of this run.
      while (o < open.size() && out[open[o]].x < x) ++o;
      // Both edges must match, or the taller box would cover unmarked cells.
      if (o < open.size() && out[open[o]].x == x && out[open[o]].w == w) {
        out[open[o]].h += h;
        next.push_back(open[o]);
        ++o;
      } else {
        next.push_back(out.size());
        out.push_back({x, y, w, h});
      }
      c = e;
    }
    // Only boxes that reached this row may grow in the next; a gap ends a box.
    open.swap(next);
  }
  return out;
}

}  // namespace vextaris::render
