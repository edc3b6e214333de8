/*
 * Checks how render::Sprites turns PNG files into reduced, colour-keyed SDL surfaces and how it
 * builds recoloured and enlarged variants of them. The fixture draws small PNGs into a temporary
 * folder before a test body runs, and the body opens a Sprites on that folder. The larger source
 * images surround the sampled pixel of a 4 x 4 block with decoys, so a wrong sampling point shows
 * up as a wrong colour. Results are read back through rgb_at, which folds see-through pixels into
 * -1. The last test reads the sprites drawn by the build instead and is skipped when they are
 * absent.
 */
#include "render/sprites.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "platform/sdl_ptr.hpp"
#include "temp_dir.hpp"

namespace render = vextaris::render;
using vextaris::platform::SurfacePtr;

namespace {

struct Px {
  Uint8 r, g, b, a;
};

// Writes name.png of w x h whose source pixel (x, y) is f(x, y).
void write_png(const std::filesystem::path& dir, const std::string& name, int w, int h,
               const std::function<Px(int, int)>& f) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  // A failed ASSERT returns from this helper alone, which is why it must return void; the calling
  // SetUp carries on.
  ASSERT_TRUE(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Px p = f(x, y);
      // The pitch counts bytes, so the row offset is added before the cast to 32-bit pixels; a row
      // may be padded beyond w * 4 bytes.
      reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x] =
          SDL_MapRGBA(s->format, p.r, p.g, p.b, p.a);
    }
  ASSERT_EQ(IMG_SavePNG(s.get(), (dir / (name + ".png")).string().c_str()), 0) << IMG_GetError();
}

// The colour at (x, y), or nothing (-1) where the key shows through.
long rgb_at(SDL_Surface* s, int x, int y) {
  Uint32 key = 0;
  EXPECT_EQ(SDL_GetColorKey(s, &key), 0);
  const Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
  // The raw pixel is compared whole, so a surface without a key fails the check above and then
  // treats the value 0 as see-through.
  if (v == key) return -1;
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  // Packs 7, 8, 9 into 0x070809. Colours lie in 0 to 0xffffff, so -1 cannot be mistaken for one.
  return (long{r} << 16) | (long{g} << 8) | long{b};
}

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 14 x 12 art grid whose cell (x, y) has the colour (16x, 16y, 200) at
    // its sampled pixel; every other source pixel is a decoy.
    auto art = [](int x, int y) -> Px {
      // The sample sits at offset (2, 2) of a block: cell (13, 11) is read from source pixel (54,
      // 46).
      if (x % 4 == 2 && y % 4 == 2) {
        const int ax = x / 4, ay = y / 4;
        if (ax == 0 && ay == 0) return {10, 20, 30, 0};  // transparent cell
        // The casts are needed because braces refuse to narrow an int; the largest values, 16 * 13
        // = 208 and 16 * 11 = 176, fit a byte.
        return {static_cast<Uint8>(16 * ax), static_cast<Uint8>(16 * ay), 200, 255};
      }
      return {1, 2, 3, 255};
    };
    write_png(dir.path(), "ship", 56, 48, art);
    // One column and two rows too many for whole blocks. They hold decoys only, and the reduced
    // size must still be 14 x 12.
    write_png(dir.path(), "ragged", 57, 50, art);
    // Smaller than one block, so offset 2 lies outside the image; the expected colour is that of
    // the last pixel, (1, 1).
    write_png(dir.path(), "dot", 2, 2, [](int x, int y) -> Px {
      return x == 1 && y == 1 ? Px{7, 8, 9, 255} : Px{200, 200, 200, 255};
    });
    // Alpha 127 at cell 0, 128 at cell 1, an opaque key-coloured pixel at cell 2, white at cell 3.
    write_png(dir.path(), "edges", 16, 4, [](int x, int y) -> Px {
      if (y != 2) return {0, 0, 0, 0};
      switch (x) {
        case 2: return {50, 60, 70, 127};
        case 6: return {50, 60, 70, 128};
        case 10: return {255, 0, 255, 255};
        case 14: return {255, 255, 255, 255};
        default: return {0, 0, 0, 0};
      }
    });
    // A directory under a sprite's file name: the path exists but holds no image to read.
    std::filesystem::create_directories(dir.path() / "broken.png");
    {
      std::FILE* f = std::fopen((dir.path() / "junk.png").string().c_str(), "wb");
      // A regular file that opens but does not decode. It is closed before the test body starts,
      // so the bytes are on disk by then.
      std::fputs("not a png", f);
      std::fclose(f);
    }
  }
  TempDir dir;
};

}  // namespace

TEST_F(SpritesTest, ReducesToTheArtGridBySampling) {
  render::Sprites sprites(dir.path());
  for (const char* name : {"ship", "ragged"}) {
    SDL_Surface* art = sprites.load(name);
    ASSERT_NE(art, nullptr) << name;
    EXPECT_EQ(art->w, 14);
    EXPECT_EQ(art->h, 12);
    // The native size is the art grid times 4, so "ragged" reports 56 x 48 and not its file size
    // of 57 x 50.
    EXPECT_EQ(sprites.native_size(name), (render::NativeSize{56, 48})) << name;
    EXPECT_EQ(rgb_at(art, 0, 0), -1);
    for (auto [x, y] : {std::pair{1, 0}, {13, 11}, {5, 7}})
      EXPECT_EQ(rgb_at(art, x, y), (long{16 * x} << 16) | (long{16 * y} << 8) | 200) << name << x << "," << y;
  }
  SDL_Surface* dot = sprites.load("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->w, 1);
  EXPECT_EQ(dot->h, 1);
  EXPECT_EQ(rgb_at(dot, 0, 0), 0x070809);
  // Cached: the same image again.
  EXPECT_EQ(sprites.load("ship"), sprites.load("ship"));
}

TEST_F(SpritesTest, HardAlphaAndTheKeyColour) {
  render::Sprites sprites(dir.path());
  SDL_Surface* e = sprites.load("edges");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->w, 4);
  Uint32 key = 0;
  ASSERT_EQ(SDL_GetColorKey(e, &key), 0);
  Uint8 r, g, b;
  SDL_GetRGB(key, e->format, &r, &g, &b);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple<Uint8, Uint8, Uint8>{255, 0, 255}));
  EXPECT_EQ(rgb_at(e, 0, 0), -1);        // alpha 127
  EXPECT_EQ(rgb_at(e, 1, 0), 0x323c46);  // alpha 128
  EXPECT_EQ(rgb_at(e, 2, 0), -1);        // opaque magenta is see-through
  EXPECT_EQ(rgb_at(e, 3, 0), 0xffffff);
}

TEST_F(SpritesTest, MissingAndBrokenFilesAreAbsent) {
  render::Sprites sprites(dir.path());
  for (const char* name : {"nothing", "broken", "junk"}) {
    EXPECT_EQ(sprites.load(name), nullptr) << name;
    EXPECT_FALSE(sprites.native_size(name)) << name;
    EXPECT_EQ(sprites.derived(name, "ghost"), nullptr) << name;
    EXPECT_EQ(sprites.scaled(name, 2), nullptr) << name;
  }
  // The absence is remembered: a file that appears later is not picked up.
  write_png(dir.path(), "nothing", 4, 4, [](int, int) { return Px{1, 1, 1, 255}; });
  EXPECT_EQ(sprites.load("nothing"), nullptr);
  // The memory of a missing file belongs to one Sprites object; a new one finds the file, which
  // also proves that the PNG was written properly.
  EXPECT_NE(render::Sprites(dir.path()).load("nothing"), nullptr);
}

TEST_F(SpritesTest, DerivedModes) {
  render::Sprites sprites(dir.path());
  SDL_Surface* art = sprites.load("ship");
  SDL_Surface* ghost = sprites.derived("ship", "ghost");
  SDL_Surface* flat = sprites.derived("ship", "#f0fdf4");
  ASSERT_TRUE(art && ghost && flat);
  EXPECT_EQ(sprites.derived("ship", "ghost"), ghost);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) {
      const long a = rgb_at(art, x, y);
      // A checkerboard keeps the cells whose x + y is odd: (1, 0) stays, (1, 1) goes.
      EXPECT_EQ(rgb_at(ghost, x, y), (x + y) % 2 == 1 ? a : -1) << x << "," << y;
      EXPECT_EQ(rgb_at(flat, x, y), a < 0 ? -1 : 0xf0fdf4) << x << "," << y;
    }
  // The art image itself is untouched by its variants.
  EXPECT_EQ(rgb_at(art, 2, 0), 0x200000 | 200);

  SDL_Surface* gray = sprites.derived("edges", "gray");
  ASSERT_NE(gray, nullptr);
  // White weighs in at 255, and 255 * 0.35 = 89.25 is cut to 89, which is 0x59.
  EXPECT_EQ(rgb_at(gray, 3, 0), 0x595959);  // white: 89, 89, 89
  // (0.299 * 50 + 0.587 * 60 + 0.114 * 70) * 0.35 = 20.35, truncated.
  EXPECT_EQ(rgb_at(gray, 1, 0), 0x141414);
  EXPECT_EQ(rgb_at(gray, 0, 0), -1);
}

TEST_F(SpritesTest, ScaledByWholeFactors) {
  render::Sprites sprites(dir.path());
  SDL_Surface* s3 = sprites.scaled("ship", 3);
  ASSERT_NE(s3, nullptr);
  EXPECT_EQ(s3->w, 42);
  EXPECT_EQ(s3->h, 36);
  SDL_Surface* art = sprites.load("ship");
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 42; ++x) ASSERT_EQ(rgb_at(s3, x, y), rgb_at(art, x / 3, y / 3)) << x << "," << y;
  // The same pointer comes back, so 3.9 and 3 share one cached surface.
  EXPECT_EQ(sprites.scaled("ship", 3.9), s3);  // truncated
  // Factors that truncate to less than 1 are raised to 1, giving the art at its own size rather
  // than nothing.
  for (double k : {0.0, 0.7, -5.0}) {
    SDL_Surface* s1 = sprites.scaled("ship", k);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->w, 14);
    EXPECT_EQ(s1->h, 12);
  }
  SDL_Surface* g2 = sprites.scaled("ship", 2, "ghost");
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->w, 28);
  // The mode is part of what tells cached images apart; the ghost must not be handed out for the
  // plain sprite.
  EXPECT_NE(g2, sprites.scaled("ship", 2));
  EXPECT_EQ(rgb_at(g2, 2, 2), -1);  // art (1, 1) is thinned away
  // Pixel (0, 2) at factor 2 comes from art (0, 1), whose odd sum survives the thinning.
  EXPECT_EQ(rgb_at(g2, 0, 2), rgb_at(art, 0, 1));

  // Blitting keeps the key out: only the sprite's pixels reach the target.
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 42, 36, 32, SDL_PIXELFORMAT_RGB888));
  SDL_FillRect(target.get(), nullptr, SDL_MapRGB(target->format, 4, 8, 7));
  SDL_SetColorKey(target.get(), SDL_FALSE, 0);
  ASSERT_EQ(SDL_BlitSurface(s3, nullptr, target.get(), nullptr), 0);
  Uint8 r, g, b;
  // The first pixel of s3 comes from the transparent cell (0, 0), so the fill colour must still be
  // there after the blit.
  SDL_GetRGB(reinterpret_cast<const Uint32*>(target->pixels)[0], target->format, &r, &g, &b);
  EXPECT_EQ((std::tuple{r, g, b}), (std::tuple<Uint8, Uint8, Uint8>{4, 8, 7}));
}

TEST_F(SpritesTest, AbsurdFactorsBuildNothing) {
  render::Sprites sprites(dir.path());
  // 14 x 12 art pixels: a factor of 633 would be 67,315,752 pixels, just past
  // the 2^26 guard; larger ones are cut to 65536 and refused as well.
  for (double k : {633.0, 65536.0, 1e12, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(sprites.scaled("ship", k), nullptr) << k;
  // An ordinary large factor still works: 560 * 480 is 268,800 pixels. The limit falls between
  // 632, with 67,103,232 pixels, and 633.
  SDL_Surface* big = sprites.scaled("ship", 40);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->w, 560);
  EXPECT_EQ(big->h, 480);
}

TEST(SpritesAssets, EveryGameSpriteLoads) {
  // The build draws the game's sprites beside the tests; without them (a
  // partial build) there is nothing to check.
  const std::filesystem::path folder = std::filesystem::path(VEXTARIS_BUILD_DIR) / "assets" / "sprites";
  if (!std::filesystem::exists(folder / "player.png")) GTEST_SKIP() << "no sprites built";
  // No folder is passed, so the class uses its own default; the check above only decides whether
  // the test runs.
  render::Sprites sprites;
  for (const char* name : {"player",
                           "player_overdrive",
                           "ship_colibri",
                           "ship_colibri_overdrive",
                           "ship_jaguar",
                           "ship_jaguar_overdrive",
                           "commander",
                           "striker",
                           "swarmer",
                           "jaguar",
                           "calavera",
                           "espejo",
                           "solar",
                           "boss",
                           "boss_tlaloc",
                           "boss_mictlantecuhtli",
                           "boss_tezcatlipoca",
                           "boss_huitzilopochtli",
                           "boss_quetzalcoatl",
                           "core",
                           "shield",
                           "emp",
                           "life",
                           "hazard_debris",
                           "up_spread",
                           "up_pierce",
                           "up_rapid",
                           "up_magnet",
                           "up_plating",
                           "up_emp",
                           "up_overdrive"}) {
    // Asked before any load of this name, so the size must not depend on an earlier call. The
    // ASSERT below ends the test at the first absent sprite, before art is dereferenced.
    const auto size = sprites.native_size(name);
    ASSERT_TRUE(size) << name;
    SDL_Surface* art = sprites.load(name);
    // Something of the sprite shows, and it is not a solid block.
    int shown = 0;
    for (int y = 0; y < art->h; ++y)
      for (int x = 0; x < art->w; ++x) shown += rgb_at(art, x, y) >= 0;
    EXPECT_GT(shown, 0) << name;
    // Fewer shown pixels than the area means that at least one is see-through.
    EXPECT_LT(shown, art->w * art->h) << name;
  }
}
