#pragma once
// The stepped rings effects are drawn with, block by block.
#include <vector>

namespace vextaris::fx {

// A block's offset from the ring's centre, in blocks: i across, j down.
struct Block {
  int i = 0;
  int j = 0;
  friend bool operator==(const Block&, const Block&) = default;
};
// Row-major blocks of the stepped ring of radius r, cached per radius; a
// radius of 0 or less is the centre block alone.
const std::vector<Block>& ring_blocks(int r);

}  // namespace vextaris::fx
