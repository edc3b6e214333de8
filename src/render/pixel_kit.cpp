/*
 * Puts rectangles, images and text on whole pixels of an SDL surface. Positions given as fractions
 * go through to_px with the caller's rule, then everything ends in fill_pixels or blit. Those two
 * ask whether the surface is being recorded: if so the step goes to the Recorder and no pixel
 * changes until replay. Drawing that goes round them would be missed by the recorder.
 */
#include "render/pixel_kit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/utf8.hpp"
#include "render/fonts.hpp"
#include "render/record.hpp"

namespace vextaris::render {

int to_px(double v, Rounding rule) {
  if (!std::isfinite(v)) return 0;
  constexpr double LIMIT = std::numeric_limits<int>::max();
  // Clamped before the cast, which is undefined for a double outside int's range.
  const double c = std::clamp(v, -LIMIT, LIMIT);
  switch (rule) {
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    case Rounding::half_up: return static_cast<int>(std::clamp(std::floor(c + 0.5), -LIMIT, LIMIT));
    case Rounding::half_away: return static_cast<int>(std::round(c));
    case Rounding::toward_zero: return static_cast<int>(std::trunc(c));
  }
  return 0;
}

Uint32 map_rgb(const SDL_Surface* s, fx::Rgb c) {
  return SDL_MapRGB(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
}

void fill_pixels(SDL_Surface* s, SDL_Rect r, Uint32 pixel) {
  if (!s || r.w <= 0 || r.h <= 0) return;
  // Replay comes back through this function after recording has ended, so the same call then
  // paints.
  if (Recorder* rec = recording(s)) return rec->fill(r, pixel);
  // The row loop writes 32-bit pixels straight to memory; other depths, and surfaces that must be
  // locked first, are left to SDL.
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) {
    SDL_FillRect(s, &r, pixel);
    return;
  }
  SDL_Rect clipped;
  // SDL keeps the clip rectangle inside the surface, so this also keeps the loop within the pixel
  // buffer.
  if (!SDL_IntersectRect(&r, &s->clip_rect, &clipped)) return;
  auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(clipped.y) * s->pitch;
  for (int y = 0; y < clipped.h; ++y, row += s->pitch)
    std::fill_n(reinterpret_cast<Uint32*>(row) + clipped.x, clipped.w, pixel);
}

void fill_rect(SDL_Surface* s, Rounding rule, double x, double y, double w, double h, fx::Rgb c) {
  if (!s) return;
  fill_pixels(s, SDL_Rect{to_px(x, rule), to_px(y, rule), to_px(w, rule), to_px(h, rule)}, map_rgb(s, c));
}

void fill_edges(SDL_Surface* s, Rounding rule, double x0, double y0, double x1, double y1, fx::Rgb c) {
  if (!s) return;
  const int left = to_px(x0, rule), top = to_px(y0, rule);
  const int right = to_px(x1, rule), bottom = to_px(y1, rule);
  // The size comes from the rounded edges, not from a rounded width: with half_up, 0 to 1.5 and
  // 1.5 to 3 become columns 0-1 and column 2. An edge pair that rounds together still gets one
  // pixel.
  fill_pixels(s, SDL_Rect{left, top, std::max(1, right - left), std::max(1, bottom - top)}, map_rgb(s, c));
}

void draw_image(SDL_Surface* target, Rounding rule, SDL_Surface* img, double x, double y) {
  if (!target || !img) return;
  blit(img, nullptr, target, {to_px(x, rule), to_px(y, rule)});
}

void blit(SDL_Surface* img, const SDL_Rect* from, SDL_Surface* target, SDL_Point at) {
  if (!target || !img) return;
  // The recorder raises the image's reference count, so the caller may let go of it before the
  // replay.
  if (Recorder* rec = recording(target)) return rec->blit(img, from, at);
  // SDL writes the clipped rectangle back into the destination it is given, hence a local one.
  SDL_Rect src = from ? *from : SDL_Rect{0, 0, img->w, img->h}, dst{at.x, at.y, 0, 0};
  SDL_BlitSurface(img, &src, target, &dst);
}

std::optional<std::pair<int, int>> stepped_span(int r, int w, int h, int n, int s) {
  if (r < 0 || r >= h) return std::nullopt;
  int inset = 0;
  // Rows count inwards from the nearer end. With n = 3, s = 2 and h = 20, rows 0-1 are inset 4,
  // rows 2-3 inset 2, rows 4-15 not at all, and the bottom mirrors the top.
  if (s > 0 && n > 0) {
    if (r < n * s)
      inset = stepped_inset(r / s, n) * s;
    else if (r >= h - n * s)
      inset = stepped_inset((h - 1 - r) / s, n) * s;
  }
  return std::make_pair(inset, w - inset);
}

void fill_stepped(SDL_Surface* surface, int x, int y, int w, int h, int n, int s, fx::Rgb c) {
  if (!surface) return;
  const Uint32 pixel = map_rgb(surface, c);
  // Rows above the surface are skipped: y = -5 starts at row 5.
  int r = std::max(0, -y);
  while (r < h && y + r < surface->h) {
    const auto span = stepped_span(r, w, h, n, s);
    int end = r + 1;
    while (end < h && stepped_span(end, w, h, n, s) == span) ++end;
    // In a narrow shape the two insets can meet or cross, which leaves nothing to fill in that
    // run.
    if (span && span->first < span->second)
      fill_pixels(surface, SDL_Rect{x + span->first, y + r, span->second - span->first, end - r}, pixel);
    r = end;
  }
}

namespace {

// The wide font draws its accented capitals at lower-case height, the accent
// in the top two of its eight rows, so "DISPERSIÓN" reads as "DISPERSIóN".
// Its texts keep every capital full height instead: the plain capital is
// drawn, and the font's own accent, those two rows of the accented glyph,
// stands just above it.
constexpr std::array<std::pair<char32_t, char32_t>, 7> FULL_HEIGHT_ACCENTS{{
    {U'\u00c1', U'A'},
    {U'\u00c9', U'E'},
    {U'\u00cd', U'I'},
    {U'\u00d3', U'O'},
    {U'\u00da', U'U'},
    {U'\u00d1', U'N'},
    {U'\u00dc', U'U'},
}};

std::optional<char32_t> plain_capital(char32_t c) {
  for (const auto& [accented, plain] : FULL_HEIGHT_ACCENTS)
    if (c == accented) return plain;
  return std::nullopt;
}

// The text with its accented capitals made plain, and each accent's glyph
// with the plain text before it.
struct AccentSplit {
  std::string plain;
  std::vector<std::pair<std::string, std::string>> accents;  // (text before, accented glyph)
};

AccentSplit split_accents(std::string_view s) {
  AccentSplit out;
  for (const char32_t c : platform::utf8_decode(s)) {
    if (const auto plain = plain_capital(c)) {
      std::string glyph;
      platform::utf8_append(glyph, c);
      // The text before is stored ahead of adding the capital, so its measured width is where that
      // capital starts: "DISPERSIÓN" stores "DISPERSI" with "Ó".
      out.accents.emplace_back(out.plain, std::move(glyph));
      platform::utf8_append(out.plain, *plain);
    } else {
      platform::utf8_append(out.plain, c);
    }
  }
  return out;
}

}  // namespace

void draw_text(SDL_Surface* target, Fonts& fonts, Rounding rule, std::string_view s, const TextSpec& t) {
  if (!target || s.empty()) return;
  // Every one of those capitals is written with a 0xC3 lead byte: most texts skip the split.
  const bool accented = t.family == PS2P && s.find('\xc3') != std::string_view::npos && platform::utf8_valid(s);
  const AccentSplit split = accented ? split_accents(s) : AccentSplit{};
  const std::string_view text = split.accents.empty() ? s : std::string_view(split.plain);
  // This shared pointer must be held: rendering the shadow or an accent below may empty the font
  // cache.
  const auto img = fonts.render(text, t.family, t.size, t.colour);
  if (!img) return;
  const double left = aligned_left(t.x, t.width ? *t.width : img->w, t.align);
  // A 16-pixel image in a line box of 20 starts 2 below y.
  const double top = t.line_h ? t.y + (*t.line_h - img->h) / 2 : t.y;
  auto place = [&](SDL_Surface* image, double dx, double dy) {
    // Scale multiplies the position only; the image itself is drawn at its own size. With left 10,
    // origin 5 and scale 2 it lands at 30.
    draw_image(target, rule, image, (left + dx + t.origin_x) * t.scale, (top + dy + t.origin_y) * t.scale);
  };
  // The accents' two rows, above the capitals they belong to.
  auto accents = [&](fx::Rgb colour, double dx, double dy) {
    for (const auto& [before, glyph] : split.accents) {
      const auto mark = fonts.render(glyph, t.family, t.size, colour);
      if (!mark) continue;
      // A quarter of the height is two of the eight rows: a 16-pixel image gives 4, and the strip
      // is raised by as much to end where the capital's image begins.
      const int rows = mark->h / 4;
      const double x = left + dx + fonts.measure(before, t.family, t.size);
      const double y = top + dy - rows;
      SDL_Rect from{0, 0, mark->w, rows};
      blit(mark.get(), &from, target,
           {to_px((x + t.origin_x) * t.scale, rule), to_px((y + t.origin_y) * t.scale, rule)});
    }
  };
  if (t.shadow)
    if (const auto back = fonts.render(text, t.family, t.size, t.shadow->colour)) {
      // The shadow's accents are drawn before the main text, so no part of the shadow covers it.
      place(back.get(), t.shadow->dx, t.shadow->dy);
      accents(t.shadow->colour, t.shadow->dx, t.shadow->dy);
    }
  place(img.get(), 0, 0);
  accents(t.colour, 0, 0);
}

}  // namespace vextaris::render
