// The present paths on a real X screen whose only OpenGL is Mesa's software
// rasteriser, as on a virtual machine or a remote desktop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/media.hpp"
#include "app/window.hpp"
#include "xvfb.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

class X11Present : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xvfb::find()) GTEST_SKIP() << "no Xvfb here: the X11 present checks need it (scripts/setup.sh installs it)";
    screen_.emplace(1920, 1080);
    ASSERT_TRUE(screen_->running()) << "Xvfb would not start";
    old_driver_ = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", screen_->display().c_str(), 1);
    ASSERT_TRUE(init_media());
  }
  void TearDown() override {
    if (!screen_) return;
    quit_media();
    setenv("SDL_VIDEODRIVER", old_driver_.c_str(), 1);
    unsetenv("VEXTARIS_RENDER");
  }

  // Presents until the X server shows it (a few frames: the server draws on its own time).
  Xvfb::Shot present_and_shoot(Window& w, SDL_Surface* logical) {
    Viewport vp;
    for (int i = 0; i < 6; ++i) {
      SDL_PumpEvents();
      w.present(logical, vp);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return screen_->screenshot();
  }

  std::optional<Xvfb> screen_;
  std::string old_driver_;
};

platform::SurfacePtr pattern_picture() {
  platform::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, LOGICAL_W, LOGICAL_H, 32, SDL_PIXELFORMAT_RGB888));
  for (int y = 0; y < LOGICAL_H; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < LOGICAL_W; ++x) row[x] = SDL_MapRGB(s->format, x & 255, y & 255, ((x >> 8) << 4) | (y >> 8));
  }
  return s;
}

}  // namespace

TEST_F(X11Present, ASoftwareOpenGlGetsTheSurfacePath) {
  Window w;
  EXPECT_EQ(w.path(), PresentPath::surface) << w.renderer_description();
  RecordProperty("renderer", w.renderer_description());
  setenv("VEXTARIS_RENDER", "gpu", 1);
  Window forced;
  EXPECT_EQ(forced.path(), PresentPath::gpu) << forced.renderer_description();
  // Xvfb has no GPU behind it: its OpenGL names a software rasteriser, which
  // is what made the first window choose the surface.
  std::printf("X11 renderer: %s\n", forced.renderer_description().c_str());
  EXPECT_TRUE(is_software_renderer("opengl", true, forced.renderer_description())) << forced.renderer_description();
}

TEST_F(X11Present, BothPathsShowTheSameFrame) {
  const platform::SurfacePtr logical = pattern_picture();
  // A window at 1:1 in the middle of the screen, then one filling the screen,
  // scaled by 1.5875 between bars (no window manager here to make it fullscreen).
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "1920 x 1080" : "960 x 680");
    Xvfb::Shot shots[2];
    const char* paths[] = {"gpu", "surface"};
    for (int p = 0; p < 2; ++p) {
      setenv("VEXTARIS_RENDER", paths[p], 1);
      Window w;
      ASSERT_EQ(present_path_name(w.path()), paths[p]);
      if (large) {
        SDL_SetWindowPosition(w.sdl_window(), 0, 0);
        SDL_SetWindowSize(w.sdl_window(), 1920, 1080);
      }
      shots[p] = present_and_shoot(w, logical.get());
      ASSERT_EQ(shots[p].w, 1920);
    }
    long long differ = 0;
    for (std::size_t i = 0; i < shots[0].px.size(); ++i) differ += shots[0].px[i] != shots[1].px[i];
    EXPECT_EQ(differ, 0);
    // And it is the picture, where the window puts it: black logical corner,
    // the backdrop bar beside it (the root window's black when there is none).
    const int x0 = large ? 198 : 480, y0 = large ? 0 : 200, w = large ? 1524 : 960, h = large ? 1080 : 680;
    EXPECT_EQ(shots[1].at(x0, y0), 0x000000u);
    EXPECT_EQ(shots[1].at(x0 - 1, y0 + 10), large ? 0x040807u : 0x000000u);
    EXPECT_EQ(shots[1].at(x0 + w - 1, y0 + h - 1), 0xbfa732u);
    // Logical pixel (320, 226) of the pattern: red 320 & 255, green 226, blue 1 << 4.
    EXPECT_EQ(shots[1].at(x0 + w / 3, y0 + h / 3), 0x40e210u);
  }
}
