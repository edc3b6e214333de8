#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "card_fixture.hpp"
#include "core/numbers.hpp"
#include "temp_dir.hpp"

namespace vextaris::sharecard {
namespace {

TEST(ShareText, TellsScoreSectorModeAndComboThenTheSite) {
  const std::string head = "Hice 12,345 puntos en VEXTARIS KORVANE y llegue al sector 12 en modo HARDCORE";
  const std::string tail = ". Puedes superarme? Juega gratis: ";
  json run = {{"score", 12345}, {"wave", 12}, {"best_combo", 1}, {"difficulty", "HARDCORE"}};
  EXPECT_EQ(build_share_text(run), head + tail + std::string(SITE_LABEL));
  EXPECT_EQ(build_share_text(run, true), head + tail + std::string(SITE_URL));
  run["best_combo"] = 2;
  EXPECT_EQ(build_share_text(run, true), head + " con un combo de 2" + tail + std::string(SITE_URL));

  for (const json& empty : {json::object(), json(), json::array()})
    EXPECT_EQ(build_share_text(empty),
              "Hice 0 puntos en VEXTARIS KORVANE y llegue al sector 1 en modo NORMAL" + tail + std::string(SITE_LABEL));

  const json wild = {{"score", "-3"}, {"wave", 5000}, {"best_combo", 250000}, {"difficulty", "casual"}};
  EXPECT_EQ(build_share_text(wild),
            "Hice 0 puntos en VEXTARIS KORVANE y llegue al sector 999 en modo CASUAL con un "
            "combo de 99999" +
                tail + std::string(SITE_LABEL));
}

TEST(ShareText, SiteTextsReadAsAnAddress) {
  EXPECT_FALSE(SITE_LABEL.empty());
  EXPECT_EQ(SITE_LABEL.find("://"), std::string_view::npos);
  // The full address is the short one with its scheme.
  const auto scheme = SITE_URL.find("://");
  ASSERT_NE(scheme, std::string_view::npos);
  EXPECT_EQ(SITE_URL.substr(scheme + 3), SITE_LABEL);
  // Drawn at 16 on one line of the card.
  EXPECT_EQ(_px(fit_font_size(static_cast<int>(SITE_LABEL.size()), 860, 20, 8)), 16);
}

TEST(ValueRules, ToIntTruncatesAndLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    json v;
    long long want;
  } cases[] = {
      {12, 12},     {0, 1},
      {-4, 1},      {5000, 999},
      {12.9, 12},   {-0.5, 1},
      {"37", 37},   {" 8.7 ", 8},
      {"1e2", 100}, {"0x10", 1},
      {"abc", 1},   {"", 1},
      {nan, 1},     {inf, 1},
      {-inf, 1},    {nullptr, 1},
      {true, 1},    {json::array(), 1},
      {1e300, 999}, {std::numeric_limits<std::uint64_t>::max(), 999},
  };
  for (const Case& c : cases) EXPECT_EQ(_to_int(c.v, 1, 999), c.want) << c.v.dump();
  EXPECT_EQ(_to_int(250000, 0, 99999), 99999);
  EXPECT_EQ(_to_int(1e13, 0, 1000000000000LL), 1000000000000LL);
}

TEST(ValueRules, ScoresGetThousandsCommas) {
  struct Case {
    json v;
    const char* want;
  } cases[] = {
      {12345, "12,345"},
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-12, "0"},
      {1234567, "1,234,567"},
      {12.99, "12"},
      {"98765", "98,765"},
      {nullptr, "0"},
      {"x", "0"},
      {1e15, "1,000,000,000,000,000"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_score(c.v), c.want) << c.v.dump();
}

TEST(ValueRules, NamesAndDifficulties) {
  EXPECT_EQ(sanitize_name(std::nullopt), "ZOL");
  EXPECT_EQ(sanitize_name(""), "ZOL");
  EXPECT_EQ(sanitize_name("-- !"), "ZOL");
  EXPECT_EQ(sanitize_name("ñ"), "ZOL");
  EXPECT_EQ(sanitize_name("ab-c1"), "ABC1");
  EXPECT_EQ(sanitize_name("abcdefghijklmnop"), "ABCDEFGHIJKL");
  EXPECT_EQ(sanitize_name("a b c d", 3), "ABC");

  EXPECT_EQ(normalize_difficulty("casual"), "CASUAL");
  EXPECT_EQ(normalize_difficulty("HardCore"), "HARDCORE");
  EXPECT_EQ(normalize_difficulty("NORMAL"), "NORMAL");
  for (const json& other : {json("easy"), json(2), json(), json(" CASUAL")})
    EXPECT_EQ(normalize_difficulty(other), "NORMAL") << other.dump();
  EXPECT_EQ(hex(diff_style("hardcore").colour), 0xff1744u);
  EXPECT_EQ(diff_style("casual").label, "CASUAL");
  EXPECT_EQ(hex(diff_style("???").colour), 0xffd600u);
}

TEST(LayoutRules, FontSizesTheCardUses) {
  EXPECT_EQ(fit_font_size(28, 860, 24, 12), 24);
  EXPECT_EQ(fit_font_size(29, 860, 24, 12), 24);
  EXPECT_EQ(fit_font_size(8, 880, 80, 32, 8), 80);
  EXPECT_EQ(fit_font_size(7, 880, 80, 32, 8), 80);
  EXPECT_EQ(fit_font_size(19, 820, 32, 16), 32);  // "PILOTO " and 12 letters
  for (const auto& [n, want] : {std::pair{6, 88}, {10, 88}, {11, 80}, {12, 72}, {13, 64}})
    EXPECT_EQ(fit_font_size(n, 880, 88, 40, 8), want) << n << " digits";
  for (const auto& [n, want] : {std::pair{1, 40}, {6, 40}, {7, 32}, {8, 24}})
    EXPECT_EQ(_px(fit_font_size(n, 240, 40, 16, 4)), want) << n << " characters";
  EXPECT_EQ(fit_font_size(43, 860, 20, 8), 20);
  // Below the least size the plain fit, never 0; no characters count as one.
  EXPECT_EQ(fit_font_size(100, 860, 20, 12), 8);
  EXPECT_EQ(fit_font_size(1000, 860, 20, 12), 1);
  EXPECT_EQ(fit_font_size(0, 30, 64, 8, 4), 28);

  for (const auto& [in, want] : {std::pair{20, 16}, {24, 24}, {39, 32}, {8, 8}, {7, 7}, {1, 1}, {0, 1}, {-3, 1}})
    EXPECT_EQ(_px(in), want) << in;
}

TEST(CardColours, MixedWithAHalfAddedAndTruncated) {
  const CardColours& c = COLOURS;
  EXPECT_EQ(hex(c.band), 0x025829u);
  const Uint32 vignette[] = {0x040b08, 0x040e0a, 0x04110b, 0x04140c};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hex(c.vignette[i]), vignette[i]) << i;
  EXPECT_EQ(hex(c.dim_gold), 0x756504u);
  EXPECT_EQ(hex(c.dim_jade_bright), 0x126b3bu);
  EXPECT_EQ(hex(c.dim_dim), 0x334a3cu);
}

// ---- The drawn card ---------------------------------------------------------

class Card : public CardFixture {
 protected:
  platform::SurfacePtr draw(const json& run = SAMPLE_RUN, std::optional<std::string> initials = "ANA",
                            std::tm date = day(31, 1, 2024)) {
    platform::SurfacePtr s = card.render_card(run, initials, std::nullopt, date);
    EXPECT_TRUE(s);
    return s;
  }
  // Rows in which two cards differ.
  static std::pair<int, int> changed_rows(const SDL_Surface* a, const SDL_Surface* b) {
    int lo = -1, hi = -1;
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w; ++x)
        if (pixel(a, x, y) != pixel(b, x, y)) {
          if (lo < 0) lo = y;
          hi = y;
          break;
        }
    return {lo, hi};
  }
};

TEST_F(Card, SameRunInitialsAndDateGiveTheSamePixels) {
  const auto a = draw();
  EXPECT_EQ(a->w, CARD_W);
  EXPECT_EQ(a->h, CARD_H);
  const auto b = draw();
  ShareCard other(sprites, fonts);
  const auto c = other.render_card(SAMPLE_RUN, "ANA", std::nullopt, day(31, 1, 2024));
  EXPECT_EQ(pixels(a.get()), pixels(b.get()));
  EXPECT_EQ(pixels(a.get()), pixels(c.get()));
}

TEST_F(Card, InitialsDateAndScoreChangeOnlyTheirOwnLines) {
  const auto base = draw();
  // Texts sit on their vertical middle: the pilot at 856 (32 high), the date
  // at 894 (16 high), the score at 1012 (88 high, shadow 6 below).
  const auto pilot = draw(SAMPLE_RUN, "ZZZ");
  const auto [p0, p1] = changed_rows(base.get(), pilot.get());
  EXPECT_GE(p0, 840);
  EXPECT_LE(p1, 871);
  EXPECT_GE(p1, p0);
  const auto date = draw(SAMPLE_RUN, "ANA", day(1, 2, 2024));
  const auto [d0, d1] = changed_rows(base.get(), date.get());
  EXPECT_GE(d0, 886);
  EXPECT_GE(d1, d0);
  EXPECT_LE(d1, 901);
  json run = SAMPLE_RUN;
  run["score"] = 54321;
  const auto score = draw(run);
  const auto [s0, s1] = changed_rows(base.get(), score.get());
  EXPECT_GE(s0, 968);
  EXPECT_GE(s1, s0);
  EXPECT_LE(s1, 1061);
  // No initials at all read as the unnamed pilot.
  const auto nameless = draw(SAMPLE_RUN, std::nullopt);
  const auto zol = draw(SAMPLE_RUN, "zol");
  EXPECT_EQ(pixels(nameless.get()), pixels(zol.get()));
}

TEST_F(Card, FramesCornersRuleAndStatBoxesInTheirColours) {
  const auto s = draw();
  const SDL_Surface* p = s.get();
  const CardColours& c = COLOURS;
  const Uint32 jade = hex(c.jade), gold = hex(c.gold), danger = hex(c.danger), card_fill = hex(c.card);
  // The jade frame: 8 wide from x 24 to 31, its top row stepped in by 28.
  for (int x = 24; x < 32; ++x) EXPECT_EQ(pixel(p, x, 700), jade) << x;
  EXPECT_NE(pixel(p, 23, 700), jade);
  EXPECT_NE(pixel(p, 32, 700), jade);
  EXPECT_EQ(pixel(p, 52, 24), jade);
  EXPECT_NE(pixel(p, 51, 24), jade);
  EXPECT_EQ(pixel(p, 38, 38), jade);  // the middle step
  // The gold frame: a stroke of 3 paints 2 pixels, 51 and 52.
  EXPECT_EQ(pixel(p, 51, 700), gold);
  EXPECT_EQ(pixel(p, 52, 700), gold);
  EXPECT_NE(pixel(p, 50, 700), gold);
  EXPECT_NE(pixel(p, 53, 700), gold);
  EXPECT_EQ(pixel(p, 1027, 700), gold);
  EXPECT_EQ(pixel(p, 1028, 700), gold);
  EXPECT_NE(pixel(p, 1029, 700), gold);
  // The four studs, whole.
  for (const auto& [x0, y0] : {std::pair{28, 64}, {1040, 64}, {28, 1274}, {1040, 1274}})
    for (int y = y0; y < y0 + 12; ++y)
      for (int x = x0; x < x0 + 12; ++x) ASSERT_EQ(pixel(p, x, y), gold) << x << "," << y;
  // The jade rule.
  for (int y = 1214; y < 1218; ++y) {
    EXPECT_EQ(pixel(p, 120, y), jade);
    EXPECT_EQ(pixel(p, 959, y), jade);
    EXPECT_NE(pixel(p, 960, y), jade);
  }
  EXPECT_NE(pixel(p, 500, 1213), jade);
  EXPECT_NE(pixel(p, 500, 1218), jade);
  // Stat boxes at x 92, 400 and 708, y 1076: a stroke of 4 from 2 outside to 2
  // inside; the mode's box takes the difficulty's colour.
  for (const auto& [bx, border] : {std::pair{92, jade}, {400, jade}, {708, danger}}) {
    for (int x = bx - 2; x < bx + 2; ++x) EXPECT_EQ(pixel(p, x, 1132), border) << bx;
    EXPECT_EQ(pixel(p, bx + 2, 1132), card_fill) << bx;
    EXPECT_EQ(pixel(p, bx + 279, 1132), border) << bx;
  }
  // The ship window's fill around the ship.
  EXPECT_EQ(pixel(p, 360, 700), card_fill);
  EXPECT_EQ(pixel(p, 348, 700), jade);
}

// Stars are where the seeded generator puts them (draws r, x, y, size), full
// colour outside the frame, dimmed inside; checked where nothing is drawn over
// them: the margin round the jade frame and the strip between the two frames.
TEST_F(Card, BackdropVignetteAndStarsWhereTheSeedPutsThem) {
  const auto s = draw();
  const CardColours& c = COLOURS;
  struct Sq {
    int x, y, size;
    Uint32 colour;
  };
  std::vector<Sq> stars;
  const core::Rng rng = core::create_rng(24301);
  for (int i = 0; i < 190; ++i) {
    const double r = rng();
    const int x = static_cast<int>(std::floor(rng() * 1080 / 4)) * 4;
    const int y = static_cast<int>(std::floor(rng() * 1350 / 4)) * 4;
    const int size = rng() > 0.85 ? 8 : 4;
    const bool inside = x >= 28 && x + size <= 1052 && y >= 28 && y + size <= 1322;
    const fx::Rgb full = r > 0.8 ? c.gold : r > 0.4 ? c.jade_bright : c.dim;
    const fx::Rgb dimmed = r > 0.8 ? c.dim_gold : r > 0.4 ? c.dim_jade_bright : c.dim_dim;
    stars.push_back({x, y, size, hex(inside ? dimmed : full)});
  }
  auto star_at = [&](int x, int y) -> std::optional<Uint32> {
    std::optional<Uint32> top;
    for (const Sq& q : stars)
      if (x >= q.x && x < q.x + q.size && y >= q.y && y < q.y + q.size) top = q.colour;
    return top;
  };
  // The pixels of star-covered places in the area; the first wrong pixel fails.
  auto expect_area = [&](int x0, int y0, int x1, int y1, Uint32 ground) {
    int starred = 0;
    bool reported = false;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto st = star_at(x, y);
        starred += st.has_value();
        if (!reported && pixel(s.get(), x, y) != st.value_or(ground)) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixel(s.get(), x, y) << " not "
                        << st.value_or(ground);
          reported = true;
        }
      }
    return starred;
  };
  const Uint32 bg = hex(c.bg);
  int starred = 0;
  starred += expect_area(0, 0, CARD_W, 24, bg);
  starred += expect_area(0, 1326, CARD_W, CARD_H, bg);
  starred += expect_area(0, 24, 24, 1326, bg);
  starred += expect_area(1056, 24, CARD_W, 1326, bg);
  const int margin = starred;
  EXPECT_GT(margin, 0);
  // Inside the frame: the strips between the two frames (the widest glow band
  // reaches into them from x 40 to 1040 between y 414 and 914) and the space
  // above the pyramids.
  const Uint32 glow = hex(c.vignette[0]);
  for (const auto& [x0, x1] : {std::pair{32, 51}, {1029, 1048}}) {
    starred += expect_area(x0, 100, x1, 414, bg);
    starred += expect_area(x0, 914, x1, 1250, bg);
  }
  starred += expect_area(32, 414, 40, 914, bg);
  starred += expect_area(40, 414, 51, 914, glow);
  starred += expect_area(1029, 414, 1040, 914, glow);
  starred += expect_area(1040, 414, 1048, 914, bg);
  starred += expect_area(100, 53, 980, 97, bg);
  EXPECT_GT(starred, margin);
  // Each vignette band where only that band lies, left of the ship window.
  const int band_x[] = {44, 144, 244, 342};
  for (int i = 0; i < 4; ++i) expect_area(band_x[i], 600, band_x[i] + 4, 640, hex(c.vignette[i]));
}

TEST_F(Card, EmblemCutsTheLogoToACircle) {
  TempDir dir;
  // A 16 x 16 logo: its left half barely see-through (alpha 127), the right half red.
  platform::SurfacePtr img(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(img.get(), nullptr, SDL_MapRGBA(img->format, 255, 0, 0, 128));
  SDL_Rect left{0, 0, 8, 16};
  SDL_FillRect(img.get(), &left, SDL_MapRGBA(img->format, 0, 0, 255, 127));
  ASSERT_EQ(IMG_SavePNG(img.get(), (dir.path() / "korvane_logo_pixel.png").c_str()), 0);
  render::Sprites own(dir.path());
  ShareCard painter(own, fonts);
  SDL_Surface* logo = painter._logo(104);
  ASSERT_TRUE(logo);
  EXPECT_EQ(painter._logo(104), logo);  // kept per size
  const auto s = painter.render_card(SAMPLE_RUN, "ANA", std::nullopt, day(1, 1, 2024));
  const CardColours& c = COLOURS;
  const Uint32 plate = hex(c.plate), gold = hex(c.gold), red = 0xff0000;
  // Centre (540, 192): the right half of the inscribed circle (r 52) is red,
  // the left half and the corners of the logo's box show the plate.
  EXPECT_EQ(pixel(s.get(), 590, 192), red);
  EXPECT_EQ(pixel(s.get(), 545, 145), red);
  EXPECT_EQ(pixel(s.get(), 592, 192), plate);  // outside the circle
  EXPECT_EQ(pixel(s.get(), 580, 232), plate);  // a corner of the box
  EXPECT_EQ(pixel(s.get(), 500, 192), plate);  // alpha 127
  // The gold ring from radius 63 to 69.
  EXPECT_EQ(pixel(s.get(), 540 + 65, 192), gold);
  EXPECT_EQ(pixel(s.get(), 540 - 68, 192), gold);
  EXPECT_NE(pixel(s.get(), 540 + 70, 192), gold);
  EXPECT_EQ(pixel(s.get(), 540 + 62, 192), plate);

  // Without the logo and the ship the plate and the window stay empty.
  TempDir none;
  render::Sprites missing(none.path());
  ShareCard bare(missing, fonts);
  const auto b = bare.render_card(SAMPLE_RUN, "ANA", std::nullopt, day(1, 1, 2024));
  for (int y = 192 - 40; y < 192 + 40; ++y)
    for (int x = 540 - 40; x < 540 + 40; ++x) ASSERT_EQ(pixel(b.get(), x, y), plate) << x << "," << y;
  for (int y = 520; y < 808; ++y)
    for (int x = 366; x < 714; ++x) ASSERT_EQ(pixel(b.get(), x, y), hex(c.card)) << x << "," << y;
  // With the game's art both are there.
  const auto full = draw();
  int ship = 0, emblem = 0;
  for (int y = 520; y < 808; ++y)
    for (int x = 366; x < 714; ++x) ship += pixel(full.get(), x, y) != hex(c.card);
  for (int y = 152; y < 232; ++y)
    for (int x = 500; x < 580; ++x) emblem += pixel(full.get(), x, y) != plate;
  EXPECT_GT(ship, 1000);
  EXPECT_GT(emblem, 500);
}

}  // namespace
}  // namespace vextaris::sharecard
