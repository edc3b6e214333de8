/*
 * Paints the playfield from the game state and the renderer's stored effects, and holds the
 * block-drawing helpers it is built from. draw_scene sets the order, and whatever is drawn later
 * covers what came before. Movement and blinking come mostly from _tick or from counters in the
 * game objects, so drawing the same state twice gives the same picture. Shapes are built from
 * small rectangles measured in blocks, usually of u() or a fixed 2 units. Boss drawing is split
 * into sprites and bar so that the scene can put other things between them.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/numbers.hpp"
#include "fx/effects.hpp"
#include "fx/names.hpp"
#include "fx/ring_blocks.hpp"
#include "fx/rounding.hpp"
#include "render/renderer.hpp"

namespace vextaris::render {

namespace {

// TINT below is constexpr and reads its colours through this reference, so PALETTE has to stay a
// compile-time constant.
const fx::Palette& P = fx::PALETTE;
constexpr double TAU = 2 * std::numbers::pi;

using core::floor_div;
using core::floor_mod;

// The renderer's clock is never negative, but floor division keeps the
// marches right if it ever were.
bool even(long long v) { return floor_mod(v, 2) == 0; }

struct TintEntry {
  std::string_view type;
  std::string_view color;
};
constexpr TintEntry TINT[]{
    {"commander", P.gold}, {"striker", P.cyan},    {"swarmer", P.jade_bright}, {"boss", P.gold},
    {"player", P.pink},    {"emp", P.cyan},        {"jaguar", P.gold_deep},    {"calavera", P.text},
    {"espejo", P.pink},    {"solar", P.gold_deep},
};

}  // namespace

// Any phase other than 1 or 2 takes the plain gold.
std::string_view boss_phase_color(int phase) { return phase == 1 ? P.danger : phase == 2 ? P.gold_deep : P.gold; }

std::string boss_bar_fill(int phase) {
  // The back is a dark red, into which red dimmed as far as the golds would sink:
  // phase 1 takes a lighter step, so every fill stands at 3:1 or more against the back.
  return fx::mix_hex(boss_phase_color(phase), P.bg, phase == 1 ? 0.15 : 0.45);
}

// The names are those core::name gives to enemy types, among others; one that is not in the table
// gets gold.
std::string_view tint_for(std::string_view type) {
  for (const auto& t : TINT)
    if (t.type == type) return t.color;
  return P.gold;
}

// Beams and wind lie at the bottom, then the boss, enemies, debris and power-ups, then shots, the
// player, particles and effects. Moving a loop changes what hides what.
void Renderer::draw_scene(const core::Game& g) {
  const double q = u();

  for (const auto& h : g.hazards)
    if (h.kind == core::HazardKind::beam) draw_beam(h);

  draw_wind(g);

  // A pouncing jaguar marks its lane with dashes marching down towards the player.
  for (const auto& e : g.enemies) {
    if (e.type != core::EnemyType::jaguar || e.tele <= 0) continue;
    // The lane stands at lock_x, not at the enemy's own x, with dashes of four blocks and gaps of
    // four. Nothing is drawn once the enemy's lane start is level with the player or below.
    for (double y = e.y + 24 + floor_mod(floor_div(_tick, 2), 4) * q; y < g.player.y; y += 8 * q)
      rect(e.lock_x - q, y, 2 * q, 4 * q, P.danger);
  }

  if (g.boss) _draw_boss_sprites(core::name(g.boss->id), *g.boss);

  for (const auto& e : g.enemies) {
    // A telegraph flashes the enemy white in 4-tick phases.
    const bool flash = e.tele > 0 && even(e.tele / 4);
    // A tele of 8 to 11 gives 2 and flashes, 4 to 7 gives 1 and does not, 1 to 3 gives 0 and
    // flashes again.
    sprite(core::name(e.type), e.x, e.y, SPRITE_W.enemy, flash ? P.text : std::string_view{});
  }

  for (const auto& h : g.hazards)
    if (h.kind == core::HazardKind::debris) sprite("hazard_debris", h.x, h.y, h.w + 4);

  for (const auto& p : g.powerups) sprite(core::name(p.type), p.x, p.y, SPRITE_W.powerup);

  double bw = sn(6 * _sz);
  // At a small scale the snapped width can come out as 0; one block keeps the shot visible.
  if (bw <= 0) bw = q;
  const double bh = 18 * _sz;
  for (const auto& b : g.bullets) {
    rect(b.x - bw / 2, b.y - 10, bw, bh, core::color_text(b.color));
    // A light tip on the middle third of the shot, never thinner than one device pixel.
    rect(b.x - bw / 2 + bw / 3, b.y - 10, std::max(bw / 3, 1 / _view.px_scale), 2 * q, P.text);
  }

  for (const auto& b : g.enemy_bullets) {
    // The background colour goes first, half a block larger on all sides, so the shot keeps a dark
    // outline over bright things.
    rect(b.x - 4 - q / 2, b.y - 4 - q / 2, 8 + q, 12 + q, P.bg);
    rect(b.x - 4, b.y - 4, 8, 12, P.danger);
    rect(b.x - 1.5, b.y - 1, 3, 5, ENEMY_BULLET_CORE.view());
  }

  const core::Player& pl = g.player;
  // While invulnerable the ship is hidden two ticks in six.
  if (!g.over && (pl.invuln_ticks <= 0 || floor_mod(_tick, 6) < 4)) {
    const std::string ship = fx::ship_sprite_key(pl.ship);
    sprite_or(fx::ship_sprite_key(pl.ship, pl.overdrive_ticks > 0), ship, pl.x, pl.y, SPRITE_W.player);
    if (pl.weapon_level >= 3) {
      // The drones bob with the game, not with the renderer's clock.
      const double d = std::sin(static_cast<double>(g.tick) * 0.12) * 6;
      // The opposite signs make one drone rise while the other sinks, by up to 6; a full swing
      // takes about 52 ticks.
      sprite_or(ship, "player", pl.x - 42, pl.y + d, SPRITE_W.drone);
      sprite_or(ship, "player", pl.x + 42, pl.y - d, SPRITE_W.drone);
    }
    // block_ring wants its radius in blocks, so the size is divided by q: 36 units with blocks of
    // 2 make 18. The ring switches between full and checkered every 8 ticks.
    if (pl.shield)
      block_ring(pl.x, pl.y, static_cast<int>(fx::js_round(36 * _sz / q)), q, P.cyan, even(floor_div(_tick, 8)));
  }

  for (const auto& p : g.particles) {
    const std::string c = core::color_text(p.color);
    // In its last 10 ticks of life a particle is mixed halfway into the background, which looks
    // like fading without any transparency.
    rect(p.x - q / 2, p.y - q / 2, q, q, p.life > 10 ? c : fx::mix_hex(c, P.bg, 0.5));
  }

  for (const auto& e : _effects.explosions()) draw_explosion(e);

  for (const auto& ring : _effects.rings()) {
    const double a = ring.age;
    const double rad = a * 26 + 20;
    // One block for every three blocks of circumference, between 24 and 240. With q at 2 and age 4
    // the radius is 124, the circumference about 779, and 779 / 6 rounds to 130 blocks. Past the
    // limit the gaps widen as the ring grows.
    const int n = static_cast<int>(std::min(240.0, std::max(24.0, fx::js_round(rad * TAU / (3 * q)))));
    const std::string_view outer = a < 14 ? P.cyan : EMP_RING_FADED.view();
    for (int k = 0; k < n; ++k) {
      const double ang = TAU * k / n;
      const double c = std::cos(ang), s = std::sin(ang);
      rect(ring.x + c * rad - q, ring.y + s * rad - q, 2 * q, 2 * q, outer);
      if (a < 18) {
        // A second ring of smaller blocks runs four blocks inside the first and ends earlier, at
        // age 18.
        const double ri = rad - 4 * q;
        rect(ring.x + c * ri - q / 2, ring.y + s * ri - q / 2, q, q, EMP_RING_INNER.view());
      }
    }
  }

  const double side = side_w();
  for (const auto& f : _effects.floats()) {
    const double a = f.age;
    // The phase drives both the rise and the blinking: ages 28 to 31 are phase 7 and hidden, 32 to
    // 35 are phase 8 and shown. add_float repeats the rise to find overlaps, so the two must
    // change together.
    const long long phase = static_cast<long long>(std::floor(a / 4));
    if (a >= 28 && !even(phase)) continue;  // blinks out over its last ticks
    const double w = measure(f.main, 10);
    // Keeps the whole text between the side borders, however near the edge the event happened.
    const double left = fx::clamp(f.x - w / 2, side + 4, _view.W - side - 4 - w);
    text(f.main, left, f.y - static_cast<double>(phase) * 2, 10, f.color);
  }

  // The bar reads like the HUD: nothing of the playfield, not even the player's
  // shots, is drawn over it.
  if (g.boss) _draw_boss_bar(core::name(g.boss->id), *g.boss);
}

void Renderer::draw_boss(const core::Game& g) {
  if (g.boss) _draw_boss(core::name(g.boss->id), *g.boss);
}

void Renderer::_draw_boss(std::string_view id, const core::Boss& b) {
  _draw_boss_sprites(id, b);
  _draw_boss_bar(id, b);
}

// The bare key is frame 0, and _f1, _f2 and so on follow. Counting stops at the first missing
// number, so frames after a gap are not used. The lookups go through the sprite cache, which also
// remembers missing files, so asking on every draw stays cheap.
std::string Renderer::boss_frame_key(std::string_view key) const {
  const std::string base(key);
  int frames = 1;
  while (frames < MAX_BOSS_FRAMES && _sprites->native_size(base + "_f" + std::to_string(frames))) ++frames;
  // The frames run round in a loop: rain keeps falling, smoke keeps rising, a ring keeps turning.
  const long long frame = floor_mod(floor_div(_tick, BOSS_FRAME_TICKS), frames);
  return frame == 0 ? base : base + "_f" + std::to_string(frame);
}

void Renderer::_draw_boss_sprites(std::string_view id, const core::Boss& b) {
  const std::string key = fx::boss_sprite_key(id);
  // A boss without art of its own borrows the general boss sprite, with that sprite's frames.
  const std::string shown = _sprites->native_size(key) ? boss_frame_key(key) : boss_frame_key("boss");
  // The decoy comes first, so the real boss covers it where they overlap.
  if (b.decoy) sprite(shown, b.decoy->x, b.decoy->y, SPRITE_W.boss, "ghost");
  sprite(shown, b.x, b.y, SPRITE_W.boss);
}

void Renderer::_draw_boss_bar(std::string_view id, const core::Boss& b) {
  const double q = 2;
  const double bar_w = 360;
  const double bx = (_view.W - bar_w) / 2;
  const double bh = vt_font(26) + 2 * q;
  const double by = _view.field_top - 2;
  frame(bx - 3 * q, by - 3 * q, bx + bar_w + 3 * q, by + bh + 3 * q, 3 * q, P.gold, P.bg);

  const std::string_view phase_color = boss_phase_color(b.phase);
  rect(bx, by, bar_w, bh, BOSS_BAR_BACK.view());
  // Without a positive maximum the share is 0, which avoids dividing by zero. 90 of 120 gives 0.75
  // and a fill 270 wide.
  const double share = b.max_hp > 0 ? static_cast<double>(b.hp) / static_cast<double>(b.max_hp) : 0;
  // Even an empty bar keeps a sliver: a rectangle never narrows below a pixel.
  const double fill_w = bar_w * std::max(0.0, share);
  rect(bx, by, fill_w, bh, boss_bar_fill(b.phase));
  rect(bx, by + bh - q, fill_w, q, phase_color);
  // Nine notches, 36 apart, cut the bar into tenths. They come after the fill so they show across
  // it.
  for (int i = 1; i <= 9; ++i) rect(bx + bar_w / 10 * i, by, q, bh, P.bg);

  const std::string name = fx::boss_name_by_id(id);
  label(name.empty() ? "JEFE" : name, bx + 2 * q, by + q, 26, P.text);
  label("FASE " + std::to_string(b.phase), bx + bar_w - 2 * q, by + q, 26, P.text, Align::right);
}

// A beam is either warning or burning: while warn is above 0 just the outline, dither and arrow
// are drawn and the function returns. After that the style picks between lightning and the solar
// flare. The hazard's x and y are its centre.
void Renderer::draw_beam(const core::Hazard& h) {
  const double q = 2;
  const double x1 = h.x - h.w / 2, x2 = h.x + h.w / 2;
  const double y1 = h.y - h.h / 2, y2 = h.y + h.h / 2;
  const bool lightning = h.style == core::HazardStyle::lightning;
  // Every beam warns in the danger colour; cyan is kept for what helps the player.
  const std::string_view hot = lightning ? P.danger : P.gold_deep;

  if (h.warn > 0) {
    const std::string_view warn_color = P.danger;
    const bool late = h.warn <= 20;
    // Late in the warning the box blinks in 4-tick phases.
    if (!late || even(h.warn / 4)) dashed_box(x1, y1, x2, y2, warn_color, floor_div(_tick, 2));
    // The dither starts at 30, before the blinking at 20, so the warning builds up in two steps.
    if (h.warn <= 30) fill_dither(x1 + 2 * q, y1, (x2 - x1) - 4 * q, y2 - y1, warn_color, "quarter");
    // A downward arrow of three shrinking bars.
    const std::string_view marker = late ? P.text : hot;
    for (int i = 0; i < 3; ++i) {
      // The bars are 30, 18 and 6 wide and 6 high, each centred on the beam.
      const double w = (5 - 2 * i) * 3 * q;
      rect(h.x - w / 2, y1 + 6 * q + i * 3 * q, w, 3 * q, marker);
    }
    return;
  }

  if (lightning) {
    const double seg = 6 * q;
    const int n = static_cast<int>(std::ceil(h.h / seg));
    const long long beat = 3 * floor_div(_tick, 2);
    for (int i = 0; i < n; ++i) {
      const double sy = y1 + i * seg;
      const double sh = std::min(seg, y2 - sy);  // the last one stops at the bottom edge
      // The remainder less 2 shifts each segment by -2 to 2 blocks: from a beat of 0 the first
      // five stand at -2, 0, 2, -1 and 1. The beat grows by 3 every two ticks, so the zigzag jumps
      // without any random numbers and repeats exactly.
      const double cx = h.x + static_cast<double>(floor_mod(7 * i + beat, 5) - 2) * q;
      rect(cx - 3 * q, sy, 6 * q, sh, P.danger);
      rect(cx - q, sy, 2 * q, sh, P.text);
    }
    return;
  }

  rect(x1, y1, h.w, h.h, P.gold_deep);
  rect(x1 + 2 * q, y1, h.w - 4 * q, h.h, P.gold);
  // The middle third flickers between two colours every two ticks, on top of the two wider gold
  // layers.
  rect(h.x - h.w / 6, y1, h.w / 3, h.h, even(floor_div(_tick, 2)) ? P.text : FLARE_STRIPE.view());
  rect(x1 - 2 * q, y1, h.w + 4 * q, 4 * q, P.danger);
}

void Renderer::dashed_box(double x1, double y1, double x2, double y2, std::string_view color, long long step) {
  const double q = u();
  const double dash = 4 * q, period = 8 * q, thick = 2 * q;
  // The side dashes march down one block a step; the top ones stand still.
  for (double y = y1 - period + static_cast<double>(floor_mod(step, 8)) * q; y < y2; y += period) {
    // Dashes start one period above the box and are clipped, so they slide in at the top instead
    // of popping up. At step 6 the first begins two blocks above the edge and shows its lower two;
    // up to step 4 it is still hidden.
    const double top = std::max(y, y1), bottom = std::min(y + dash, y2);
    if (bottom <= top) continue;
    rect(x1, top, thick, bottom - top, color);
    rect(x2 - thick, top, thick, bottom - top, color);
  }
  for (double x = x1; x < x2; x += period) rect(x, y1, std::min(dash, x2 - x), thick, color);
}

void Renderer::chevron(double cx, double cy, int d, double b, std::string_view color) {
  static constexpr std::pair<int, int> CELLS[]{{0, 2}, {1, 1}, {1, 3}, {2, 0}, {2, 4}};
  for (auto [col, row] : CELLS) {
    // The cells form an arrow pointing left; a positive d mirrors the columns to point it right.
    const int c = d > 0 ? 2 - col : col;
    rect(cx + (c - 1) * b, cy + (row - 2) * b, b, b, color);
  }
}

void Renderer::draw_wind(const core::Game& g) {
  if (g.wind_dir == 0 || !(g.wind_warn > 0 || g.wind != 0)) return;
  const bool blowing = g.wind_warn <= 0;
  if (!blowing && !even(g.wind_warn / 8)) return;  // the warning blinks in 8-tick phases
  const std::string_view color = blowing ? P.cyan : P.gold;
  const double b = 2 * u();
  // The chevrons move 0, 1, then 2 cells along the wind and start again. Neighbours in a pair are
  // three cells apart, so the restart looks like steady movement.
  const double shift = blowing ? static_cast<double>(floor_mod(floor_div(_tick, 4), 3)) * b * g.wind_dir : 0;
  const double side = side_w();
  const double xs[]{side + 3 * b, side + 6 * b, _view.W - side - 6 * b, _view.W - side - 3 * b};
  for (double f : {0.3, 0.46, 0.62}) {
    const double y = _view.field_top + (_view.H - _view.field_top) * f;
    for (double x : xs) chevron(x + shift, y, g.wind_dir, b, color);
  }
}

void Renderer::block_ring(double cx, double cy, int r, double q, std::string_view color, bool dither) {
  // The origin and block size are snapped once and all blocks are placed from them, so neighbours
  // meet without gaps or uneven widths.
  const double ox = sn(cx - q / 2), oy = sn(cy - q / 2);
  double qs = sn(q);
  if (qs <= 0) qs = 1 / _view.px_scale;
  for (const auto& b : fx::ring_blocks(r)) {
    // Keeps the cells whose coordinates add up to an even number, a checkerboard.
    if (dither && !even(b.i + b.j)) continue;
    rect(ox + b.i * qs, oy + b.j * qs, qs, qs, color);
  }
}

void Renderer::draw_explosion(const Explosion& e) {
  const fx::ExplosionFrame f = fx::explosion_frame(e.age, e.big);
  if (!f.visible) return;
  const double qe = e.big ? 2 * u() : u();
  const std::string_view tint = e.tint.empty() ? P.gold : std::string_view(e.tint);
  // Cyan blasts keep a cyan glow; all other tints glow gold.
  const std::string_view hot = tint == P.cyan ? P.cyan : P.gold;

  if (f.core) {
    const double s = (f.frame == 0 ? 3 : 2) * qe;
    rect(e.x - s / 2, e.y - s / 2, s, s, P.text);
    // The filled heart grows by one ring a frame: frame 2 draws radii 1, 2 and 3, the outermost in
    // the deeper gold.
    for (int r = 1; r <= f.frame + 1; ++r) block_ring(e.x, e.y, r, qe, r == f.frame + 1 ? P.gold_deep : hot, false);
  }
  if (f.ring > 0) {
    const std::string ring = f.frame <= 2   ? std::string(P.gold_deep)
                             : f.frame == 3 ? std::string(tint)
                                            : fx::mix_hex(tint, P.bg, 0.5);
    block_ring(e.x, e.y, f.ring, qe, ring, f.dither);
    if (f.frame == 2) block_ring(e.x, e.y, 1, qe, hot, false);
  }
  if (f.shards > 0) {
    const int n = e.big ? 12 : 8;
    const std::string shard = f.frame == 5 ? fx::mix_hex(tint, P.bg, 0.55) : std::string(tint);
    for (int i = 0; i < n; ++i) {
      // Shards are spread evenly, 45 degrees apart for eight of them, and spin turns the whole
      // pattern.
      const double ang = TAU * i / n + e.spin;
      const double c = std::cos(ang), s = std::sin(ang);
      rect(e.x + c * f.shards * qe - qe / 2, e.y + s * f.shards * qe - qe / 2, qe, qe, shard);
      // Until frame 3 a hot block follows one block behind each shard, as a short trail.
      if (f.frame <= 3) {
        const double d = (f.shards - 1) * qe;
        rect(e.x + c * d - qe / 2, e.y + s * d - qe / 2, qe, qe, hot);
      }
    }
  }
}

void Renderer::draw_border_band(int level, std::string_view color, std::string_view mode) {
  // The bands frame the screen and stay put while the playfield shakes.
  const int ox = _ox, oy = _oy;
  // rect is called with the shake offsets at zero, and they are put back at the end, so the
  // function must not return in between.
  _ox = _oy = 0;
  const double c = sn(2 * u());
  const double inset = level * 2 * u();
  const bool solid = mode == "solid", dither = mode == "dither";
  // Dither takes every second cell, and a mode other than solid or dither every fourth. The sides
  // use other remainders than the top and bottom.
  auto across = [&](long long ix) { return solid || (dither ? ix % 2 == 0 : ix % 4 == 0); };
  auto down = [&](long long iy) { return solid || (dither ? iy % 2 == 1 : iy % 4 == 2); };
  for (double x = 0; x < _view.W; x += c) {
    // x is built up by repeated adding, so x / c can land just beside a whole number; rounding
    // gives the true cell index.
    if (!across(static_cast<long long>(fx::js_round(x / c)))) continue;
    rect(x, inset, c, c, color);
    rect(x, _view.H - inset - c, c, c, color);
  }
  for (double y = 0; y < _view.H; y += c) {
    if (!down(static_cast<long long>(fx::js_round(y / c)))) continue;
    rect(inset, y, c, c, color);
    rect(_view.W - inset - c, y, c, c, color);
  }
  _ox = ox;
  _oy = oy;
}

}  // namespace vextaris::render
