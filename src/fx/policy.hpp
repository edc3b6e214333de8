#pragma once
// Which effects are drawn: all of them, or the reduced set.
namespace vextaris::fx {

struct FxPolicy {
  bool shake = true;         // the playfield shakes on hits
  bool emp_flash = true;     // the dithered cyan flash of an EMP
  bool emp_outline = false;  // a cyan screen outline stands in for the flash
  int hit_stop = 3;          // ticks the picture holds on a hit
  bool vignette = true;      // red screen-edge bands when hurt
  double parallax = 1;       // how far the backdrop layers move, 1 in full
  bool banner_slide = true;  // banners slide in and out rather than appear
};
// reduce_fx: no shake, flash, vignette or slide, half the parallax, and the
// outline in place of the flash.
FxPolicy fx_policy(bool reduce_fx);

}  // namespace vextaris::fx
