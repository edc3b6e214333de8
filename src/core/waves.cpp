/*
 * Works out what a wave holds from its number alone: boss or formation, sector, enemy types and
 * hazard levels. Three waves make a sector, and the third is the boss wave. build_formation places
 * the basic enemies by pattern, then _apply_sector_mix swaps some of them for the types the
 * sectors have introduced. No random numbers are drawn here, so the same wave and bounds give the
 * same formation.
 */
#include "core/waves.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game_steps.hpp"
#include "core/numbers.hpp"

namespace vextaris::core {

using json = nlohmann::json;

bool is_boss_wave(long long wave) { return floor_mod(wave, 3) == 0; }

std::optional<Pattern> pattern_for(long long wave) {
  if (is_boss_wave(wave)) return std::nullopt;
  // Counts the formation waves so far by leaving out the boss waves, so the patterns run on across
  // sectors. Wave 4 gives 4 - 1 = 3 and index 2; wave 7 gives 7 - 2 = 5 and index 0 again.
  const long long idx = wave - floor_div(wave, 3);
  return static_cast<Pattern>(floor_mod(idx - 1, 4));
}

// Waves 1 to 3 give sector 1 and wave 4 gives (4 + 2) / 3 = 2. A wave below 1 counts as 1.
long long sector_for(long long wave) { return floor_div(std::max(1LL, wave) + 2, 3); }

int sector_slot(long long sector) {
  if (sector <= 5) return static_cast<int>(std::max(1LL, sector));
  // After sector 5 the slots repeat 2 to 5, leaving out the first: sector 6 gives 2, sector 9
  // gives 5 and sector 10 gives 2. The sector lookup in story_data.cpp folds the same way, and the
  // two must agree for boss and text to match.
  return static_cast<int>(floor_mod(sector - 2, 4) + 2);
}

BossId boss_id_for(long long sector) { return static_cast<BossId>(sector_slot(sector) - 1); }

SectorInfo sector_info(long long sector) {
  SectorInfo info{sector, sector_slot(sector), THEMES[static_cast<std::size_t>(floor_mod(sector - 1, 4))],
                  boss_id_for(sector), std::nullopt};
  // Sectors 1 to 4 introduce one type apiece; from 5 on the field stays empty.
  if (sector >= 1 && sector <= 4) info.new_enemy = NEW_ENEMY_TYPES[static_cast<std::size_t>(sector - 1)];
  return info;
}

std::vector<EnemyType> enemy_types_for(long long sector) {
  std::vector<EnemyType> types{EnemyType::commander, EnemyType::striker, EnemyType::swarmer};
  for (long long i = 0; i < 4; ++i)
    if (sector >= i + 1) types.push_back(NEW_ENEMY_TYPES[static_cast<std::size_t>(i)]);
  return types;
}

HazardLevels hazard_levels(long long sector) {
  if (sector <= 1) return {0, 0, 0};
  if (sector == 2) return {1, 0, 0};
  if (sector == 3) return {0, 1, 0};
  if (sector == 4) return {0, 0, 1};
  return {0.6, 0.6, 0.6};
}

// Starts from the type's stats for the wave, then lets extra override single fields, so an hp or
// pts given there replaces the computed one. Keys not listed are ignored, as is an extra that is
// not an object.
Enemy _make_enemy(EnemyType type, double x, double y, long long wave, const json& extra) {
  const EnemyStats stats = enemy_stats(type, wave);
  Enemy e;
  e.base_x = e.x = x;
  e.base_y = e.y = y;
  e.type = type;
  e.hp = stats.hp;
  e.pts = stats.pts;
  if (!extra.is_object()) return e;
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "mode" && v.is_string()) {
      // A name that matches no mode leaves the default in place.
      if (auto m = from_name<MoveMode>(v.get_ref<const std::string&>())) e.mode = *m;
    } else if (k == "dir")
      e.dir = to_number(v) < 0 ? -1 : 1;
    else if (k == "amp")
      e.amp = to_number(v);
    else if (k == "phase")
      e.phase = to_number(v);
    else if (k == "off")
      e.off = to_number(v);
    else if (k == "cool")
      e.cool = static_cast<int>(or0(v));
    else if (k == "add")
      e.add = v.is_boolean() ? v.get<bool>() : or0(v) != 0;
    else if (k == "hp")
      e.hp = static_cast<long long>(or0(v));
    else if (k == "pts")
      e.pts = static_cast<int>(or0(v));
    else if (k == "vx")
      e.vx = to_number(v);
    else if (k == "vy")
      e.vy = to_number(v);
    else if (k == "diving" && v.is_boolean())
      e.diving = v.get<bool>();
    else if (k == "returning" && v.is_boolean())
      e.returning = v.get<bool>();
  }
  return e;
}

// Changes only what b supplies: the current value is handed over as the fallback for a number, and
// a missing or null is_mobile is skipped. bounds_from_json uses it on default bounds.
void patch_bounds(Bounds& out, const json& b) {
  auto num = [&](const char* key, double& field) { field = _finite_field(b, key, field); };
  num("W", out.W);
  num("H", out.H);
  num("pillar", out.pillar);
  num("field_top", out.field_top);
  num("margin", out.margin);
  num("min_y", out.min_y);
  num("max_y", out.max_y);
  num("start_y", out.start_y);
  if (const json* m = field(b, {"is_mobile"}); m && !m->is_null()) out.is_mobile = truthy(*m);
}

Bounds bounds_from_json(const json& b) {
  Bounds out;
  patch_bounds(out, b);
  return out;
}

std::vector<Enemy> build_formation(long long wave, const Bounds& bounds) {
  const double W = bounds.W;
  const double spacing = bounds.is_mobile ? 58 : 74;
  const long long max_cols = bounds.is_mobile ? 7 : 9;
  const double top = bounds.field_top + 35;
  // A boss wave has no pattern, so a call for one falls back to the diamond.
  const Pattern pattern = pattern_for(wave).value_or(Pattern::diamond);
  std::vector<Enemy> out;

  if (pattern == Pattern::grid) {
    const long long rows = std::min(4LL, 2 + floor_div(wave, 2));
    const long long cols = std::min(max_cols, 6 + floor_div(wave, 2));
    // Centres the row: six columns at spacing 74 span 5 * 74 = 370, and half of what remains of W
    // lies on either side.
    const double start_x = (W - static_cast<double>(cols - 1) * spacing) / 2;
    for (long long r = 0; r < rows; ++r)
      for (long long c = 0; c < cols; ++c)
        out.push_back(_make_enemy(r == 0   ? EnemyType::commander
                                  : r == 1 ? EnemyType::striker
                                           : EnemyType::swarmer,
                                  start_x + static_cast<double>(c) * spacing, top + static_cast<double>(r) * 54, wave,
                                  {{"phase", static_cast<double>(r * cols + c) * 0.4}}));
  } else if (pattern == Pattern::vee) {
    // Stays odd, as 5 plus an even number and both column limits are odd. That makes mid a whole
    // number, so exactly one enemy per layer has d == 0 and becomes the commander at the tip.
    const long long k = std::min(max_cols, 5 + 2 * floor_div(wave, 4));
    const double mid = static_cast<double>(k - 1) / 2;
    const long long layers = wave >= 8 ? 3 : 2;
    for (long long l = 0; l < layers; ++l)
      for (long long i = 0; i < k; ++i) {
        // Distance from the centre in columns. Height follows from it: with k = 5 the outer
        // enemies sit at top and the middle one 2 * 34 = 68 further on.
        const double d = std::abs(static_cast<double>(i) - mid);
        const EnemyType type = d == 0 ? EnemyType::commander : l == 0 ? EnemyType::striker : EnemyType::swarmer;
        out.push_back(_make_enemy(type, W / 2 + (static_cast<double>(i) - mid) * spacing,
                                  top + (mid - d) * 34 + static_cast<double>(l) * 46, wave,
                                  {{"phase", static_cast<double>(l * k + i) * 0.35}}));
      }
  } else if (pattern == Pattern::sweep) {
    const long long rows = std::min(4LL, 2 + floor_div(wave, 3));
    // One column fewer than the limit leaves the row room to swing sideways.
    const long long cols = std::min(max_cols - 1, 5 + floor_div(wave, 4));
    const double start = (W - static_cast<double>(cols - 1) * spacing) / 2;
    // The swing is cut to the space beside the row, less 30: with start 120 and a pillar of 50 it
    // is 40, not 70. Neighbouring rows get opposite directions below.
    const double amp = clamp(70, 0, start - bounds.pillar - 30);
    for (long long r = 0; r < rows; ++r)
      for (long long c = 0; c < cols; ++c) {
        const EnemyType type = r == 0 ? EnemyType::commander : r % 2 == 1 ? EnemyType::striker : EnemyType::swarmer;
        out.push_back(_make_enemy(type, start + static_cast<double>(c) * spacing, top + static_cast<double>(r) * 50,
                                  wave,
                                  {{"mode", "sweep"},
                                   {"dir", r % 2 == 0 ? 1 : -1},
                                   {"amp", amp},
                                   {"phase", static_cast<double>(r * cols + c) * 0.3}}));
      }
  } else {
    // Row widths from top to bottom. The widest row is 7, which is why the phase below numbers the
    // slots with r * 7 + i: no two enemies share a number.
    static const std::vector<int> small{1, 3, 5, 3, 1}, large{1, 3, 5, 7, 5, 3, 1};
    const std::vector<int>& widths = wave >= 8 ? large : small;
    const int last = static_cast<int>(widths.size()) - 1;
    for (int r = 0; r <= last; ++r) {
      const int n = widths[static_cast<std::size_t>(r)];
      for (int i = 0; i < n; ++i) {
        const EnemyType type = (r == 0 || r == last) ? EnemyType::commander
                               : r % 2 == 1          ? EnemyType::striker
                                                     : EnemyType::swarmer;
        out.push_back(_make_enemy(type, W / 2 + (i - static_cast<double>(n - 1) / 2) * spacing, top + r * 40.0, wave,
                                  {{"phase", (r * 7 + i) * 0.45}}));
      }
    }
  }
  _apply_sector_mix(out, wave);
  return out;
}

// Replaces enemies in place, so the number of enemies and their base positions stay as the
// formation set them. Commanders are not candidates.
void _apply_sector_mix(std::vector<Enemy>& out, long long wave) {
  const long long sector = sector_for(wave);
  // Position of the wave within its sector: wave 5 is in sector 2, so 5 - 3 = 2.
  const long long k = wave - 3 * (sector - 1);
  std::vector<std::size_t> avail;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].type != EnemyType::commander) avail.push_back(i);

  std::array<long long, 4> wanted{};
  for (std::size_t t = 0; t < NEW_ENEMY_TYPES.size(); ++t) {
    const long long w0 = static_cast<long long>(t) + 1;
    const bool bigger = NEW_ENEMY_TYPES[t] == EnemyType::espejo || NEW_ENEMY_TYPES[t] == EnemyType::solar;
    if (sector < w0)
      wanted[t] = 0;
    else if (sector == w0)
      wanted[t] = k == 1 ? 0 : bigger ? 3 : 2;
    else
      wanted[t] = 2 + std::min(3LL, floor_div(wave, 9));
  }

  // At most half of the enemies that are not commanders may be replaced.
  long long budget = static_cast<long long>(avail.size() / 2);
  const bool diamond = pattern_for(wave) == Pattern::diamond;
  int mirrors = 0;
  for (std::size_t t = 0; t < NEW_ENEMY_TYPES.size(); ++t) {
    long long n = wanted[t];
    if (n <= 0) continue;
    const EnemyType type = NEW_ENEMY_TYPES[t];
    long long later = 0;
    // Holds back one place for each wanted type still to come, so early types cannot use up the
    // budget. With a budget of 4 and four types wanting three apiece, each gets one if it has a
    // candidate.
    for (std::size_t u = t + 1; u < wanted.size(); ++u) later += wanted[u] > 0;
    // Holds positions in avail, not in out. In a diamond only strikers may be replaced, except by
    // solar, which may take a swarmer's place too.
    std::vector<std::size_t> cand;
    for (std::size_t p = 0; p < avail.size(); ++p)
      if (!diamond || type == EnemyType::solar || out[avail[p]].type == EnemyType::striker) cand.push_back(p);
    n = std::min({n, budget - later, static_cast<long long>(cand.size())});
    if (n <= 0) continue;
    budget -= n;
    std::vector<bool> used(avail.size(), false);
    for (long long j = 0; j < n; ++j) {
      // Takes the middle of n equal stretches of the candidates: with ten candidates and n = 2 it
      // picks positions 2 and 7. As n is at most the number of candidates, no position comes up
      // twice.
      const std::size_t p = cand[static_cast<std::size_t>((2 * j + 1) * static_cast<long long>(cand.size()) / (2 * n))];
      const std::size_t idx = avail[p];
      const Enemy& old = out[idx];
      Enemy e = _make_enemy(type, old.base_x, old.base_y, wave);
      // The newcomer moves as its slot did.
      e.mode = old.mode;
      e.dir = old.dir;
      e.amp = old.amp;
      e.phase = old.phase;
      if (type == EnemyType::espejo) {
        // Successive mirrors get offsets of -70, 0 and 70 in turn, so they do not line up on one
        // spot.
        e.off = static_cast<double>((mirrors % 3) - 1) * 70;
        // Spreads the first cooldowns over 90 to 179 by slot, without a random draw: slot 5 gives
        // 90 + 185 % 90 = 95.
        e.cool = 90 + static_cast<int>((idx * 37) % 90);
        ++mirrors;
      }
      out[idx] = std::move(e);
      used[p] = true;
    }
    // Taken slots leave the list before the next type chooses, so a newcomer is not itself
    // replaced.
    std::vector<std::size_t> rest;
    for (std::size_t p = 0; p < avail.size(); ++p)
      if (!used[p]) rest.push_back(avail[p]);
    avail.swap(rest);
  }
}

}  // namespace vextaris::core
