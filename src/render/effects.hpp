#pragma once
// What the game's events leave on the playfield for a while: explosions,
// floating scores, EMP rings, the hit vignette, the EMP outline and the
// hit-stop freeze. The renderer draws them; this keeps and ages them.
#include <string>
#include <vector>

namespace vextaris::render {

struct Explosion {
  double x = 0, y = 0;
  double age = 0;
  bool big = false;
  std::string tint;
  double spin = 0;
};

struct FloatingText {
  double x = 0, y = 0;
  double age = 0;
  std::string main;
  std::string color;
};

struct Ring {
  double x = 0, y = 0;
  double age = 0;
};

class Effects {
 public:
  // The newest are kept: the oldest make room past the caps of fx/effects.hpp.
  void explode(Explosion e);
  void add_float(FloatingText f);
  void add_ring(Ring r);
  // Ticks the red vignette, the EMP outline and the hit-stop run from now.
  void show_vignette(int ticks) { vignette_ = ticks; }
  void show_emp_outline(int ticks) { emp_outline_ = ticks; }
  void freeze(int ticks) { hit_stop_ = ticks; }
  // Points of the kills an EMP makes, shown together when it goes off.
  void add_emp_points(long long pts) { emp_pts_ += pts; }
  long long take_emp_points();

  // One tick: everything ages and what is over goes; the hit-stop is left to
  // consume_hit_stop.
  void age();
  // True while the simulation must stay frozen, counting the freeze down.
  bool consume_hit_stop();
  // Everything gone at once, save the EMP points still being gathered.
  void clear();

  const std::vector<Explosion>& explosions() const { return explosions_; }
  const std::vector<FloatingText>& floats() const { return floats_; }
  const std::vector<Ring>& rings() const { return rings_; }
  int vignette() const { return vignette_; }
  int emp_outline() const { return emp_outline_; }
  int hit_stop() const { return hit_stop_; }

 private:
  std::vector<Explosion> explosions_;
  std::vector<FloatingText> floats_;
  std::vector<Ring> rings_;
  int vignette_ = 0;
  int emp_outline_ = 0;
  int hit_stop_ = 0;
  long long emp_pts_ = 0;
};

}  // namespace vextaris::render
