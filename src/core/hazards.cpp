#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game.hpp"
#include "core/waves.hpp"

namespace vextaris::core {

namespace {

std::size_t count_kind(const std::vector<Hazard>& hazards, const char* kind) {
  return static_cast<std::size_t>(
      std::count_if(hazards.begin(), hazards.end(), [kind](const Hazard& h) { return h.kind == kind; }));
}

bool keep(const Hazard& h, const Bounds& b) {
  if (h.kind == "debris") return h.hp > 0 && h.y < b.H + 20 && h.x > -30 && h.x < b.W + 30;
  return h.warn > 0 || h.life > 0;
}

}  // namespace

bool Game::_spawn_beam(double x, double w, int warn, int life, const std::string& style) {
  if (hazards.size() >= static_cast<std::size_t>(MAX_HAZARDS) ||
      count_kind(hazards, "beam") >= static_cast<std::size_t>(MAX_BEAMS))
    return false;
  x = clamp(x, bounds.pillar + 40, bounds.W - bounds.pillar - 40);
  Hazard h;
  h.kind = "beam";
  h.x = x;
  h.y = bounds.field_top + (bounds.H - bounds.field_top) / 2;
  h.w = w;
  h.h = bounds.H - bounds.field_top;
  h.warn = warn;
  h.life = life;
  h.style = style;
  hazards.push_back(std::move(h));
  _emit("hazardWarn", {{"kind", "beam"}, {"x", x}, {"w", w}, {"ticks", warn}, {"style", style}});
  return true;
}

void Game::_update_hazards() {
  const HazardLevels lv = hazard_levels(sector);
  const double hm = content().hazard_mult;
  const bool ambient = !boss && sector_tick >= HAZARD_GRACE;
  const double W = bounds.W;

  // 1. Wind: a warning, then the blow; the direction flips every cycle.
  wind = 0;
  wind_warn = 0;
  if (lv.wind > 0 && !boss && sector_tick >= WIND_START) {
    const long long wt = sector_tick - WIND_START;
    const long long cycle = floor_div(wt, WIND_PERIOD);
    const long long pos = floor_mod(wt, WIND_PERIOD);
    wind_dir = (floor_mod(cycle, 2) == 0 ? 1 : -1) * (floor_mod(sector, 2) == 1 ? 1 : -1);
    if (pos == 0) _emit("hazardWarn", {{"kind", "wind"}, {"dir", wind_dir}, {"ticks", WIND_WARN}});
    if (pos < WIND_WARN)
      wind_warn = static_cast<int>(WIND_WARN - pos);
    else
      wind = wind_dir * WIND_MAG * lv.wind * hm;
  }

  // 2. Debris.
  if (lv.debris > 0 && ambient) {
    --debris_cool;
    if (debris_cool <= 0) {
      if (count_kind(hazards, "debris") < static_cast<std::size_t>(MAX_DEBRIS) &&
          hazards.size() < static_cast<std::size_t>(MAX_HAZARDS)) {
        const double d1 = _rand();
        const double d2 = _rand();
        const double d3 = _rand();
        Hazard h;
        h.kind = "debris";
        h.x = bounds.pillar + 24 + d1 * (W - 2 * bounds.pillar - 48);
        h.y = bounds.field_top + ENEMY_ENTRY_DY;
        h.w = 30;
        h.h = 30;
        h.dx = (d2 - 0.5) * 1.6;
        h.vy = 2.2 * diff().speed_mult;
        h.hp = 2;
        h.style = "debris";
        hazards.push_back(std::move(h));
        debris_cool = static_cast<int>(std::floor((150 + std::floor(d3 * 120)) / (lv.debris * hm)));
      } else {
        debris_cool = 30;  // full: look again shortly, without spending draws
      }
    }
  }

  // 3. Ambient flares, near the player; later sectors mirror a twin across the field.
  if (lv.beam > 0 && ambient) {
    --beam_cool;
    if (beam_cool <= 0) {
      if (count_kind(hazards, "beam") == 0) {
        const double d1 = _rand();
        const double bx = clamp(player.x + (d1 - 0.5) * 240, bounds.pillar + 40, W - bounds.pillar - 40);
        _spawn_beam(bx, BEAM_W, BEAM_WARN, BEAM_LIFE, "flare");
        if (sector >= 5 && std::abs(W - 2 * bx) > 140) _spawn_beam(W - bx, BEAM_W, BEAM_WARN, BEAM_LIFE, "flare");
        const double d2 = _rand();
        beam_cool = static_cast<int>(std::floor((260 + std::floor(d2 * 160)) / (lv.beam * hm)));
      } else {
        beam_cool = 30;
      }
    }
  }

  // 4. Each hazard. Damage and particles never touch this list, so indices stay valid.
  for (std::size_t i = 0; i < hazards.size(); ++i) {
    Hazard& h = hazards[i];
    if (h.kind == "debris") {
      h.x += h.dx;
      h.y += h.vy;
      for (PlayerBullet& b : bullets) {
        if (h.hp <= 0) break;
        if (b.dead || !closer_than(b.x, b.y, h.x, h.y, h.w / 2 + 8)) continue;
        b.dead = true;
        --h.hp;
        if (h.hp <= 0) {
          _spawn_particles(h.x, h.y, "#9e8f7a", 8);
          _emit("hazardBreak", {{"kind", "debris"}, {"x", h.x}, {"y", h.y}});
        }
      }
      if (h.hp > 0 && !over && player.invuln_ticks <= 0 &&
          closer_than(h.x, h.y, player.x, player.y, hit_radius + h.w / 2 - 4)) {
        h.hp = 0;
        _emit("hazardHit", {{"kind", "debris"}, {"x", player.x}, {"y", player.y}});
        _damage_player();
      }
    } else if (h.warn > 0) {
      --h.warn;
    } else {
      // Beams span the whole field height: only the lane matters.
      if (!over && player.invuln_ticks <= 0 && std::abs(player.x - h.x) < h.w / 2 + 0.7 * hit_radius) {
        _emit("hazardHit", {{"kind", "beam"}, {"x", player.x}, {"y", player.y}});
        _damage_player();
      }
      --h.life;
    }
  }

  // 5.
  std::vector<Hazard> kept;
  kept.reserve(hazards.size());
  for (Hazard& h : hazards)
    if (keep(h, bounds)) kept.push_back(std::move(h));
  hazards = std::move(kept);
}

}  // namespace vextaris::core
