// The clouds of the backdrop's middle layer, as roles per art pixel. A
// cluster's four tiles drawn side by side read as four bricks; drawn as puffs
// pulled together, blurred and dithered, they read as one cloud.
#include <algorithm>

#include "render/bg.hpp"

namespace vextaris::render::bg {

namespace {

// How far each puff is pulled towards its cluster's middle, and how far it
// may stray from there, in art pixels.
constexpr int PULL = 4;
constexpr int STRAY = 4;
// The softening box is (2 BLUR + 1) pixels wide and high.
constexpr int BLUR = 3;
// Sixteenths of a role per unit of softened weight: the digits of one puff's
// heart (3) alone reach about role 1.5, a heart where puffs overlap role 3.
constexpr int GAIN16 = 12;

int _floor_mod(int a, int b) {
  const int m = a % b;
  return m < 0 ? m + b : m;
}

}  // namespace

std::vector<std::uint8_t> nebula_roles(const TileSet& tiles, const std::vector<Placement>& nebulae, int aw,
                                       int strip_h) {
  if (aw <= 0 || strip_h <= 0) return {};
  const auto at = [aw](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(aw) + x; };
  std::vector<int> weight(static_cast<std::size_t>(aw) * static_cast<std::size_t>(strip_h), 0);
  const auto stamp = [&](std::string_view art, int sx, int sy, bool mirror) {
    for (int ty = 0; ty < TILE; ++ty) {
      const int y = _floor_mod(sy + ty, strip_h);
      for (int tx = 0; tx < TILE; ++tx) {
        const char c = art[static_cast<std::size_t>(ty * TILE + tx)];
        if (c < '1' || c > '9') continue;
        const int x = sx + (mirror ? TILE - 1 - tx : tx);
        if (x >= 0 && x < aw) weight[at(x, y)] += c - '0';
      }
    }
  };
  for (std::size_t i = 0; i < nebulae.size(); ++i) {
    const Placement& n = nebulae[i];
    const std::string_view art = tiles.pixels(n.tile);
    if (art.size() < static_cast<std::size_t>(TILE * TILE)) continue;
    // Its place in the cluster (left or right, top or bottom) says which way is in.
    const int dx = static_cast<int>(i % 2), dy = static_cast<int>(i / 2 % 2);
    const std::uint32_t h = hash(static_cast<std::int64_t>(i), 23);
    const int sx = n.x + (dx == 0 ? PULL : -PULL) + static_cast<int>(h % (2 * STRAY + 1)) - STRAY;
    const int sy = n.y + (dy == 0 ? PULL : -PULL) + static_cast<int>((h >> 8) % (2 * STRAY + 1)) - STRAY;
    const bool mirror = (h >> 16) % 2 == 1;
    stamp(art, sx, sy, mirror);
    // The first tile of a cluster also lays a puff over the point where the
    // four meet, so that the cloud has one heart there.
    if (i % 4 == 0) stamp(art, n.x + TILE / 2, n.y + TILE / 2, !mirror);
  }
  // Softened by a box sum: across, clipped at the sides; down, wrapping.
  std::vector<int> across(weight.size(), 0);
  for (int y = 0; y < strip_h; ++y)
    for (int x = 0; x < aw; ++x) {
      int sum = 0;
      for (int k = std::max(0, x - BLUR); k <= std::min(aw - 1, x + BLUR); ++k) sum += weight[at(k, y)];
      across[at(x, y)] = sum;
    }
  std::vector<std::uint8_t> roles(weight.size(), 0);
  constexpr int BOX = (2 * BLUR + 1) * (2 * BLUR + 1);
  for (int y = 0; y < strip_h; ++y)
    for (int x = 0; x < aw; ++x) {
      int sum = 0;
      for (int k = -BLUR; k <= BLUR; ++k) sum += across[at(x, _floor_mod(y + k, strip_h))];
      // Ordered dither: the sixteenths past a whole role step up where they
      // beat the cell's Bayer threshold. The strip's height is whole tiles,
      // so the pattern runs on across the wrap.
      const long long level16 = static_cast<long long>(sum) * GAIN16 / BOX;
      // Solid bands: only the middle third of the way between two roles is dithered.
      const long long part = std::clamp<long long>((level16 % 16 - 8) * 3 + 8, 0, 16);
      const long long step = level16 / 16 + (part > BAYER4[static_cast<std::size_t>((y % 4) * 4 + x % 4)]);
      roles[at(x, y)] = static_cast<std::uint8_t>(std::min<long long>(3, step));
    }
  return roles;
}

}  // namespace vextaris::render::bg
