#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/media.hpp"
#include "app/state/app.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/pixels.hpp"
#include "app/window/window.hpp"
#include "audio/null_audio.hpp"
#include "fingerprint.hpp"
#include "pattern_picture.hpp"
#include "render/sprites.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

Uint32 rgb_at(SDL_Surface* s, int x, int y) {
  Uint8 r, g, b, a;
  const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  Uint32 px;
  std::memcpy(&px, row + x * s->format->BytesPerPixel, sizeof px);
  SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
  return (Uint32(a) << 24) | (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

constexpr Uint32 BG = 0xFF040807;
constexpr Uint32 GOLD = 0xFFFFD600;

// Everything here runs on SDL's dummy video driver (set for every test).
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(init_media()); }
  void TearDown() override { quit_media(); }

  // What the window shows, read back from whichever present path it uses.
  Uint32 screen_at(Window& w, int x, int y) {
    platform::SurfacePtr shot = w.read_screen();
    EXPECT_TRUE(shot) << SDL_GetError();
    return shot ? rgb_at(shot.get(), x, y) | 0xFF000000 : 0;
  }

  // A window on our own present path, at the given size.
  static std::unique_ptr<Window> surface_window(int ww, int wh) {
    setenv("VEXTARIS_RENDER", "surface", 1);
    auto w = std::make_unique<Window>();
    unsetenv("VEXTARIS_RENDER");
    SDL_SetWindowSize(w->sdl_window(), ww, wh);
    SDL_PumpEvents();
    return w;
  }
};

}  // namespace

TEST_F(WindowTest, OpensAt960By680WithTheTitle) {
  Window w;
  EXPECT_EQ(w.size(), std::make_pair(960, 680));
  EXPECT_STREQ(SDL_GetWindowTitle(w.sdl_window()), "Vextaris KORVANE");
  EXPECT_FALSE(w.fullscreen());
  EXPECT_TRUE(SDL_GetWindowFlags(w.sdl_window()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(WindowTest, PresentLetterboxesAndScalesByNearestNeighbour) {
  Window w;
  SDL_SetWindowSize(w.sdl_window(), 1920, 1080);
  SDL_PumpEvents();
  ASSERT_EQ(w.size(), std::make_pair(1920, 1080));

  platform::SurfacePtr logical(SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888));
  SDL_FillRect(logical.get(), nullptr, SDL_MapRGB(logical->format, 200, 10, 50));
  SDL_Rect dot{0, 0, 1, 1};  // one white logical pixel in the corner
  SDL_FillRect(logical.get(), &dot, SDL_MapRGB(logical->format, 255, 255, 255));
  Viewport vp;
  w.present(logical.get(), vp);
  EXPECT_EQ(vp.dest(), (Rect{198, 0, 1524, 1080}));

  EXPECT_EQ(screen_at(w, 0, 0), BG);  // left bar
  EXPECT_EQ(screen_at(w, 197, 540), BG);
  EXPECT_EQ(screen_at(w, 1722, 540), BG);  // right bar
  EXPECT_EQ(screen_at(w, 198, 0), 0xFFFFFFFFu);
  EXPECT_EQ(screen_at(w, 199, 1), 0xFFFFFFFFu);  // 1.5875x: the dot covers a 2 x 2 block
  EXPECT_EQ(screen_at(w, 201, 0), 0xFFC80A32u);  // no blending next to it
  EXPECT_EQ(screen_at(w, 1000, 700), 0xFFC80A32u);
}

TEST_F(WindowTest, PresentConvertsOtherSurfaceFormats) {
  Window w;
  platform::SurfacePtr logical(SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 24, SDL_PIXELFORMAT_RGB24));
  SDL_FillRect(logical.get(), nullptr, SDL_MapRGB(logical->format, 1, 2, 3));
  Viewport vp;
  w.present(logical.get(), vp);
  EXPECT_EQ(screen_at(w, 480, 340), 0xFF010203u);
}

TEST_F(WindowTest, FullscreenAndBackRestoresTheWindowedSize) {
  Window w;
  SDL_SetWindowSize(w.sdl_window(), 1100, 700);
  SDL_PumpEvents();
  w.toggle_fullscreen();
  EXPECT_TRUE(w.fullscreen());
  EXPECT_EQ(w.windowed_size(), std::make_pair(1100, 700));
  w.toggle_fullscreen();
  SDL_PumpEvents();
  EXPECT_FALSE(w.fullscreen());
  EXPECT_EQ(w.size(), std::make_pair(1100, 700));
}

TEST_F(WindowTest, StartsFullscreenWhenAsked) {
  Window w(true);
  EXPECT_TRUE(w.fullscreen());
  EXPECT_TRUE(SDL_GetWindowFlags(w.sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

namespace {

SDL_Event window_event(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

}  // namespace

TEST_F(WindowTest, AppFollowsWindowGeometryAndTogglesFullscreen) {
  Window w;
  TempDir dir;
  App app(std::make_unique<audio::NullAudio>(false), nullptr, dir.path(), "auto", &w);
  SDL_SetWindowSize(w.sdl_window(), 1280, 720);
  SDL_PumpEvents();
  for (Uint8 event : {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_EXPOSED}) {
    SCOPED_TRACE(int{event});
    app.viewport().fit(960, 680);
    app.render();
    app.advance(500);
    app.handle_event(window_event(event));
    EXPECT_EQ(app.viewport().dest(), (Rect{160, 20, 960, 680}));
    EXPECT_TRUE(app.dirty());
    EXPECT_EQ(app.last_ts(), 0);
  }

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  app.handle_event(e);
  EXPECT_TRUE(app.fullscreen());
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  app.handle_event(e);
  SDL_PumpEvents();
  EXPECT_FALSE(app.fullscreen());
  EXPECT_EQ(w.size(), std::make_pair(1280, 720));
  EXPECT_EQ(app.viewport().dest(), (Rect{160, 20, 960, 680}));

  // The pointer is mapped through the window's size at that moment, even
  // before the resize event arrives.
  SDL_SetWindowSize(w.sdl_window(), 1920, 1080);
  SDL_PumpEvents();
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 198 + 1524 / 2;
  e.motion.y = 1080 / 2;
  app.handle_event(e);
  ASSERT_TRUE(app.mouse_logical());
  EXPECT_DOUBLE_EQ(app.mouse_logical()->x, 480);
  EXPECT_DOUBLE_EQ(app.mouse_logical()->y, 340);

  SDL_Surface* frame = app.render();
  EXPECT_EQ(frame, app.logical());
  EXPECT_FALSE(app.dirty());

  e = SDL_Event{};
  e.type = SDL_QUIT;
  app.handle_event(e);
  EXPECT_FALSE(app.running());
}

// After an expose the screen may show anything: the next frame paints the
// bars and sends every row again.
TEST_F(WindowTest, AnExposedWindowIsPaintedAfresh) {
  const auto window = surface_window(1280, 720);
  Window& w = *window;
  TempDir dir;
  App app(std::make_unique<audio::NullAudio>(false), nullptr, dir.path(), "auto", &w);
  app.handle_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
  w.present(app.render(), app.viewport());
  const Uint32 picture = screen_at(w, 640, 10 + 20);
  SDL_Surface* screen = SDL_GetWindowSurface(w.sdl_window());
  SDL_Rect scribble{0, 0, 1280, 60};  // over a bar and the picture's top rows
  SDL_FillRect(screen, &scribble, SDL_MapRGB(screen->format, 255, 0, 0));
  app.handle_event(window_event(SDL_WINDOWEVENT_EXPOSED));
  w.present(app.render(), app.viewport());
  EXPECT_EQ(screen_at(w, 5, 5), BG);
  EXPECT_EQ(screen_at(w, 640, 10 + 20), picture);
}

TEST(Pixels, CursorArtAtScaleTwo) {
  auto c = make_cursor(2);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->w, 22);
  EXPECT_EQ(c->h, 32);
  struct Case {
    int col, row;
    Uint32 want;
  } cases[] = {
      {0, 0, BG}, {1, 0, 0},  {1, 1, BG}, {1, 2, GOLD}, {2, 2, BG}, {7, 8, GOLD},  {8, 8, BG},
      {9, 9, BG}, {10, 9, 0}, {2, 11, 0}, {5, 15, BG},  {4, 15, 0}, {5, 13, GOLD}, {10, 15, 0},
  };
  for (const auto& k : cases)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const Uint32 got = rgb_at(c.get(), k.col * 2 + dx, k.row * 2 + dy);
        // Transparent pixels are fully transparent; the rest fully opaque.
        if (k.want == 0) {
          EXPECT_EQ(got >> 24, 0u) << k.col << "," << k.row;
        } else {
          EXPECT_EQ(got, k.want) << k.col << "," << k.row;
        }
      }
}

// The whole arrow, every pixel with its alpha, as it was first drawn.
TEST(Pixels, CursorIsTheSameArrowAtEveryScale) {
  for (const auto& [scale, print] :
       {std::pair{1, 0xd13589d5f44841a1}, {2, 0x5fcc64c841055cf5}, {3, 0x69fad61c8b96111d}, {4, 0xc9aafd8384d1a225}}) {
    auto c = make_cursor(scale);
    ASSERT_TRUE(c) << scale;
    ASSERT_EQ(c->w, 11 * scale);
    ASSERT_EQ(c->h, 16 * scale);
    std::string bytes;
    for (int y = 0; y < c->h; ++y)
      for (int x = 0; x < c->w; ++x) {
        const Uint32 px = rgb_at(c.get(), x, y);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(px >> shift));
      }
    EXPECT_EQ(fingerprint(bytes), print) << "scale " << scale;
  }
}

TEST(Pixels, NoCursorWithoutItsSprite) {
  TempDir empty;
  render::Sprites sprites(empty.path());
  EXPECT_FALSE(_make_cursor(sprites, 2));
}

TEST(Pixels, DitherVeilLetsOneBlockInFourThrough) {
  SDL_Surface* veil = dither_75();
  ASSERT_EQ(veil, dither_75()) << "built once";
  EXPECT_EQ(veil->w, 960);
  EXPECT_EQ(veil->h, 680);
  Uint32 key = 0;
  ASSERT_EQ(SDL_GetColorKey(veil, &key), 0);
  const Uint32 magenta = SDL_MapRGB(veil->format, 255, 0, 255);
  EXPECT_EQ(key, magenta);
  for (int cy : {0, 336, 676})
    for (int cx : {0, 480, 956}) {
      int through = 0;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const Uint32 px = rgb_at(veil, cx + x, cy + y) & 0xFFFFFF;
          const bool open = x < 2 && y >= 2;
          EXPECT_EQ(px, open ? 0xFF00FFu : (BG & 0xFFFFFF)) << cx + x << "," << cy + y;
          through += open;
        }
      EXPECT_EQ(through, 4);
    }
}

TEST(Pixels, LayingTheVeilIsBlittingIt) {
  const platform::SurfacePtr a = pattern_picture(), b = pattern_picture();
  SDL_Rect at{0, 0, 0, 0};
  SDL_BlitSurface(dither_75(), nullptr, a.get(), &at);
  lay_veil(b.get());
  long long differ = 0;
  for (int y = 0; y < 680; ++y)
    for (int x = 0; x < 960; ++x) differ += rgb_at(a.get(), x, y) != rgb_at(b.get(), x, y);
  EXPECT_EQ(differ, 0);
}

namespace {

// Each present path in turn, chosen the way a player would: VEXTARIS_RENDER.
class PresentPathTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    setenv("VEXTARIS_RENDER", GetParam(), 1);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    unsetenv("VEXTARIS_RENDER");
  }
};

// Where SDL's software renderer (the "gpu" path on the dummy driver) samples:
// 16.16 fixed point from half a step in.
std::vector<int> sdl_stretch_map(int src, int dst) {
  std::vector<int> map(static_cast<std::size_t>(dst));
  const unsigned inc = (static_cast<unsigned>(src) << 16) / static_cast<unsigned>(dst);
  unsigned pos = inc / 2;
  for (int i = 0; i < dst; ++i, pos += inc) map[static_cast<std::size_t>(i)] = static_cast<int>(pos >> 16);
  return map;
}

}  // namespace

TEST_P(PresentPathTest, SamePicturesAndBarsAtCommonSizes) {
  Window w;
  EXPECT_EQ(present_path_name(w.path()), GetParam());
  const platform::SurfacePtr logical = pattern_picture();
  for (const auto& [ww, wh] :
       {std::pair{960, 680}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1920, 1360}}) {
    SCOPED_TRACE(std::to_string(ww) + " x " + std::to_string(wh));
    SDL_SetWindowSize(w.sdl_window(), ww, wh);
    SDL_PumpEvents();
    Viewport vp;
    w.present(logical.get(), vp);
    const Rect d = vp.dest();
    // A real GPU samples as sample_map says; SDL's software stand-in for one
    // differs by one source pixel in a few columns of a fractional scale.
    const bool soft = w.path() == PresentPath::gpu;
    const auto cols = soft ? sdl_stretch_map(960, d.w) : sample_map(960, d.w);
    const auto rows = soft ? sdl_stretch_map(680, d.h) : sample_map(680, d.h);
    if (d.w % 960 == 0) {
      EXPECT_EQ(cols, sample_map(960, d.w));  // whole factors agree exactly
    }
    const platform::SurfacePtr shot = w.read_screen();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, ww);
    ASSERT_EQ(shot->h, wh);
    long long wrong = 0;
    for (int y = 0; y < wh; ++y)
      for (int x = 0; x < ww; ++x) {
        const bool inside = x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h;
        const Uint32 want = inside ? rgb_at(logical.get(), cols[x - d.x], rows[y - d.y]) | 0xFF000000 : BG;
        wrong += (rgb_at(shot.get(), x, y) | 0xFF000000) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(PresentPathTest, BarsStayWhenOnlyThePictureChanges) {
  Window w;
  SDL_SetWindowSize(w.sdl_window(), 1280, 720);
  SDL_PumpEvents();
  platform::SurfacePtr logical(SDL_CreateRGBSurfaceWithFormat(0, 960, 680, 32, SDL_PIXELFORMAT_RGB888));
  Viewport vp;
  for (Uint8 shade : {10, 200}) {
    SDL_FillRect(logical.get(), nullptr, SDL_MapRGB(logical->format, shade, shade, shade));
    w.present(logical.get(), vp);
    EXPECT_EQ(screen_at(w, 5, 5), BG);
    EXPECT_EQ(screen_at(w, 1275, 715), BG);
    EXPECT_EQ(screen_at(w, 640, 360), 0xFF000000u | (Uint32(shade) << 16) | (Uint32(shade) << 8) | shade);
  }
  if (w.path() == PresentPath::surface) {
    // Something scribbled over a bar (the screen lost it): a repaint restores it.
    SDL_Surface* screen = SDL_GetWindowSurface(w.sdl_window());
    SDL_Rect bar{0, 0, 100, 720};
    SDL_FillRect(screen, &bar, SDL_MapRGB(screen->format, 255, 0, 0));
    w.present(logical.get(), vp);
    EXPECT_NE(screen_at(w, 5, 5), BG);  // bars are not painted every frame
    w.repaint();
    w.present(logical.get(), vp);
    EXPECT_EQ(screen_at(w, 5, 5), BG);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PresentPathTest, ::testing::Values("gpu", "surface"));

TEST(PresentPath, SoftwareOpenGlIsNotAGpu) {
  struct Case {
    const char* sdl;
    bool accelerated;
    const char* gl;
    bool software;
  } cases[] = {
      {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengl", true, "softpipe", true},
      {"opengles2", true, "Mesa swrast", true},
      {"opengl", true, "GDI Generic Software Rasterizer", true},
      {"software", true, "", true},
      {"direct3d", false, "", true},
      {"opengl", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
      {"opengl", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"direct3d11", true, "", false},
      {"metal", true, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_software_renderer(c.sdl, c.accelerated, c.gl), c.software) << c.gl;
}

TEST(PresentPath, OnlyGpuOrSurfaceForceAPath) {
  EXPECT_EQ(forced_present_path("gpu"), PresentPath::gpu);
  EXPECT_EQ(forced_present_path("SURFACE"), PresentPath::surface);
  for (const char* v : {"auto", "", "opengl", "gpu "}) EXPECT_FALSE(forced_present_path(v)) << v;
  EXPECT_FALSE(forced_present_path(std::nullopt));
}

TEST(Scale, SampleMapsTakeThePixelUnderEachCentre) {
  EXPECT_EQ(sample_map(4, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(sample_map(2, 5), (std::vector<int>{0, 0, 1, 1, 1}));  // centres 0.2, 0.6, 1.0 (a tie), 1.4, 1.8
  EXPECT_EQ(sample_map(5, 2), (std::vector<int>{1, 3}));           // shrinking picks from the middle
  EXPECT_EQ(sample_map(960, 1524)[1523], 959);
  EXPECT_EQ(sample_map(960, 1524)[63], 40);  // centre exactly on the boundary of 39 and 40
}

TEST(Scale, EveryRouteMatchesTheSampleMaps) {
  // 3 x 2 source pixels, each its own value, into a larger buffer at an offset.
  std::vector<std::uint32_t> src_px{1, 2, 3, 4, 5, 6};
  const PixelView src{src_px.data(), 3, 2, 3 * 4};
  for (const auto& [dw, dh] : {std::pair{3, 2}, std::pair{6, 4}, std::pair{9, 6}, std::pair{5, 3}, std::pair{2, 1}}) {
    SCOPED_TRACE(std::to_string(dw) + " x " + std::to_string(dh));
    std::vector<std::uint32_t> dst_px(12 * 9, 0xEE);
    const PixelView dst{dst_px.data(), 12, 9, 12 * 4};
    Scaler scaler;
    scaler.scale(src, dst, 2, 1, dw, dh);
    const auto cols = sample_map(3, dw), rows = sample_map(2, dh);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 2 && x < 2 + dw && y >= 1 && y < 1 + dh;
        const std::uint32_t want = inside ? src_px[rows[y - 1] * 3 + cols[x - 2]] : 0xEE;
        ASSERT_EQ(dst_px[y * 12 + x], want) << x << "," << y;
      }
  }
}

TEST(Scale, ASurroundOnlyFillsTheCutLinesBesideThePicture) {
  // A 40 x 6 picture scaled into the middle of a 64-pixel-wide buffer: the
  // pixels beside it in its rows may take the surround value, up to the next
  // 64-byte line and never past the buffer's edges; other rows stay as they were.
  std::vector<std::uint32_t> src_px(10 * 3);
  for (std::size_t i = 0; i < src_px.size(); ++i) src_px[i] = static_cast<std::uint32_t>(i + 1);
  const PixelView src{src_px.data(), 10, 3, 10 * 4};
  alignas(64) static std::uint32_t dst_px[64 * 8];
  std::fill(std::begin(dst_px), std::end(dst_px), 0xEEu);
  const PixelView dst{dst_px, 64, 8, 64 * 4};
  Scaler scaler;
  scaler.scale(src, dst, 5, 1, 40, 6, 0xABu);
  const auto cols = sample_map(10, 40), rows = sample_map(3, 6);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t v = dst_px[y * 64 + x];
      const bool inside = x >= 5 && x < 45 && y >= 1 && y < 7;
      if (inside) {
        ASSERT_EQ(v, src_px[rows[y - 1] * 10 + cols[x - 5]]) << x << "," << y;
      } else if (y >= 1 && y < 7 && x < 48) {
        ASSERT_TRUE(v == 0xEEu || v == 0xABu) << x << "," << y;  // within the cut lines
      } else {
        ASSERT_EQ(v, 0xEEu) << x << "," << y;
      }
    }
  EXPECT_EQ(dst_px[1 * 64 + 0], 0xABu);   // the picture's first line reaches back to the row start
  EXPECT_EQ(dst_px[1 * 64 + 47], 0xABu);  // and forward to the end of its line
}

TEST(Scale, APartWritesOnlyTheRowsThatSampleIt) {
  std::vector<std::uint32_t> src_px(3 * 4);
  for (std::size_t i = 0; i < src_px.size(); ++i) src_px[i] = static_cast<std::uint32_t>(i + 1);
  const PixelView src{src_px.data(), 3, 4, 3 * 4};
  for (const auto& [dw, dh] : {std::pair{3, 4}, std::pair{6, 8}, std::pair{5, 7}, std::pair{2, 3}}) {
    SCOPED_TRACE(std::to_string(dw) + " x " + std::to_string(dh));
    std::vector<std::uint32_t> whole(12 * 9, 0xEE), part(12 * 9, 0xEE);
    Scaler a, b;
    a.scale(src, {whole.data(), 12, 9, 12 * 4}, 2, 1, dw, dh);
    const RowRun out = b.scale(src, {part.data(), 12, 9, 12 * 4}, 2, 1, dw, dh, std::nullopt, {1, 3});
    const auto rows = sample_map(4, dh);
    int first = dh, end = 0;
    for (int y = 0; y < dh; ++y)
      if (rows[y] >= 1 && rows[y] < 3) first = std::min(first, y), end = y + 1;
    EXPECT_EQ(out, (RowRun{1 + first, 1 + end}));
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool sent = y >= out.begin && y < out.end;
        ASSERT_EQ(part[y * 12 + x], sent ? whole[y * 12 + x] : 0xEEu) << x << "," << y;
      }
  }
}

// A source rectangle scaled alone writes exactly the destination pixels that
// change when only that rectangle of the picture changes, with the values a
// scale of the whole new picture puts there.
TEST(Scale, ARectWritesExactlyThePixelsThatSampleIt) {
  struct Size {
    int sw, sh, dw, dh;
  } sizes[] = {
      {13, 9, 13, 9},                      // 1:1
      {13, 9, 26, 18},                     // whole factors, each widened its own way
      {13, 9, 39, 27},                     //
      {13, 9, 52, 36},                     //
      {13, 9, 65, 45},                     // beyond the widened runs: by the column map
      {13, 9, 21, 14},                     // fractional
      {13, 9, 8, 5},                       // shrinking: some source pixels show nowhere
      {13, 9, 9, 16},                      // narrower but taller
      {LOGICAL_W, LOGICAL_H, 1524, 1080},  // 1920 x 1080 fullscreen
      {LOGICAL_W, LOGICAL_H, 640, 453},
  };
  Scaler scaler;  // one for the whole table: its maps are made again for each size
  for (const Size& z : sizes) {
    const int dx = 3, dy = 2, dst_w = z.dw + 7, dst_h = z.dh + 4;  // odd pitch, picture off the corner
    std::vector<std::uint32_t> before_px(static_cast<std::size_t>(z.sw) * z.sh);
    for (std::size_t i = 0; i < before_px.size(); ++i) before_px[i] = static_cast<std::uint32_t>(i + 1);
    const PixelView before{before_px.data(), z.sw, z.sh, z.sw * 4};
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(dst_w) * dst_h, 0xEE);
    scaler.scale(before, {shown.data(), dst_w, dst_h, dst_w * 4}, dx, dy, z.dw, z.dh);
    const int right = z.sw - 1, bottom = z.sh - 1;
    const Rect parts[] = {
        {0, 0, z.sw, z.sh},  {0, 0, 1, 1},         {right, bottom, 1, 1}, {3, 2, 5, 4},
        {right, 0, 1, z.sh}, {0, bottom, z.sw, 1}, {1, 1, 2, 1},          {5, 3, 1, 1},
        {-2, -1, 4, 3},      {z.sw - 2, 4, 9, 9},  {4, 4, 0, 3},          {37, 101, 40, 40},
    };
    for (const Rect& part : parts) {
      SCOPED_TRACE(std::to_string(z.dw) + " x " + std::to_string(z.dh) + " from " + std::to_string(part.x) + "," +
                   std::to_string(part.y) + " " + std::to_string(part.w) + " x " + std::to_string(part.h));
      std::vector<std::uint32_t> after_px = before_px;
      for (int y = std::max(part.y, 0); y < std::min(part.y + part.h, z.sh); ++y)
        for (int x = std::max(part.x, 0); x < std::min(part.x + part.w, z.sw); ++x)
          after_px[static_cast<std::size_t>(y * z.sw + x)] |= 0x80000000u;
      const PixelView after{after_px.data(), z.sw, z.sh, z.sw * 4};
      std::vector<std::uint32_t> whole(shown.size(), 0xEE), alone(shown.size(), 0xEE);
      Scaler fresh;
      fresh.scale(after, {whole.data(), dst_w, dst_h, dst_w * 4}, dx, dy, z.dw, z.dh);
      const Rect out = scaler.scale_rect(after, {alone.data(), dst_w, dst_h, dst_w * 4}, dx, dy, z.dw, z.dh, part);
      long long wrong = 0;
      for (int y = 0; y < dst_h; ++y)
        for (int x = 0; x < dst_w; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * dst_w + x);
          const bool inside = x >= out.x && x < out.x + out.w && y >= out.y && y < out.y + out.h;
          const bool differs = whole[i] != shown[i];
          wrong += inside != differs;                        // written exactly where the picture changed
          wrong += alone[i] != (inside ? whole[i] : 0xEEu);  // with the whole scale's values, nothing beside
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(RowDamage, FindsTheChangedRunsAndJoinsShortGaps) {
  // 5 pixels a row in rows of 8: what lies past a row's width is never looked at.
  constexpr int W = 5, PITCH = 8, H = 40;
  std::vector<std::uint32_t> px(PITCH * H, 7);
  const PixelView view{px.data(), W, H, PITCH * 4};
  auto set = [&](int x, int y, std::uint32_t v) { px[static_cast<std::size_t>(y * PITCH + x)] = v; };
  RowDamage damage;
  using Runs = std::vector<RowRun>;
  EXPECT_EQ(damage.changed(view), (Runs{{0, H}}));  // nothing shown yet
  EXPECT_EQ(damage.changed(view), Runs{});
  set(W, 4, 99);  // padding
  EXPECT_EQ(damage.changed(view), Runs{});
  const int gap = RowDamage::MERGE_GAP;
  set(4, 3, 1), set(0, 3 + gap, 1);  // gap - 1 rows apart: one rectangle
  EXPECT_EQ(damage.changed(view), (Runs{{3, 4 + gap}}));
  set(4, 3, 2), set(0, 4 + gap, 2);  // gap rows apart: two
  EXPECT_EQ(damage.changed(view), (Runs{{3, 4}, {4 + gap, 5 + gap}}));
  set(2, 0, 3), set(2, H - 1, 3);
  EXPECT_EQ(damage.changed(view), (Runs{{0, 1}, {H - 1, H}}));
  damage.forget();
  EXPECT_EQ(damage.changed(view), (Runs{{0, H}}));
  EXPECT_EQ(damage.changed({px.data(), W, H / 2, PITCH * 4}), (Runs{{0, H / 2}}));  // another size
}

TEST(JoinRects, JoinsWhereOneBoxCostsNoMoreThanTheSlack) {
  using Rects = std::vector<Rect>;
  struct Case {
    const char* what;
    Rects in;
    long long slack;
    Rects want;
  } cases[] = {
      {"nothing", {}, 100, {}},
      {"empty ones go", {{5, 5, 0, 4}, {1, 1, 3, -2}, {2, 2, 1, 1}}, 0, {{2, 2, 1, 1}}},
      {"the same twice", {{4, 4, 8, 8}, {4, 4, 8, 8}}, 0, {{4, 4, 8, 8}}},
      {"one inside another", {{5, 5, 2, 2}, {4, 4, 8, 8}}, 0, {{4, 4, 8, 8}}},
      {"side by side", {{0, 0, 8, 8}, {8, 0, 8, 8}}, 0, {{0, 0, 16, 8}}},
      {"one above the other", {{0, 8, 8, 8}, {0, 0, 8, 8}}, 0, {{0, 0, 8, 16}}},
      {"a gap of 2 rows is 16 pixels", {{0, 0, 8, 8}, {0, 10, 8, 8}}, 16, {{0, 0, 8, 18}}},
      {"and more than 15", {{0, 0, 8, 8}, {0, 10, 8, 8}}, 15, {{0, 0, 8, 8}, {0, 10, 8, 8}}},
      {"diagonal neighbours", {{0, 0, 8, 8}, {8, 8, 8, 8}}, 127, {{0, 0, 8, 8}, {8, 8, 8, 8}}},
      {"within the slack", {{0, 0, 8, 8}, {8, 8, 8, 8}}, 128, {{0, 0, 16, 16}}},
      {"far apart", {{0, 0, 8, 8}, {500, 300, 8, 8}}, 1000, {{0, 0, 8, 8}, {500, 300, 8, 8}}},
  };
  for (const Case& c : cases) EXPECT_EQ(join_rects(c.in, c.slack), c.want) << c.what;
}

// Many rectangles, some on one line: every changed pixel stays covered, and
// each join adds no more than the slack.
TEST(JoinRects, CoversEveryRectangleAndAddsAtMostTheSlackAJoin) {
  unsigned seed = 3;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  std::vector<Rect> in;
  for (int i = 0; i < 300; ++i) in.push_back({next(200), next(150), 1 + next(12), 1 + next(12)});
  for (int i = 0; i < 60; ++i) in.push_back({i * 3, 160, 2, 2});
  for (const long long slack : {0LL, 40LL, 400LL}) {
    SCOPED_TRACE(slack);
    const std::vector<Rect> out = join_rects(in, slack);
    EXPECT_LT(out.size(), in.size());
    std::vector<int> covered(240 * 170, 0);
    long long in_area = 0, out_area = 0;
    for (const Rect& r : in) in_area += static_cast<long long>(r.w) * r.h;
    for (const Rect& r : out) {
      out_area += static_cast<long long>(r.w) * r.h;
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) covered[static_cast<std::size_t>(y * 240 + x)] = 1;
    }
    long long missed = 0;
    for (const Rect& r : in)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) missed += covered[static_cast<std::size_t>(y * 240 + x)] == 0;
    EXPECT_EQ(missed, 0);
    EXPECT_LE(out_area, in_area + slack * static_cast<long long>(in.size() - out.size()));
  }
}

TEST_F(WindowTest, OnlyChangedRowsAreWrittenAgain) {
  const auto window = surface_window(1280, 720);
  Window& w = *window;
  const platform::SurfacePtr logical = pattern_picture();
  Viewport vp({LOGICAL_W, LOGICAL_H}, "fit");  // 1016 x 720: a fractional scale
  w.present(logical.get(), vp);
  const Rect d = vp.dest();
  // A mark on the screen in a row that will not change, then a band of the picture changes.
  SDL_Surface* screen = SDL_GetWindowSurface(w.sdl_window());
  SDL_Rect mark{d.x + 10, d.y + 20, 4, 4};
  SDL_FillRect(screen, &mark, SDL_MapRGB(screen->format, 255, 0, 0));
  SDL_Rect band{0, 300, LOGICAL_W, 40};
  SDL_FillRect(logical.get(), &band, SDL_MapRGB(logical->format, 0x12, 0x34, 0x56));
  w.present(logical.get(), vp);
  const auto rows = sample_map(LOGICAL_H, d.h), cols = sample_map(LOGICAL_W, d.w);
  long long wrong = 0;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      const bool marked = x >= 10 && x < 14 && y >= 20 && y < 24;
      const Uint32 want = marked ? 0xFFFF0000u : rgb_at(logical.get(), cols[x], rows[y]) | 0xFF000000u;
      wrong += (rgb_at(screen, d.x + x, d.y + y) | 0xFF000000u) != want;
    }
  EXPECT_EQ(wrong, 0);
  w.repaint();  // the screen lost what it showed: all of it is sent again
  w.present(logical.get(), vp);
  EXPECT_EQ(screen_at(w, d.x + 11, d.y + 21), rgb_at(logical.get(), cols[11], rows[21]) | 0xFF000000u);
}

// A run of pictures, each given with the rectangles that changed, leaves the
// window surface as giving each picture whole does, at 1:1, a whole factor,
// fullscreen's fraction and shrunk, and through a resize on the way.
TEST_F(WindowTest, ChangedRectsShowWhatWholePicturesShow) {
  const auto by_rects = surface_window(960, 680), whole = surface_window(960, 680);
  platform::SurfacePtr logical = pattern_picture();
  Viewport vp_rects, vp_whole;
  auto differing = [&] {
    SDL_Surface* a = SDL_GetWindowSurface(by_rects->sdl_window());
    SDL_Surface* b = SDL_GetWindowSurface(whole->sdl_window());
    EXPECT_EQ(a->w, b->w);
    EXPECT_EQ(a->h, b->h);
    long long n = 0;
    for (int y = 0; y < std::min(a->h, b->h); ++y)
      for (int x = 0; x < std::min(a->w, b->w); ++x) n += rgb_at(a, x, y) != rgb_at(b, x, y);
    return n;
  };
  unsigned seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (const auto& [ww, wh] :
       {std::pair{960, 680}, std::pair{1920, 1360}, std::pair{1920, 1080}, std::pair{500, 400}}) {
    SCOPED_TRACE(std::to_string(ww) + " x " + std::to_string(wh));
    for (Window* w : {by_rects.get(), whole.get()}) SDL_SetWindowSize(w->sdl_window(), ww, wh);
    SDL_PumpEvents();
    for (int frame = 0; frame < 6; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      std::vector<SDL_Rect> changed;
      const int count = frame == 3 ? 0 : 1 + next(12);  // one frame changes nothing
      for (int i = 0; i < count; ++i) {
        // Anywhere, edges included, overlapping at times.
        const int rw = 1 + next(60), rh = 1 + next(60);
        SDL_Rect r{next(LOGICAL_W - rw + 1), next(LOGICAL_H - rh + 1), rw, rh};
        if (i == 0 && frame == 1) r = {LOGICAL_W - rw, LOGICAL_H - rh, rw, rh};
        SDL_FillRect(logical.get(), &r, SDL_MapRGB(logical->format, next(256), next(256), next(256)));
        changed.push_back(r);
      }
      by_rects->present(logical.get(), vp_rects, std::span<const SDL_Rect>(changed));
      whole->present(logical.get(), vp_whole);
      EXPECT_EQ(differing(), 0);
    }
  }

  // Only what the rectangles cover is written: a mark elsewhere stays until
  // the window is painted afresh.
  SDL_Surface* screen = SDL_GetWindowSurface(by_rects->sdl_window());
  SDL_Rect mark{vp_rects.dest().x + 10, vp_rects.dest().y + 10, 3, 3};
  SDL_FillRect(screen, &mark, SDL_MapRGB(screen->format, 255, 0, 0));
  const std::vector<SDL_Rect> none;
  ASSERT_EQ(differing(), 9);
  by_rects->present(logical.get(), vp_rects, std::span<const SDL_Rect>(none));
  EXPECT_EQ(SDL_GetWindowSurface(by_rects->sdl_window()), screen);
  EXPECT_EQ(differing(), 9);
  by_rects->repaint();
  by_rects->present(logical.get(), vp_rects, std::span<const SDL_Rect>(none));
  EXPECT_EQ(differing(), 0);
  // Back to finding the changes itself, with no copy of its own kept meanwhile.
  SDL_Rect band{0, 100, LOGICAL_W, 3};
  SDL_FillRect(logical.get(), &band, SDL_MapRGB(logical->format, 1, 2, 3));
  by_rects->present(logical.get(), vp_rects);
  whole->present(logical.get(), vp_whole);
  EXPECT_EQ(differing(), 0);
}

// At the picture's own size frames are drawn straight into the window
// surface; at any other size onto the picture and scaled. Through resizes,
// an expose and fullscreen and back, every frame shown equals the frame drawn
// whole (the App's own check), and the window shows it.
TEST_F(WindowTest, FramesDrawnStraightIntoTheWindowShowTheWholeFrame) {
  const auto window = surface_window(LOGICAL_W, LOGICAL_H);
  Window& w = *window;
  TempDir dir;
  App app(std::make_unique<audio::NullAudio>(false), nullptr, dir.path(), "auto", &w);
  app.set_frame_check(true);
  bool drew_straight = false, drew_scaled = false;
  for (int frame = 0; frame < 150; ++frame) {
    if (frame == 40 || frame == 70) {
      SDL_SetWindowSize(w.sdl_window(), frame == 40 ? 1280 : LOGICAL_W, frame == 40 ? 720 : LOGICAL_H);
      SDL_PumpEvents();
      app.handle_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
    }
    if (frame == 90) app.handle_event(window_event(SDL_WINDOWEVENT_EXPOSED));
    if (frame == 110 || frame == 125) app.toggle_fullscreen();
    app.update_game();
    SDL_Surface* drawn = app.render();
    app.present(drawn);
    const bool straight = drawn == SDL_GetWindowSurface(w.sdl_window());
    (straight ? drew_straight : drew_scaled) = true;
    EXPECT_EQ(straight, w.size() == std::make_pair(LOGICAL_W, LOGICAL_H)) << "frame " << frame;
  }
  EXPECT_TRUE(drew_straight);
  EXPECT_TRUE(drew_scaled);
  EXPECT_EQ(app.frames_differing(), 0);
  // What the window shows at the end is the whole frame.
  ASSERT_EQ(w.size(), std::make_pair(LOGICAL_W, LOGICAL_H));
  platform::SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
  app.draw_frame(whole.get());
  platform::SurfacePtr shot = w.read_screen();
  ASSERT_TRUE(shot);
  for (int y = 0; y < LOGICAL_H; ++y)
    for (int x = 0; x < LOGICAL_W; ++x)
      ASSERT_EQ(rgb_at(shot.get(), x, y) & 0xFFFFFFu, rgb_at(whole.get(), x, y) & 0xFFFFFFu) << x << "," << y;
}

// Two frames drawn before one is presented: the window shows the whole of the
// last one, the first one's changes included (here scaled into a window of
// another size, where only the changed parts are sent).
TEST_F(WindowTest, FramesDrawnBeforeOnePresentedAllReachTheWindow) {
  const auto window = surface_window(1280, 720);
  const auto reference = surface_window(1280, 720);
  TempDir dir;
  App app(std::make_unique<audio::NullAudio>(false), nullptr, dir.path(), "auto", window.get());
  for (int frame = 0; frame < 300; ++frame) {
    app.update_game();
    SDL_Surface* drawn = app.render();
    if (frame % 10 == 0) app.present(drawn);  // nine of ten frames go unpresented
  }
  // More frames unpresented, the last of them changing only parts of the picture.
  const auto all_changed = [&] {
    const std::vector<SDL_Rect>& r = app.changed_rects();
    return r.size() == 1 && r[0].w == LOGICAL_W && r[0].h == LOGICAL_H;
  };
  int more = 0;
  do {
    app.update_game();
    app.render();
  } while (++more < 100 && (more < 5 || all_changed() || app.changed_rects().empty()));
  ASSERT_LT(more, 100);
  app.present(app.logical());
  platform::SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
  app.draw_frame(whole.get());
  Viewport vp({LOGICAL_W, LOGICAL_H}, "auto");
  vp.fit(1280, 720);
  reference->present(whole.get(), vp);
  platform::SurfacePtr shown = window->read_screen(), want = reference->read_screen();
  ASSERT_TRUE(shown && want);
  for (int y = 0; y < want->h; ++y)
    for (int x = 0; x < want->w; ++x) ASSERT_EQ(rgb_at(shown.get(), x, y), rgb_at(want.get(), x, y)) << x << "," << y;
}
