/*
 * Checks how the font store maps a family and a fractional size to an open font, and how it
 * renders and caches text images. Sizes are rounded to whole pixels before the font lookup, so
 * different requests can yield the same pointer. Each test builds its own Fonts, so pointer
 * comparisons and cache counts start from an empty store.
 */
#include "render/fonts.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "temp_dir.hpp"

namespace render = vextaris::render;

TEST(Fonts, SizesRoundHalfToEven) {
  struct Case {
    double size;
    int px;
  };
  // Ties go to the even neighbour: 24.5 gives 24 but 25.5 gives 26. Results below 1 are raised to
  // 1, as for 0.5, and NaN gives 1 too.
  for (const Case c :
       {Case{25.5, 26}, Case{24.5, 24}, Case{0.2, 1}, Case{0.5, 1}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4},
        Case{16, 16}, Case{16.49, 16}, Case{16.51, 17}, Case{-3, 1}, Case{std::numeric_limits<double>::quiet_NaN(), 1}})
    EXPECT_EQ(render::font_px(c.size), c.px) << c.size;
}

TEST(Fonts, OpensEachFileOncePerWholeSize) {
  render::Fonts fonts;
  TTF_Font* f26 = fonts.get_font("ps2p", 25.5);
  // Without this, two failed lookups would compare equal as null below.
  ASSERT_NE(f26, nullptr);
  EXPECT_EQ(fonts.get_font("ps2p", 26), f26);
  EXPECT_EQ(fonts.get_font("press-start-2p-latin.ttf", 26), f26);  // the file name is a key too
  EXPECT_EQ(fonts.get_font("ps2p", 24.5), fonts.get_font("ps2p", 24));
  EXPECT_NE(fonts.get_font("ps2p", 24), f26);
  EXPECT_NE(fonts.get_font("vt", 26), f26);
  EXPECT_EQ(fonts.get_font("vt", 0.2), fonts.get_font("vt", 1));
  // Press Start 2P is 8 x 8 on its grid: 16 px gives 16-pixel advances.
  EXPECT_EQ(fonts.measure("ABC", "ps2p", 16), 48);
  EXPECT_GT(fonts.ascent("vt", 20), 0);
  EXPECT_LE(fonts.ascent("vt", 20), TTF_FontHeight(fonts.get_font("vt", 20)));
}

TEST(Fonts, FamilyOutsideTheListAndMissingFilesFail) {
  render::Fonts fonts;
  EXPECT_THROW(fonts.get_font("comic", 12), std::invalid_argument);
  TempDir empty;
  render::Fonts nowhere(empty.path());
  // The family is valid here, so the failure comes from the missing file and has a different
  // exception type.
  EXPECT_THROW(nowhere.get_font("vt", 12), std::runtime_error);
  EXPECT_THROW(nowhere.render("HOLA", "vt", 12, {1, 2, 3}), std::runtime_error);
}

TEST(Fonts, RendersOneBitInTheExactColour) {
  render::Fonts fonts;
  const vextaris::fx::Rgb gold{255, 214, 0};
  auto img = fonts.render("AÑO 2145", "vt", 22, gold);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, fonts.measure("AÑO 2145", "vt", 22));
  Uint32 key = 0;
  ASSERT_EQ(SDL_GetColorKey(img.get(), &key), 0);
  const Uint32 ink = SDL_MapRGB(img->format, 255, 214, 0);
  std::set<Uint32> seen;
  // Rows are stepped by pitch in bytes, since SDL may pad them; the cast needs four-byte pixels.
  for (int y = 0; y < img->h; ++y)
    for (int x = 0; x < img->w; ++x)
      seen.insert(reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(img->pixels) + y * img->pitch)[x]);
  // Only the key and the ink: no antialiased in-between colours.
  EXPECT_EQ(seen, (std::set<Uint32>{key, ink}));

  EXPECT_EQ(fonts.render("AÑO 2145", "vt", 22, gold), img);  // cached
  EXPECT_NE(fonts.render("AÑO 2145", "vt", 22, {255, 214, 1}), img);
  // 21.6 rounds to 22, so only the family differs.
  EXPECT_NE(fonts.render("AÑO 2145", "vt", 21.6, gold), fonts.render("AÑO 2145", "ps2p", 22, gold));

  auto empty = fonts.render("", "ps2p", 16, gold);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->w, 0);
}

TEST(Fonts, TextCacheIsEmptiedWholeWhenFull) {
  render::Fonts fonts;
  const vextaris::fx::Rgb white{240, 253, 244};
  auto first = fonts.render("0", "ps2p", 8, white);
  // With "0" already stored, 1 to 511 bring the count to exactly 512.
  for (int i = 1; i < 512; ++i) fonts.render(std::to_string(i), "ps2p", 8, white);
  EXPECT_EQ(fonts.text_cache_size(), 512u);
  // A hit on a full cache changes nothing.
  EXPECT_EQ(fonts.render("0", "ps2p", 8, white), first);
  EXPECT_EQ(fonts.text_cache_size(), 512u);
  // The 513th distinct text empties the cache first, then is stored alone.
  auto last = fonts.render("512", "ps2p", 8, white);
  EXPECT_EQ(fonts.text_cache_size(), 1u);
  // Images handed out earlier stay usable, and the old texts render anew.
  EXPECT_EQ(first->w, 8);
  // Holding first keeps its address from being reused, so a different pointer proves a new render.
  EXPECT_NE(fonts.render("0", "ps2p", 8, white), first);
  EXPECT_EQ(fonts.text_cache_size(), 2u);
  EXPECT_EQ(fonts.render("512", "ps2p", 8, white), last);
}
