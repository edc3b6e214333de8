#pragma once
// Boss numbers shared by the game and the presentation.
#include <string_view>

namespace vextaris::core {

struct BossStats {
  long long hp;
  long long max_hp;
};
// 42 + 11 per wave: 75 at wave 3, 108 at 6, ...
BossStats boss_stats(long long wave);
// 1 above 66 % health, 2 above 33 %, else 3.
int boss_phase_for(double hp, double max_hp);

}  // namespace vextaris::core
