/*
 * Advances the sector's hazards by one tick. The wind is worked out afresh from the sector tick,
 * while debris and flares come from two cooldowns that run only while no boss is out. New hazards
 * join the shared list before the loop that moves them, counts them down and tests them against
 * bullets and the player. Spent entries leave only after that loop. Every beam made here goes
 * through _spawn_beam, which applies the caps and sends the warning event.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game_steps.hpp"
#include "core/waves.hpp"

namespace vextaris::core {

namespace {

std::size_t count_kind(const std::vector<Hazard>& hazards, HazardKind kind) {
  return static_cast<std::size_t>(
      std::count_if(hazards.begin(), hazards.end(), [kind](const Hazard& h) { return h.kind == kind; }));
}

// Debris must have hit points left and be inside the sides and bottom, with a margin; the top is
// not tested. A beam stays while either counter is above zero.
bool keep(const Hazard& h, const Bounds& b) {
  if (h.kind == HazardKind::debris) return h.hp > 0 && h.y < b.H + 20 && h.x > -30 && h.x < b.W + 30;
  return h.warn > 0 || h.life > 0;
}

}  // namespace

// Returns false and changes nothing when the whole list or the beam share of it is full; debris
// counts towards the first cap.
bool _spawn_beam(Game& g, double x, double w, int warn, int life, HazardStyle style) {
  if (g.hazards.size() >= static_cast<std::size_t>(MAX_HAZARDS) ||
      count_kind(g.hazards, HazardKind::beam) >= static_cast<std::size_t>(MAX_BEAMS))
    return false;
  // The clamped lane is used for both the hazard and the event, so the warning shows where the
  // beam really falls.
  x = clamp(x, g.bounds.pillar + 40, g.bounds.W - g.bounds.pillar - 40);
  Hazard h;
  h.kind = HazardKind::beam;
  h.x = x;
  // y is the middle of the field and h its full height: with field_top 80 and H 680, y is 380 and
  // h 600.
  h.y = g.bounds.field_top + (g.bounds.H - g.bounds.field_top) / 2;
  h.w = w;
  h.h = g.bounds.H - g.bounds.field_top;
  h.warn = warn;
  h.life = life;
  h.style = style;
  g.hazards.push_back(std::move(h));
  _emit(g, EventType::hazard_warn, BeamWarn{x, w, warn, style});
  return true;
}

void _update_hazards(Game& g) {
  const HazardLevels lv = hazard_levels(g.sector);
  const double hm = g.content().hazard_mult;
  const bool ambient = !g.boss && g.sector_tick >= HAZARD_GRACE;
  const double W = g.bounds.W;

  // Wind: a warning, then the blow; the direction flips every cycle.
  g.wind = 0;
  // Both wind values are cleared first, so none is left over when a boss appears or the sector
  // changes.
  g.wind_warn = 0;
  if (lv.wind > 0 && !g.boss && g.sector_tick >= WIND_START) {
    const long long wt = g.sector_tick - WIND_START;
    const long long cycle = floor_div(wt, WIND_PERIOD);
    const long long pos = floor_mod(wt, WIND_PERIOD);
    // Even sectors start the other way: in sector 2 cycle 0 gives -1 and cycle 1 gives +1.
    g.wind_dir = (floor_mod(cycle, 2) == 0 ? 1 : -1) * (floor_mod(g.sector, 2) == 1 ? 1 : -1);
    // wind_warn then runs from WIND_WARN down to 1, and the wind blows for the rest of the period.
    if (pos == 0) _emit(g, EventType::hazard_warn, WindWarn{g.wind_dir, WIND_WARN});
    if (pos < WIND_WARN)
      g.wind_warn = static_cast<int>(WIND_WARN - pos);
    else
      g.wind = g.wind_dir * WIND_MAG * lv.wind * hm;
  }

  // Ambient debris once the sector has settled, while no boss is out.
  if (lv.debris > 0 && ambient) {
    --g.debris_cool;
    if (g.debris_cool <= 0) {
      if (count_kind(g.hazards, HazardKind::debris) < static_cast<std::size_t>(MAX_DEBRIS) &&
          g.hazards.size() < static_cast<std::size_t>(MAX_HAZARDS)) {
        // The draws are taken one by one in a fixed order, for place, drift and next delay;
        // reordering them changes what a seeded run produces.
        const double d1 = _rand(g);
        const double d2 = _rand(g);
        const double d3 = _rand(g);
        Hazard h;
        h.kind = HazardKind::debris;
        // With W 960 and pillar 38 this spans 62 up to 898.
        h.x = g.bounds.pillar + 24 + d1 * (W - 2 * g.bounds.pillar - 48);
        h.y = g.bounds.field_top + ENEMY_ENTRY_DY;
        h.w = 30;
        h.h = 30;
        h.dx = (d2 - 0.5) * 1.6;
        h.vy = 2.2 * g.diff().speed_mult;
        h.hp = 2;
        h.style = HazardStyle::debris;
        g.hazards.push_back(std::move(h));
        // The delay is 150 to 269 ticks before scaling; a product of 2 halves it to 75 to 134.
        g.debris_cool = static_cast<int>(std::floor((150 + std::floor(d3 * 120)) / (lv.debris * hm)));
      } else {
        g.debris_cool = 30;  // full: look again shortly, without spending draws
      }
    }
  }

  // Ambient flares, near the player; later sectors mirror a twin across the field.
  if (lv.beam > 0 && ambient) {
    --g.beam_cool;
    if (g.beam_cool <= 0) {
      // A beam of any style holds back new flares, lightning included.
      if (count_kind(g.hazards, HazardKind::beam) == 0) {
        const double d1 = _rand(g);
        // Clamped here as well as in _spawn_beam, because the twin is mirrored from the final
        // lane.
        const double bx = clamp(g.player.x + (d1 - 0.5) * 240, g.bounds.pillar + 40, W - g.bounds.pillar - 40);
        _spawn_beam(g, bx, BEAM_W, BEAM_WARN, BEAM_LIFE, HazardStyle::flare);
        // The two lanes must be more than 140 apart. With W 960, bx 400 puts the twin at 560 and
        // passes; bx 420 puts it at 540 and does not.
        if (g.sector >= 5 && std::abs(W - 2 * bx) > 140)
          _spawn_beam(g, W - bx, BEAM_W, BEAM_WARN, BEAM_LIFE, HazardStyle::flare);
        const double d2 = _rand(g);
        g.beam_cool = static_cast<int>(std::floor((260 + std::floor(d2 * 160)) / (lv.beam * hm)));
      } else {
        g.beam_cool = 30;
      }
    }
  }

  // Each hazard acts. Damage and particles never touch this list, so indices stay valid.
  for (std::size_t i = 0; i < g.hazards.size(); ++i) {
    Hazard& h = g.hazards[i];
    if (h.kind == HazardKind::debris) {
      h.x += h.dx;
      h.y += h.vy;
      for (PlayerBullet& b : g.bullets) {
        // Once the debris is broken, the remaining bullets fly on unspent.
        if (h.hp <= 0) break;
        if (b.dead || !closer_than(b.x, b.y, h.x, h.y, h.w / 2 + 8)) continue;
        b.dead = true;
        --h.hp;
        if (h.hp <= 0) {
          _spawn_particles(g, h.x, h.y, DEBRIS_DUST, 8);
          _emit(g, EventType::hazard_break, HazardPlace{HazardKind::debris, h.x, h.y});
        }
      }
      // Debris shot down in this same tick can no longer hurt the player.
      if (h.hp > 0 && !g.over && g.player.invuln_ticks <= 0 &&
          closer_than(h.x, h.y, g.player.x, g.player.y, g.hit_radius + h.w / 2 - 4)) {
        // The crash uses up the debris, so the pass at the end drops it.
        h.hp = 0;
        _emit(g, EventType::hazard_hit, HazardPlace{HazardKind::debris, g.player.x, g.player.y});
        _damage_player(g);
      }
    } else if (h.warn > 0) {
      // The tick that brings warn to 0 is still harmless. With warn 2 and life 3, two harmless
      // ticks are followed by three that can hit.
      --h.warn;
    } else {
      // Beams span the whole field height: only the lane matters.
      if (!g.over && g.player.invuln_ticks <= 0 && std::abs(g.player.x - h.x) < h.w / 2 + 0.7 * g.hit_radius) {
        _emit(g, EventType::hazard_hit, HazardPlace{HazardKind::beam, g.player.x, g.player.y});
        _damage_player(g);
      }
      --h.life;
    }
  }

  // Broken or fallen debris and spent beams go.
  std::vector<Hazard> kept;
  kept.reserve(g.hazards.size());
  for (Hazard& h : g.hazards)
    if (keep(h, g.bounds)) kept.push_back(std::move(h));
  g.hazards = std::move(kept);
}

}  // namespace vextaris::core
