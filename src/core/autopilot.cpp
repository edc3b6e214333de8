/*
 * Picks the ship's input for one tick and can replay a seeded game as JSON lines. autopilot_input
 * gathers flying threats and beam lanes, chooses a sideways target, then scores a handful of moves
 * over a short lookahead; in the upgrade state it just asks autopilot_pick_upgrade. autopilot_play
 * owns the Game and runs input, EMP, step and callback in that order. autopilot_trace sits on top
 * of it, collecting event names between callbacks and letting trace_line write them out through
 * Line.
 */
#include "core/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace vextaris::core {

namespace {

// A beam's column: centre, full width, ticks until it strikes and ticks it then lasts. It has no
// height, since a beam is tested by x alone.
struct Lane {
  double x, w;
  int warn, life;
};

}  // namespace

int autopilot_pick_upgrade(const Game& g) {
  const auto& opts = g.upgrade_options;
  if (opts.empty()) return -1;
  auto index_of = [&](UpgradeId id) {
    const auto it = std::find(opts.begin(), opts.end(), id);
    return it == opts.end() ? -1 : static_cast<int>(it - opts.begin());
  };
  // On the last life plating jumps the queue; otherwise it waits for its place in the priority
  // list.
  if (g.player.lives <= 1) {
    if (const int i = index_of(UpgradeId::plating); i >= 0) return i;
  }
  // The order of the priority list decides, not that of the cards: offered magnet then rapid, the
  // result is 1.
  for (UpgradeId id : AUTOPILOT_PRIORITY)
    if (const int i = index_of(id); i >= 0) return i;
  // Reached when no card is in the list; the options are not empty here, so 0 is a valid index.
  return 0;
}

Input autopilot_input(const Game& g) {
  Input in;
  in.fire = true;
  // Movement and EMP keep the defaults of Input while a card is chosen.
  if (g.state == GameState::upgrade) {
    in.pick = autopilot_pick_upgrade(g);
    return in;
  }
  const Player& p = g.player;
  const Bounds& b = g.bounds;
  const double hr = g.hit_radius;

  // Will this point cross the player's height within 40 pixels of the ship?
  int danger = 0;
  auto count_danger = [&](double x, double y, double vx, double vy) {
    // y grows downward, so a positive dy means the point is still above the ship.
    const double dy = p.y - y;
    if (dy < -24 || dy > 190) return;
    // Ticks until the point is level with the ship: 100 above at vy 5 gives 20, so vx 1 shifts it
    // 20 sideways. Slow or rising points are judged by where they are now.
    const double t = vy > 0.5 ? dy / vy : 0;
    if (std::fabs(x + vx * t - p.x) < 40) ++danger;
  };

  std::vector<Threat> threats;
  threats.reserve(g.enemy_bullets.size() + g.enemies.size() + g.hazards.size());
  std::vector<Lane> lanes;
  for (const EnemyBullet& eb : g.enemy_bullets) {
    count_danger(eb.x, eb.y, eb.vx, eb.vy);
    threats.push_back({eb.x, eb.y, eb.vx, eb.vy, 0});
  }
  for (const Enemy& e : g.enemies) {
    if (!e.diving) continue;
    count_danger(e.x, e.y, e.vx, e.vy);
    threats.push_back({e.x, e.y, e.vx, e.vy, 8});
  }
  // A telegraphing jaguar will fall straight down its locked lane.
  for (const Enemy& e : g.enemies) {
    if (e.tele <= 0) continue;
    count_danger(e.lock_x, e.y, 0, 7);
    threats.push_back({e.lock_x, e.y + 7 * e.tele, 0, 7, 8});
  }
  for (const Hazard& h : g.hazards) {
    // Debris is dodged but adds nothing to the danger count, so it cannot trigger the EMP.
    if (h.kind == HazardKind::debris)
      threats.push_back({h.x, h.y, h.dx, h.vy, 8});
    else if (h.kind == HazardKind::beam)
      lanes.push_back({h.x, h.w, h.warn, h.life});
  }

  // Where to go: the nearest falling pickup, else where the boss will be
  // when a shot reaches it, else under the lowest enemy.
  double tx = p.x;
  // The lowest pickup wins; those 320 or more above the ship are left alone.
  const Pickup* pick = nullptr;
  for (const Pickup& pu : g.powerups)
    if (pu.y > p.y - 320 && (!pick || pu.y > pick->y)) pick = &pu;
  if (pick) {
    tx = pick->x;
  } else if (g.boss) {
    // The height divided by 11.5 gives the shot's flight in ticks: a boss 460 above moving 2 a
    // tick is led by 40 * 2 = 80 pixels.
    tx = clamp(g.boss->x + g.boss->dx_last * (p.y - g.boss->y) / 11.5, b.margin, b.W - b.margin);
  } else if (!g.enemies.empty()) {
    const Enemy* low = &g.enemies.front();
    for (const Enemy& e : g.enemies)
      if (e.y > low->y) low = &e;
    tx = low->x;
  }
  // A target nearer than 4.5 is reached exactly instead of being overshot.
  const double chase = clamp(tx - p.x, -4.5, 4.5);

  // Only threats that come near the ship's height within the lookahead can
  // add anything; dropping the rest first leaves every cost exactly as it
  // was and spares most of the work on a crowded field.
  std::erase_if(threats, [&](const Threat& t) {
    // Must stay the same limit as in cost_of: a smaller one here would drop threats that still
    // cost something. Only height is tested, as x depends on the move tried.
    const double lim = hr + 4 + t.margin;
    for (int s = 1; s <= AP_LOOKAHEAD; ++s)
      if (std::fabs(t.y + t.vy * s - p.y) < lim) return false;
    return true;
  });

  // Holds one sideways speed for the whole lookahead, stopping at the field's margins as it goes.
  auto cost_of = [&](double mv) {
    double cost = 0;
    double px = p.x;
    for (int s = 1; s <= AP_LOOKAHEAD; ++s) {
      px = clamp(px + mv, b.margin, b.W - b.margin);
      // Nearer steps weigh more: 1.25 at the first, 1.0 at the sixth. The 6 is written out, so a
      // longer lookahead would take later weights below 1.
      const double weight = 1 + (6 - s) * 0.05;
      for (const Threat& t : threats) {
        const double ex = t.x + t.vx * s - px;
        const double ey = t.y + t.vy * s - p.y;
        const double lim = hr + 4 + t.margin;
        // The cheap box test spares the hypot for points that cannot be inside the circle.
        if (std::fabs(ex) < lim && std::fabs(ey) < lim) {
          const double d = std::hypot(ex, ey);
          if (d < lim) cost += (lim - d) * weight;
        }
      }
      // A flat 40 for each step spent in the lane while the beam burns; one that strikes beyond
      // the lookahead costs nothing yet.
      for (const Lane& l : lanes)
        if (l.warn <= s && s <= l.warn + l.life && std::fabs(px - l.x) < l.w / 2 + 0.7 * hr + 8) cost += 40;
    }
    // Straying from the chase costs a little: -6.5 against a chase of 4.5 adds 0.55, enough to
    // settle a field without threats but small beside a close hit.
    return cost + std::fabs(mv - chase) * 0.05;
  };

  // Ties keep the earlier candidate, so the chase wins when all are equal.
  double best_dx = chase;
  double best = cost_of(chase);
  for (double mv : AP_MOVES) {
    const double c = cost_of(mv);
    // The tiny margin keeps rounding noise from passing for a better move.
    if (c < best - 1e-9) {
      best = c;
      best_dx = mv;
    }
  }

  in.dx = best_dx;
  // Closes a tenth of the gap to the resting height per tick, at most 3: a gap of 10 gives 1, one
  // of 50 gives 3.
  in.dy = clamp((b.start_y - p.y) * 0.1, -3, 3);
  const bool swamped = g.boss && g.boss->phase == 3 && g.enemy_bullets.size() > 24;
  in.emp = p.emp_count > 0 && (danger >= 3 || swamped);
  return in;
}

namespace {

// One compact JSON line; doubles with 17 significant digits so two builds
// can be compared bit for bit. Keys in a fixed order, lists in game order.
class Line {
 public:
  Line& raw(std::string_view s) {
    out_ += s;
    return *this;
  }
  Line& num(double v) {
    char buf[32];
    if (std::isfinite(v))
      std::snprintf(buf, sizeof buf, "%.17g", v);
    else
      std::snprintf(buf, sizeof buf, "null");
    // JSON has no NaN or infinity, hence null for those.
    out_ += buf;
    return *this;
  }
  Line& num(long long v) { return raw(std::to_string(v)); }
  Line& num(int v) { return raw(std::to_string(v)); }
  Line& boolean(bool v) { return raw(v ? "true" : "false"); }
  Line& str(std::string_view s) {
    out_ += '"';
    for (char c : s) {
      // Only quotes and backslashes are escaped, which suffices for text without control
      // characters.
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += '"';
    return *this;
  }
  // The first key of an object must pass `first`, or a stray comma follows the brace.
  Line& key(std::string_view k, bool first = false) {
    if (!first) out_ += ',';
    return str(k).raw(":");
  }
  // Writes brackets and commas; `each` must append exactly one JSON value to this same line.
  template <class List, class Each>
  Line& list(const List& items, Each each) {
    out_ += '[';
    bool first = true;
    for (const auto& it : items) {
      if (!first) out_ += ',';
      first = false;
      each(it);
    }
    out_ += ']';
    return *this;
  }
  // Moves the text out, so the line is finished after this.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string trace_line(const Game& g, const std::vector<std::string>& events) {
  Line l;
  l.raw("{").key("tick", true).num(g.tick);
  l.key("state").str(name(g.state));
  l.key("wave").num(g.wave);
  l.key("sector").num(g.sector);
  l.key("score").num(g.score);
  l.key("kills").num(g.kills);
  l.key("combo").num(g.combo);
  l.key("best_combo").num(g.best_combo);
  l.key("wind").num(g.wind);
  const Player& p = g.player;
  l.key("player").raw("[").num(p.x).raw(",").num(p.y).raw(",").num(p.lives).raw(",").boolean(p.shield);
  l.raw(",").num(p.weapon_level).raw(",").num(p.emp_count).raw(",").num(p.overdrive_ticks);
  l.raw(",").num(p.invuln_ticks).raw("]");
  l.key("upgrades").raw("{");
  for (std::size_t i = 0; i < UPGRADE_IDS.size(); ++i) l.key(UPGRADE_IDS[i], i == 0).num(p.upgrades[i]);
  l.raw("}");
  l.key("options").list(g.upgrade_options, [&](UpgradeId o) { l.str(name(o)); });
  l.key("enemies").list(g.enemies, [&](const Enemy& e) {
    l.raw("[").num(e.uid).raw(",").str(name(e.type)).raw(",").num(e.x).raw(",").num(e.y).raw(",").num(e.hp).raw("]");
  });
  l.key("boss");
  if (const auto& bo = g.boss) {
    l.raw("[").str(name(bo->id)).raw(",").num(bo->x).raw(",").num(bo->y).raw(",").num(bo->hp);
    l.raw(",").num(bo->phase).raw("]");
  } else {
    l.raw("null");
  }
  l.key("enemy_bullets").list(g.enemy_bullets, [&](const EnemyBullet& b) {
    l.raw("[").num(b.x).raw(",").num(b.y).raw("]");
  });
  // Own shots and particles appear as counts, so a difference in their positions shows only once
  // it affects something else.
  l.key("bullets").num(static_cast<long long>(g.bullets.size()));
  l.key("powerups").list(g.powerups, [&](const Pickup& pu) {
    l.raw("[").str(name(pu.type)).raw(",").num(pu.x).raw(",").num(pu.y).raw("]");
  });
  l.key("hazards").list(g.hazards, [&](const Hazard& h) {
    l.raw("[").str(name(h.kind)).raw(",").num(h.x).raw(",").num(h.y).raw(",").num(h.warn).raw(",").num(h.life).raw("]");
  });
  l.key("particles").num(static_cast<long long>(g.particles.size()));
  l.key("events").list(events, [&](const std::string& e) { l.str(e); });
  l.raw("}");
  return l.take();
}

}  // namespace

void autopilot_play(const TraceSpec& spec, const std::function<void(const Game&)>& each, OnEvent on_event) {
  Game g(spec.options, create_rng(spec.seed), std::move(on_event));
  each(g);
  for (long long t = 0; t < spec.ticks; ++t) {
    // The input is worked out before the EMP goes off, so the move still answers the field as it
    // was before the blast.
    const Input in = autopilot_input(g);
    if (in.emp) g.emp();
    g.step(in);
    each(g);
    // Checked after the callback, so the final state is reported too.
    if (g.over) break;
  }
}

void autopilot_trace(const TraceSpec& spec, const std::function<void(const std::string& line)>& out) {
  std::vector<std::string> events;
  autopilot_play(
      spec,
      [&](const Game& g) {
        out(trace_line(g, events));
        // Cleared once written, so an event lands in one line; those of an EMP share the line of
        // the step after it.
        events.clear();
      },
      [&events](const GameEvent& e) { events.emplace_back(name(e.type)); });
}

}  // namespace vextaris::core
