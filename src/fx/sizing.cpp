/*
 * Works out sizes in device pixels, rounds them there and divides by px_scale to return logical
 * pixels.
 */
#include "fx/sizing.hpp"

#include <algorithm>
#include <cmath>

#include "fx/rounding.hpp"

namespace vextaris::fx {

SpriteSize sprite_draw_size(double native_w, double native_h, double target_w, double px_scale, double art_px) {
  const double a = (art_px == 0 || std::isnan(art_px)) ? 1 : art_px;
  const double aw = native_w / a, ah = native_h / a;
  // Example: native_w 64 with art_px 4 is 16 art pixels; target_w 40 at px_scale 2 is 80 device
  // pixels, so k is 5.
  const double k = std::max(1.0, js_round(target_w * px_scale / aw));
  // A zero native_w makes the ratio infinite and falls back to 1; the cap keeps the cast within
  // int.
  const int ki = std::isfinite(k) ? static_cast<int>(std::min(k, 1e6)) : 1;
  return {ki, aw * ki / px_scale, ah * ki / px_scale};
}

double snap(double v, double px_scale) { return js_round(v * px_scale) / px_scale; }

double hud_font_px(double base, double px_scale, double css_scale, double min_css) {
  const double dpr = px_scale / css_scale;
  // With base 10, px_scale 2, css_scale 1 and min_css 14 this is max(20, 28) = 28, which rounds up
  // to 32 and returns 16.
  double dev = std::max(base * px_scale, min_css * dpr);
  // The wide font is drawn on an 8-pixel grid; the epsilon keeps exact multiples.
  dev = std::ceil(dev / 8 - 0.000000001) * 8;
  return dev / px_scale;
}

double vt_font_px(double base, double px_scale, double css_scale) {
  const double dpr = px_scale / css_scale;
  return js_round(std::max(base * px_scale, 14 * dpr)) / px_scale;
}

}  // namespace vextaris::fx
