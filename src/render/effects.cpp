/*
 * Holds short-lived effects in three lists, each capped as it grows, beside countdowns that age()
 * lowers by one a tick, except the hit-stop, which runs down only as it is asked about.
 */
#include "render/effects.hpp"

#include <cstddef>
#include <utility>

#include "fx/effects.hpp"

namespace vextaris::render {

void Effects::explode(Explosion e) {
  fx::push_capped(explosions_, std::move(e), static_cast<std::size_t>(fx::MAX_EXPLOSIONS));
}

void Effects::add_float(FloatingText f) {
  fx::push_capped(floats_, std::move(f), static_cast<std::size_t>(fx::MAX_FLOATS));
}

void Effects::add_ring(Ring r) { fx::push_capped(rings_, r, static_cast<std::size_t>(fx::MAX_RINGS)); }

long long Effects::take_emp_points() {
  const long long pts = emp_pts_;
  emp_pts_ = 0;
  return pts;
}

void Effects::age() {
  for (Explosion& e : explosions_) e.age += 1;
  std::erase_if(explosions_, [](const Explosion& e) { return fx::explosion_frame(e.age, e.big).done; });
  for (FloatingText& f : floats_) f.age += 1;
  // Ages rise before the test, so a float added at age 0 goes on the 40th call.
  std::erase_if(floats_, [](const FloatingText& f) { return f.age >= 40; });
  for (Ring& r : rings_) r.age += 1;
  std::erase_if(rings_, [](const Ring& r) { return r.age >= 30; });
  if (vignette_ > 0) --vignette_;
  if (emp_outline_ > 0) --emp_outline_;
}

bool Effects::consume_hit_stop() {
  if (hit_stop_ <= 0) return false;
  // Each call spends one tick: after freeze(3), three calls give true and the fourth false.
  --hit_stop_;
  return true;
}

void Effects::clear() {
  explosions_.clear();
  floats_.clear();
  rings_.clear();
  vignette_ = 0;
  emp_outline_ = 0;
  hit_stop_ = 0;
}

}  // namespace vextaris::render
