/*
 * Turns a run's JSON summary into the picture and the sentence a player shares. Values from the
 * summary go through helpers that fall back instead of failing: field_of yields null for a missing
 * key, _to_int clamps, and format_score and normalize_difficulty have defaults, so an incomplete
 * run still gives a full card. render_card paints back to front on one surface, so the order of
 * its blocks is part of the picture. Text sizes are chosen by fit_font_size and snapped by _px
 * inside draw_text. Between cards a ShareCard keeps just its scaled logos.
 */
#include "sharecard/card.hpp"

#include <SDL_image.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/numbers.hpp"
#include "platform/clock.hpp"
#include "platform/utf8.hpp"
#include "render/pixel_kit.hpp"

namespace vextaris::sharecard {

const std::string_view SITE_LABEL = VEXTARIS_SITE_LABEL;
const std::string_view SITE_URL = VEXTARIS_SITE_URL;

namespace {

constexpr fx::Rgb rgb(std::string_view hex) { return fx::hex_to_rgb(hex); }

CardColours make_colours() {
  const fx::Palette& p = fx::PALETTE;
  CardColours c{};
  c.bg = rgb(p.bg);
  c.card = rgb(p.bg_card);
  c.jade = rgb(p.jade);
  c.jade_bright = rgb(p.jade_bright);
  c.gold = rgb(p.gold);
  c.gold_shadow = rgb("#7a5200");
  c.danger = rgb(p.danger);
  c.text = rgb(p.text);
  c.muted = rgb(p.muted);
  c.dim = rgb(p.dim);
  c.ink = rgb("#020604");
  c.plate = rgb("#061b10");
  c.band = card_mix(c.bg, c.jade, 0.55);
  for (int k = 1; k <= 4; ++k) c.vignette[k - 1] = card_mix(c.bg, c.jade, 1 - std::pow(0.978, k));
  c.dim_gold = card_mix(c.gold, c.bg, 0.55);
  c.dim_jade_bright = card_mix(c.jade_bright, c.bg, 0.55);
  c.dim_dim = card_mix(c.dim, c.bg, 0.55);
  return c;
}

// A number, or a text holding a decimal number; NaN for anything else.
double number_of(const json& v) {
  // A JSON boolean is neither a number nor a string here, so it ends as NaN like null does.
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string_view t = trim_blanks(v.get_ref<const std::string&>());
    if (core::is_decimal(t)) return core::text_to_number(t);
  }
  return std::nan("");
}

const json& field_of(const json& run, const char* key) {
  // One static null serves every miss, so the returned reference stays valid after the call. Null
  // then reads as lo in _to_int, "0" in format_score and NORMAL in normalize_difficulty.
  static const json none;
  if (!run.is_object()) return none;
  const auto it = run.find(key);
  return it == run.end() ? none : *it;
}

// Works byte by byte and leaves everything outside a-z alone, whatever the locale; the bytes of
// accented letters pass through unchanged.
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Digits with a comma between groups of three.
std::string group_digits(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // n - i is the count of digits still to come: for 1234567 it is 6 at i = 1 and 3 at i = 4,
    // giving 1,234,567. The i > 0 test keeps a comma from leading 123456.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The card is drawn in whole pixels; its fractions round half up.
constexpr render::Rounding ROUND = render::Rounding::half_up;

void fill(SDL_Surface* s, int x, int y, int w, int h, fx::Rgb c) { render::fill_rect(s, ROUND, x, y, w, h, c); }

// The ring between the shape grown and shrunk by half the stroke, then the
// inside: a stroke of 3 paints 2 pixels.
void stepped_panel(SDL_Surface* s, int x, int y, int w, int h, int n, int step, std::optional<fx::Rgb> inside,
                   fx::Rgb stroke, int lw) {
  const int d = lw / 2;
  const int ox = x - d, oy = y - d, ow = w + 2 * d, oh = h + 2 * d;
  const int ix = x + d, iy = y + d, iw = w - 2 * d, ih = h - 2 * d;
  // Rows above the surface are skipped and the loop ends at its last row, so a panel may hang over
  // the edge.
  for (int r = std::max(0, -oy); r < oh && oy + r < s->h; ++r) {
    const auto outer = render::stepped_span(r, ow, oh, n, step);
    if (!outer) continue;
    const int row = oy + r;
    const int a = ox + outer->first, b = ox + outer->second;
    // Both shapes are cut row by row with the same n and step. Where the inner one has a span, two
    // strips are painted left and right of it; where it has none, the whole outer row is stroke,
    // which forms the top and bottom edges.
    const auto inner = iw > 0 ? render::stepped_span(row - iy, iw, ih, n, step) : std::nullopt;
    if (inner && inner->first < inner->second) {
      fill(s, a, row, ix + inner->first - a, 1, stroke);
      fill(s, ix + inner->second, row, b - (ix + inner->second), 1, stroke);
    } else {
      fill(s, a, row, b - a, 1, stroke);
    }
  }
  if (inside) render::fill_stepped(s, ix, iy, iw, ih, n, step, *inside);
}

// Pixels whose centres lie within r of (cx, cy), in doubled whole numbers so
// the test is exact.
void fill_disc(SDL_Surface* s, int cx, int cy, int r, fx::Rgb c) {
  // A pixel's centre is at x + 0.5, so doubling makes every offset an odd whole number and the
  // squared radius 4 * r * r. With r = 1 the four pixels around (cx, cy) each give 1 + 1 <= 4 and
  // form a 2 x 2 block.
  const long long rr = 4LL * r * r;
  for (int y = cy - r; y < cy + r; ++y) {
    const long long dy = 2LL * y + 1 - 2LL * cy;
    // A row of a disc is one unbroken run, so its first and last hits are enough for a single
    // fill.
    int from = -1, to = -1;
    for (int x = cx - r; x < cx + r; ++x) {
      const long long dx = 2LL * x + 1 - 2LL * cx;
      if (dx * dx + dy * dy <= rr) {
        if (from < 0) from = x;
        to = x + 1;
      }
    }
    if (from >= 0) fill(s, from, y, to - from, 1, c);
  }
}

using render::Align;

struct Shadow {
  fx::Rgb colour;
  int dx = 0;
  int dy = 0;
};

// y is the text's vertical middle; aligned by the image's own width.
void draw_text(render::Fonts& fonts, SDL_Surface* s, std::string_view text, int x, int y, int size, fx::Rgb colour,
               Align align = Align::centre, std::optional<Shadow> shadow = std::nullopt) {
  render::TextSpec t;
  t.family = render::PS2P;
  // Sizes are snapped here for every text, so a caller's 20 is drawn at 16.
  t.size = _px(size);
  t.colour = colour;
  t.x = x;
  t.y = y;
  t.align = align;
  t.line_h = 0;
  if (shadow)
    t.shadow = render::TextShadow{shadow->colour, static_cast<double>(shadow->dx), static_cast<double>(shadow->dy)};
  render::draw_text(s, fonts, ROUND, text, t);
}

int chars(std::string_view text) { return static_cast<int>(platform::utf8_length(text)); }

}  // namespace

std::string_view trim_blanks(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  const auto a = s.find_first_not_of(blanks);
  // A text of blanks alone ends here; substr would throw on npos.
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

fx::Rgb card_mix(fx::Rgb a, fx::Rgb b, double t) {
  // For t from 0 to 1 the sum is never negative, so truncating after the 0.5 rounds to nearest:
  // 200 towards 5 at 0.55 is 92.75, then 93.25, stored as 93.
  auto ch = [t](int p, int q) { return static_cast<int>(p + (q - p) * t + 0.5); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Filled during static initialisation, so static initialisers in other source files cannot count
// on it being ready.
const CardColours COLOURS = make_colours();

// normalize_difficulty accepts exactly these names and compares them with upper-cased input, so
// they must be upper case. NORMAL has to stay at index 1, the fallback of diff_style.
const std::array<DiffStyle, 3> DIFF_STYLE{{
    {"CASUAL", "CASUAL", rgb(fx::PALETTE.jade_bright)},
    {"NORMAL", "NORMAL", rgb(fx::PALETTE.gold)},
    {"HARDCORE", "HARDCORE", rgb(fx::PALETTE.danger)},
}};

const DiffStyle& diff_style(const json& difficulty) {
  const std::string name = normalize_difficulty(difficulty);
  for (const DiffStyle& d : DIFF_STYLE)
    if (d.name == name) return d;
  return DIFF_STYLE[1];
}

long long _to_int(const json& v, long long lo, long long hi) {
  // The unsigned case comes first because the JSON library also reports unsigned values as
  // integers, and one above the signed range would turn negative if read as long long.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // Comparing as unsigned before the cast keeps huge values from wrapping; a negative hi lies
    // below every unsigned value.
    if (hi < 0 || u >= static_cast<std::uint64_t>(hi)) return hi;
    return std::clamp(static_cast<long long>(u), lo, hi);
  }
  if (v.is_number_integer()) return std::clamp(v.get<long long>(), lo, hi);
  const double d = number_of(v);
  if (!std::isfinite(d)) return lo;
  const double t = std::trunc(d);
  // The limits are tested while the value is still a double, since casting one outside the range
  // of long long is undefined. With limits 1 and 999, 12.9 gives 12 and 5000.5 gives 999.
  if (t <= static_cast<double>(lo)) return lo;
  if (t >= static_cast<double>(hi)) return hi;
  return static_cast<long long>(t);
}

std::string format_score(const json& n) {
  // Whole numbers never pass through a double, which would lose digits above 2^53.
  if (n.is_number_unsigned()) return group_digits(std::to_string(n.get<std::uint64_t>()));
  if (n.is_number_integer()) return group_digits(std::to_string(std::max(0LL, n.get<long long>())));
  const double t = std::trunc(number_of(n));
  if (!std::isfinite(t) || t <= 0) return "0";
  // Every digit of a huge score, as the whole number it is.
  char buf[400];
  // The largest double has 309 digits before the point and no decimals are asked for, so 400 bytes
  // always suffice and the error code needs no check.
  const auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 0);
  return group_digits(std::string(buf, r.ptr));
}

std::string sanitize_name(const std::optional<std::string>& name, std::size_t mx) {
  std::string out;
  for (const char c : ascii_upper(name.value_or(""))) {
    // The limit counts kept characters, not those read: "ana-3" becomes ANA3, and dropped signs
    // use up no room.
    if (out.size() >= mx) break;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out.empty() ? "ZOL" : out;
}

std::string normalize_difficulty(const json& d) {
  if (!d.is_string()) return "NORMAL";
  // Case is ignored but blanks are not trimmed, so " casual" counts as unknown.
  const std::string up = ascii_upper(d.get_ref<const std::string&>());
  for (const DiffStyle& s : DIFF_STYLE)
    if (s.name == up) return up;
  return "NORMAL";
}

int fit_font_size(int chars, double max_width, double mx, double mn, double step) {
  // Each character is taken to be as wide as the font size. An empty text counts as one character
  // to avoid dividing by zero.
  const double n = std::max(1, chars);
  // For 13 characters in 880 with mx 88 and step 8, 880 / 13 is 67.7 and the size is 64.
  const double size = std::floor(std::min(mx, max_width / n) / step) * step;
  if (size >= mn) return static_cast<int>(size);
  // Below mn the step is given up to keep the text inside: 25 characters in 880 would step down to
  // 32, under a minimum of 40, so 35 is returned, which _px later draws at 32.
  return std::max(1, static_cast<int>(std::floor(max_width / n)));
}

int _px(int size) { return size >= 8 ? size / 8 * 8 : std::max(1, size); }

std::vector<Star> starfield(long long seed, int count, int w, int h) {
  const core::Rng rng = core::create_rng(seed);
  std::vector<Star> stars;
  // A negative count would become an enormous size in the cast, so it is raised to 0 and yields no
  // stars.
  stars.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    // The draws are taken in a fixed order, colour, x, y, then size. Swapping them or adding one
    // changes the whole sky for the same seed.
    const double r = rng();
    Star s;
    s.x = static_cast<int>(std::floor(rng() * w / 4)) * 4;
    s.y = static_cast<int>(std::floor(rng() * h / 4)) * 4;
    s.size = rng() > 0.85 ? 8 : 4;
    s.key = r > 0.8 ? "gold" : r > 0.4 ? "jade_bright" : "dim";
    stars.push_back(s);
  }
  return stars;
}

std::string build_share_text(const json& run, bool full_url) {
  // The limits match those in render_card, so the sentence and the picture show the same sector
  // and combo.
  const long long wave = _to_int(field_of(run, "wave"), 1, 999);
  const long long combo = _to_int(field_of(run, "best_combo"), 0, 99999);
  std::string text = "Hice " + format_score(field_of(run, "score")) +
                     " puntos en VEXTARIS KORVANE y llegue al sector " + std::to_string(wave) + " en modo " +
                     normalize_difficulty(field_of(run, "difficulty"));
  if (combo >= 2) text += " con un combo de " + std::to_string(combo);
  text += ". Puedes superarme? Juega gratis: ";
  text += full_url ? SITE_URL : SITE_LABEL;
  return text;
}

SDL_Surface* ShareCard::_logo(int size) {
  // The map owns the surface; callers borrow it for as long as the ShareCard lives. A logo whose
  // file failed to load is cached blank and not tried again, while a failed surface is not cached.
  if (auto it = logos_.find(size); it != logos_.end()) return it->second.get();
  platform::SurfacePtr out = render::make_keyed_surface(size, size);
  if (!out) return nullptr;
  platform::SurfacePtr file(IMG_Load((sprites_.folder() / "korvane_logo_pixel.png").string().c_str()));
  platform::SurfacePtr src(file ? SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
  if (src && src->w > 0 && src->h > 0 && SDL_LockSurface(src.get()) == 0) {
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
      // Nearest source row: y stays below size, so the result stays below src->h. The product is
      // widened first so that it cannot overflow.
      const int sy = static_cast<int>(static_cast<long long>(y) * src->h / size);
      const auto* row = static_cast<const Uint8*>(src->pixels) + sy * src->pitch;
      auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      for (int x = 0; x < size; ++x) {
        const double dx = x + 0.5 - half, dy = y + 0.5 - half;
        // Tested at the pixel's centre: at size 104 the corner pixel is 51.5 away on both axes,
        // 5304.5 against 2704, and keeps the key colour.
        if (dx * dx + dy * dy > half * half) continue;
        const int sx = static_cast<int>(static_cast<long long>(x) * src->w / size);
        const Uint8* p = row + sx * 4;  // r, g, b, a in memory
        // A keyed pixel is either shown or not, so alpha is cut at the halfway mark.
        if (p[3] >= 128) dst[x] = SDL_MapRGB(out->format, p[0], p[1], p[2]);
      }
    }
    SDL_UnlockSurface(src.get());
  }
  SDL_Surface* logo = out.get();
  logos_.emplace(size, std::move(out));
  return logo;
}

platform::SurfacePtr ShareCard::render_card(const json& run, const std::optional<std::string>& initials,
                                            const std::optional<std::string>& difficulty,
                                            const std::optional<std::tm>& date) {
  const CardColours& c = COLOURS;
  const std::string name = sanitize_name(initials, 12);
  // A given difficulty goes through the same normalising, so an unknown one means NORMAL, not the
  // run's own.
  const DiffStyle& diff = diff_style(difficulty ? json(*difficulty) : field_of(run, "difficulty"));
  const long long wave = _to_int(field_of(run, "wave"), 1, 999);
  const long long combo = _to_int(field_of(run, "best_combo"), 0, 99999);

  platform::SurfacePtr card(SDL_CreateRGBSurfaceWithFormat(0, CARD_W, CARD_H, 32, SDL_PIXELFORMAT_RGB888));
  if (!card) return card;
  SDL_Surface* s = card.get();
  const int cx = CARD_W / 2;

  // Backdrop, a glow of four darkening bands, then the stars; those inside the
  // frame are dimmed so the texts stand out.
  fill(s, 0, 0, CARD_W, CARD_H, c.bg);
  for (int i = 0; i < 4; ++i) {
    // The bands are 1000 x 500, 800 x 400, 600 x 300 and 400 x 200, all centred on y 664, the
    // middle of the ship's window. The largest must come first or it would cover the rest.
    const int half = 500 - 100 * i;
    fill(s, cx - half, 664 - half / 2, 2 * half, half, c.vignette[i]);
  }
  // The seed is fixed, so every card has the same stars.
  for (const Star& st : starfield(24301, 190, CARD_W, CARD_H)) {
    // The limits are the outer frame's rectangle, 28 + 1024 and 28 + 1294. A star straddling it
    // keeps its full colour, and the frame is drawn over it afterwards.
    const bool inside = st.x >= 28 && st.x + st.size <= 1052 && st.y >= 28 && st.y + st.size <= 1322;
    const bool gold = st.key == "gold", bright = st.key == "jade_bright";
    const fx::Rgb full = gold ? c.gold : bright ? c.jade_bright : c.dim;
    const fx::Rgb dimmed = gold ? c.dim_gold : bright ? c.dim_jade_bright : c.dim_dim;
    fill(s, st.x, st.y, st.size, st.size, inside ? dimmed : full);
  }

  // Two stepped frames and the gold corner studs.
  stepped_panel(s, 28, 28, 1024, 1294, 3, 14, std::nullopt, c.jade, 8);
  stepped_panel(s, 52, 52, 976, 1246, 3, 14, std::nullopt, c.gold, 3);
  for (const auto& [x, y] : {std::pair{28, 64}, {1040, 64}, {28, 1274}, {1040, 1274}}) fill(s, x, y, 12, 12, c.gold);

  // A row of stepped pyramids under the top edge.
  {
    const int left = 120, right = CARD_W - left, base = 112, unit = 5, pitch = 8 * unit;
    // 840 / 40 gives 21 pyramids with nothing left over, so first equals left. Each is 30 wide at
    // its base, leaving a gap of 10.
    const int count = (right - left) / pitch;
    const int first = left + ((right - left) - count * pitch) / 2;
    for (int i = 0; i < count; ++i) {
      const int bx = first + i * pitch;
      fill(s, bx, base - unit, 6 * unit, unit, c.band);
      fill(s, bx + unit, base - 2 * unit, 4 * unit, unit, c.band);
      fill(s, bx + 2 * unit, base - 3 * unit, 2 * unit, unit, c.band);
    }
  }

  // The emblem: the round logo on a plate in a gold ring.
  {
    const int size = 104, ex = cx, ey = 192;
    // The radii are 69 and 63, a ring 6 pixels wide; the logo's radius of 52 leaves 11 pixels of
    // plate around it.
    fill_disc(s, ex, ey, size / 2 + 14 + 3, c.gold);
    fill_disc(s, ex, ey, size / 2 + 14 - 3, c.plate);
    if (SDL_Surface* logo = _logo(size)) render::draw_image(s, ROUND, logo, ex - size / 2, ey - size / 2);
  }

  const Shadow gold_shadow{c.gold_shadow, 6, 6};
  // The literal counts here and below are the lengths of the fixed texts and must change along
  // with the words.
  draw_text(fonts_, s, "VOVE DA ZERUVADOVUZ PRESENTA", cx, 292, fit_font_size(28, 860, 24, 12), c.jade_bright);
  draw_text(fonts_, s, "VEXTARIS", cx, 360, fit_font_size(8, 880, 80, 32, 8), c.gold, Align::centre, gold_shadow);
  draw_text(fonts_, s, "KORVANE", cx, 360 + 80 + 10, fit_font_size(7, 880, 80, 32, 8), c.gold, Align::centre,
            gold_shadow);

  // The ship in its window.
  stepped_panel(s, 350, 504, 380, 320, 3, 14, c.card, c.jade, 4);
  if (SDL_Surface* ship = sprites_.scaled("player", 16))
    render::draw_image(s, ROUND, ship, cx - ship->w / 2, 664 - ship->h / 2);

  const std::string pilot = "PILOTO " + name;
  // A name has at most 12 characters, so the line has at most 19 and 820 / 19 still allows the
  // full 32.
  draw_text(fonts_, s, pilot, cx, 856, fit_font_size(chars(pilot), 820, 32, 16), c.jade_bright);
  const std::tm day = date ? *date : local_now();
  char when[64];
  // tm_mon counts from 0 and tm_year from 1900.
  std::snprintf(when, sizeof when, "%02d/%02d/%d", day.tm_mday, day.tm_mon + 1, day.tm_year + 1900);
  draw_text(fonts_, s, when, cx, 894, 20, c.dim);

  draw_text(fonts_, s, "SCORE", cx, 942, 24, c.muted);
  const std::string score = format_score(field_of(run, "score"));
  draw_text(fonts_, s, score, cx, 1012, fit_font_size(chars(score), 880, 88, 40, 8), c.gold, Align::centre,
            gold_shadow);

  // Sector, best combo and mode.
  {
    const int bw = 280, bh = 112, gap = 28, by = 1076;
    // The row is 896 wide, so the boxes start at 92, 400 and 708 and end 92 from the right edge.
    const int x0 = (CARD_W - (3 * bw + 2 * gap)) / 2;
    struct Box {
      std::string_view label;
      std::string value;
      fx::Rgb colour;
      fx::Rgb border;
    };
    const Box boxes[] = {
        {"SECTOR", std::to_string(wave), c.jade_bright, c.jade},
        {"COMBO MAX", std::to_string(combo), c.text, c.jade},
        {"MODO", std::string(diff.label), diff.colour, diff.colour},
    };
    for (int i = 0; i < 3; ++i) {
      const Box& b = boxes[i];
      const int bx = x0 + i * (bw + gap);
      stepped_panel(s, bx, by, bw, bh, 2, 10, c.card, b.border, 4);
      draw_text(fonts_, s, b.label, bx + bw / 2, by + 30, 20, c.muted);
      // HARDCORE has 8 characters: 240 / 8 is 30, stepped to 28 and snapped to 24.
      draw_text(fonts_, s, b.value, bx + bw / 2, by + 74, _px(fit_font_size(chars(b.value), 240, 40, 16, 4)), b.colour,
                Align::centre, Shadow{c.ink, 3, 3});
    }
  }

  fill(s, 120, 1214, 840, 4, c.jade);
  draw_text(fonts_, s, "VOVE DA ZERUVADOVUZ - KORVANE", cx, 1246, fit_font_size(29, 860, 24, 12), c.muted);
  // The label is a build setting, so its length is measured instead of written out.
  draw_text(fonts_, s, SITE_LABEL, cx, 1278, fit_font_size(chars(SITE_LABEL), 860, 20, 8), c.jade_bright);
  return card;
}

}  // namespace vextaris::sharecard
