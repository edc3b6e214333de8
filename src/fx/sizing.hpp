#pragma once
// Sprite and font sizes on the device-pixel grid. Sizes and positions are in
// logical pixels; px_scale is device pixels per logical pixel, and
// px_scale / css_scale device pixels per CSS pixel.
namespace vextaris::fx {

// Source pixels per art pixel in the sprite PNGs.
inline constexpr int ART_PX = 4;

struct SpriteSize {
  int k = 1;     // device pixels per art pixel
  double w = 0;  // drawn size
  double h = 0;
};
// The whole factor k (at least 1, rounded with js_round) that draws the art
// nearest to target_w wide. An art_px of 0 counts as 1.
SpriteSize sprite_draw_size(double native_w, double native_h, double target_w, double px_scale, double art_px = 1);
// v on the device-pixel grid (js_round).
double snap(double v, double px_scale);
// The wide font: at least min_css CSS pixels, rounded up to its 8-pixel grid.
double hud_font_px(double base, double px_scale, double css_scale, double min_css = 14);
// The label font: at least 14 CSS pixels, in whole device pixels (js_round).
double vt_font_px(double base, double px_scale, double css_scale);

}  // namespace vextaris::fx
