// What the game's events leave on screen, and the renderer's own tick: the
// effects age and die, the banner plays on, and the theme and backdrop follow
// the wave.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/numbers.hpp"
#include "fx/effects.hpp"
#include "render/bg.hpp"
#include "render/renderer.hpp"

namespace vextaris::render {

// Effects that need a position hang on x: without a place it stays empty and the 0 in y goes
// unused. quiet holds back just the boss kill's freeze and the hit vignette; explosions, floats,
// rings and the EMP outline come regardless.
void Renderer::on_event(const core::GameEvent& e, bool quiet) {
  using E = core::EventType;
  const auto place = core::place_of(e);
  const std::optional<double> x = place ? std::optional(place->first) : std::nullopt;
  const double y = place ? place->second : 0;
  const auto pal = fx::PALETTE;
  auto explode = [&](std::string_view tint, double spin, bool big = false, double age = 0, double ex = 0,
                     double ey = 0) {
    _effects.explode(Explosion{ex, ey, age, big, std::string(tint), spin});
  };
  // A small explosion where the event happened; an event without a place has none.
  auto at_event = [&](std::string_view tint, double spin) {
    if (x) explode(tint, spin, false, 0, *x, y);
  };

  switch (e.type) {
    case E::powerup: {
      const auto* p = e.as<core::PowerupTaken>();
      if (p && p->type == core::PickupType::life && x)
        add_float(*x, y - 24, p->gained ? "+1 VIDA" : "+250", pal.jade_bright);
      break;
    }
    case E::enemy_kill:
    case E::emp_kill: {
      // The whole part of x + y, remainder by 7 keeping its sign: each kill's
      // shards start at an angle of their own.
      const double spin = x ? std::fmod(std::trunc(*x + y), 7.0) : 0;
      // A kill at x + y = 151.3 gives 151 and a spin of 4, which draw_explosion adds to each
      // shard's angle in radians.
      if (const auto* k = e.as<core::EnemyKill>()) {
        const auto pts = static_cast<double>(k->pts);
        at_event(tint_for(core::name(k->type)), spin);
        if (pts != 0 && x) add_float(*x, y - 24, fx::float_text(pts, k->mult).main, fx::score_color(k->mult));
      } else if (const auto* k = e.as<core::EmpKill>()) {
        const auto pts = static_cast<double>(k->pts);
        at_event(pal.cyan, spin);
        // An EMP kill gets no float of its own: its points gather here until the emp case takes
        // the sum and shows it as one number. The self-comparison fails for NaN alone, which has
        // no integer value to convert to.
        if (pts == pts) _effects.add_emp_points(static_cast<long long>(pts));
      }
      break;
    }
    case E::boss_kill: {
      if (x) {
        explode(pal.gold, 0, true, 0, *x, y);
        for (int i = 0; i < 4; ++i) {
          const double a = 2 * std::numbers::pi * i / 4 + 0.6;
          // The start ages -6, -11, -16 and -21 keep each small blast five steps behind the one
          // before, a quarter turn apart on an ellipse around the big one.
          explode(i % 2 ? pal.jade_bright : pal.gold_deep, i, false, -6 - 5 * i, *x + std::cos(a) * 46,
                  y + std::sin(a) * 26);
        }
        const auto* k = e.as<core::BossKill>();
        const double pts = k ? static_cast<double>(k->pts) : 0;
        if (pts != 0) add_float(*x, y - 40, "+" + fx::num_str(pts), pal.gold);
      }
      if (!quiet) _effects.freeze(_policy.hit_stop);
      break;
    }
    case E::hazard_break: at_event(pal.muted, 1); break;
    case E::solar_burst: at_event(pal.gold_deep, 1); break;
    case E::boss_swap: at_event(pal.pink, 1); break;
    case E::calavera_split: at_event(pal.text, 2); break;
    case E::player_hit:
      at_event(pal.pink, 0.3);
      if (!quiet && _policy.vignette) _effects.show_vignette(24);
      break;
    case E::emp: {
      if (x) _effects.add_ring(Ring{*x, y, 0});
      if (_policy.emp_outline) _effects.show_emp_outline(14);
      const long long emp_pts = _effects.take_emp_points();
      if (emp_pts > 0 && x) add_float(*x, y - 70, "+" + fx::num_str(static_cast<double>(emp_pts)), pal.cyan);
      break;
    }
    default: break;
  }
}

void Renderer::add_float(double x, double y, std::string main, std::string_view color) {
  const double fs = font(10);
  const double w = measure(main, 10);
  // Moves above any young float it would overprint, up to four passes.
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false;
    const std::vector<FloatingText>& floats = _effects.floats();
    for (auto it = floats.rbegin(); it != floats.rend(); ++it) {
      if (it->age >= 30) continue;
      // The height at which draw_scene shows that float now: 2 up for every four ticks, so one of
      // age 9 has risen by 4.
      const double fy = it->y - std::floor(it->age / 4) * 2;
      const double fw = measure(it->main, 10);
      if (std::abs(it->x - x) < (w + fw) / 2 + 8 && std::abs(fy - y) < fs + 4) {
        // This lands fs + 6 above the other float, just past the fs + 4 that counts as a clash.
        // The walk runs from newest to oldest, and a move can run into a float already checked,
        // hence the further passes.
        y = fy - fs - 6;
        moved = true;
      }
    }
    if (!moved) break;
  }
  _effects.add_float(FloatingText{x, std::max(_view.field_top + 10, y), 0, std::move(main), std::string(color)});
}

// A frozen call leaves a wave change unnoticed too; the next unfrozen one picks it up. The banners
// advance before a new one can start, so a fresh card is not advanced in the tick that starts it.
void Renderer::update(const core::Game* g, UpdateOptions opts) {
  if (opts.frozen) return;
  ++_tick;
  if (_bg) _bg->update(_policy.parallax);
  _effects.age();
  _banners.advance();

  if (g && g->wave != _last_wave) {
    const bool fresh = _last_wave == 0;
    _last_wave = g->wave;
    const fx::Theme& next = fx::theme_for_wave(static_cast<double>(g->wave));
    if (next.index != _theme->index || fresh) {
      // The address is kept, so theme_for_wave must return a reference to a theme that outlives
      // this call.
      _theme = &next;
      if (_bg) _bg->set_sector(next.name, fresh || !_policy.banner_slide);
    }
    // _last_wave is already set by now, so a wave that arrives with opts.banner false gets no card
    // later either.
    if (opts.banner) _start_banner(g->wave);
  }
}

}  // namespace vextaris::render
