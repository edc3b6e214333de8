#pragma once
// Effect frames and score floats: explosion timing, score colours and texts,
// and the caps on how many effects are kept at once.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "core/rules.hpp"

namespace vextaris::fx {

// Effects kept at once; the oldest make room.
inline constexpr int MAX_EXPLOSIONS = 28;
inline constexpr int MAX_FLOATS = 8;
inline constexpr int MAX_RINGS = 4;
// By explosion frame: the ring's radius and how far the shards have flown.
inline constexpr std::array<int, 6> RING_R{0, 2, 4, 6, 7, 8};
inline constexpr std::array<int, 6> SHARD_R{0, 0, 5, 7, 9, 10};

struct ExplosionFrame {
  int frame = -1;  // -1 waiting, 0..5 shown, 6 over
  bool done = false;
  bool visible = false;
  bool core = false;    // the bright core, first two frames
  int ring = 0;         // RING_R of the frame
  int shards = 0;       // SHARD_R of the frame
  bool dither = false;  // fading out, from frame 3
};
// An explosion age ticks old: 4 ticks a frame, 5 for a big one.
ExplosionFrame explosion_frame(double age, bool big = false);

// Ticks a kill keeps the combo going; the simulation's.
inline constexpr int COMBO_WINDOW = core::COMBO_WINDOW;
// Same rule as the simulation's, written once there.
using core::combo_multiplier;

// Warmer as the multiplier grows. Multipliers that are NaN or 0 count as 1.
std::string_view score_color(double mult);
// The shortest text that reads back as v; whole numbers below 1e21 without an
// exponent, -0 as "0", NaN and the infinities by name.
std::string num_str(double v);

struct FloatText {
  std::string main;  // "+150"
  std::string sub;   // "x1.5", empty at a multiplier of 1 or less
};
// Points rounded with js_round; the multiplier with one decimal when above 1
// (NaN and 0 count as 1).
FloatText float_text(double pts, double mult = 1);

// Keeps the newest: drops from the front until there is room, then appends.
template <class T>
std::vector<T>& push_capped(std::vector<T>& list, T item, std::size_t cap) {
  if (list.size() >= cap) {
    const std::size_t drop = std::min(list.size(), list.size() - cap + 1);
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  list.push_back(std::move(item));
  return list;
}

}  // namespace vextaris::fx
