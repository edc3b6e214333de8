/*
 * Builds a stepped ring by testing each block of the square around the centre, and keeps it in a
 * process-wide cache guarded by a mutex.
 */
#include "fx/ring_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "fx/rounding.hpp"

namespace vextaris::fx {

const std::vector<Block>& ring_blocks(int r) {
  static std::mutex lock;
  static std::map<int, std::vector<Block>> cache;
  if (r < 0) r = 0;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(r);
  if (it != cache.end()) return it->second;
  std::vector<Block> blocks;
  if (r == 0) {
    blocks.push_back({0, 0});
  } else {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) {
        const double ai = std::abs(i), aj = std::abs(j);
        // The largest term gives an octagon: for r = 2, (2, 1) measures 3 / 1.42 = 2.11 and is
        // kept, while (2, 2) measures 2.82, rounds to 3 and is left out.
        const double d = std::max({ai, aj, (ai + aj) / 1.42});
        if (js_round(d) == r) blocks.push_back({i, j});
      }
  }
  // Map nodes do not move, so the reference outlives the lock and later insertions.
  return cache.emplace(r, std::move(blocks)).first->second;
}

}  // namespace vextaris::fx
