#pragma once
// The pixel tools the playfield, the menu panels and the share card all draw
// with: whole-pixel rectangles, stepped corners and text. Each layer places
// fractions on the pixel grid by a rule of its own, so every call names its
// rule; the kit never picks one.
#include <SDL.h>

#include <optional>
#include <string_view>
#include <utility>

#include "fx/colour.hpp"

namespace vextaris::render {

class Fonts;

// Where x stands on a text: its left edge, its centre or its right edge.
enum class Align { left, centre, right };

// How a fraction lands on a whole pixel.
enum class Rounding {
  half_up,      // floor(x + 0.5): the playfield's rectangles and the card
  half_away,    // 2.5 -> 3, -2.5 -> -3: the menu panels
  toward_zero,  // truncated: where the playfield blits its images
};
// v on the pixel grid by `rule`; what is not a number lands on 0 and the rest
// is kept within int.
int to_px(double v, Rounding rule);

// The left edge of something `width` wide whose anchor x is aligned so.
constexpr double aligned_left(double x, double width, Align align) {
  return align == Align::centre ? x - width / 2 : align == Align::right ? x - width : x;
}

Uint32 map_rgb(const SDL_Surface* s, fx::Rgb c);
// One opaque pixel value over a device rectangle, clipped like SDL's own fill.
// A frame has hundreds of small and tall thin rectangles: a plain row loop
// costs a fraction of SDL's per-row set-up for those.
void fill_pixels(SDL_Surface* s, SDL_Rect r, Uint32 pixel);
// x, y, w and h each put on the grid by `rule`; nothing when the width or
// height comes to 0 or less.
void fill_rect(SDL_Surface* s, Rounding rule, double x, double y, double w, double h, fx::Rgb c);
// Between the edges x0..x1 and y0..y1, each put on the grid by `rule`, so
// neighbouring rectangles meet without gaps; at least one pixel each way.
void fill_edges(SDL_Surface* s, Rounding rule, double x0, double y0, double x1, double y1, fx::Rgb c);

// An image with its top left at (x, y) put on the grid by `rule`; nothing for
// a null image or target.
void draw_image(SDL_Surface* target, Rounding rule, SDL_Surface* img, double x, double y);
// The part `from` of an image (all of it when null) with its top left at
// `at`, as SDL blits it: every blit onto a picture goes through here.
void blit(SDL_Surface* img, const SDL_Rect* from, SDL_Surface* target, SDL_Point at);

// Stepped corners: a shape with n steps of s pixels at each corner, the
// outermost row inset the most. Step k (0 at the edge) is inset this many
// steps.
constexpr int stepped_inset(int k, int n) { return n - 1 - k; }
// Row r of a w x h stepped shape: [from, to), absent outside the shape.
std::optional<std::pair<int, int>> stepped_span(int r, int w, int h, int n, int s);
// The stepped shape filled, each run of equal rows as one rectangle.
void fill_stepped(SDL_Surface* surface, int x, int y, int w, int h, int n, int s, fx::Rgb c);

struct TextShadow {
  fx::Rgb colour;
  double dx = 0;
  double dy = 0;
};

// One text to draw. Positions are in the caller's units: moved by the origin
// and multiplied by scale before they land on device pixels.
struct TextSpec {
  std::string_view family;
  double size = 0;
  fx::Rgb colour;
  double x = 0, y = 0;
  Align align = Align::left;
  std::optional<double> width;   // the advance x aligns by; the image's own width when absent
  std::optional<double> line_h;  // glyphs centred in a line box this tall from y; y is the top when absent
  std::optional<TextShadow> shadow;
  double scale = 1;
  double origin_x = 0, origin_y = 0;
};
// The shadow first, then the text over it; nothing for an empty text or one
// the fonts cannot render.
void draw_text(SDL_Surface* target, Fonts& fonts, Rounding rule, std::string_view s, const TextSpec& t);

}  // namespace vextaris::render
