/*
 * Turns the reduced-effects setting into a full set of drawing switches.
 */
#include "fx/policy.hpp"

namespace vextaris::fx {

FxPolicy fx_policy(bool reduce_fx) {
  if (!reduce_fx) return {};
  return {false, false, true, 0, false, 0.5, false};
}

}  // namespace vextaris::fx
