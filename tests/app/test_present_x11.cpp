// The present paths on a real X screen whose only OpenGL is Mesa's software
// rasteriser, as on a virtual machine or a remote desktop. Each window lives
// in a child process of its own, the way the game runs: OpenGL, once loaded,
// never leaves a process, and its driver's allocations are not ours to check.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/startup/media.hpp"
#include "app/window/window.hpp"
#include "pattern_picture.hpp"
#include "xvfb.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

constexpr int BAND_Y = 300, BAND_H = 40;  // logical rows changed after the first frames

struct Shown {
  std::string path;         // the present path the window chose
  std::string description;  // the renderer it found
  Xvfb::Shot shot;          // the screen while the window showed the pattern
};

// Where the window of show_in_child is: as opened (960 x 680 in the middle),
// moved and sized to fill the screen, or opened fullscreen.
enum class Place { middle, large, fullscreen };

// A window (VEXTARIS_RENDER = render, unset when empty) showing the pattern,
// then the pattern with a band of rows painted over; screenshot taken while it is up.
Shown show_in_child(const Xvfb& screen, const std::string& render, Place place) {
  int ready[2], done[2];
  if (pipe(ready) != 0 || pipe(done) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(done[1]);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", screen.display().c_str(), 1);
    if (render.empty())
      unsetenv("VEXTARIS_RENDER");
    else
      setenv("VEXTARIS_RENDER", render.c_str(), 1);
    std::string line = "none\t\n";
    try {
      init_media();
      Window w(place == Place::fullscreen);
      if (place == Place::large) {
        SDL_SetWindowPosition(w.sdl_window(), 0, 0);
        SDL_SetWindowSize(w.sdl_window(), 1920, 1080);
      }
      const platform::SurfacePtr logical = pattern_picture();
      Viewport vp;
      // A few frames, as the game's loop shows them: the server draws on its
      // own time, and a window it has uncovered is sent whole again.
      auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
          SDL_Event e;
          while (SDL_PollEvent(&e))
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) w.repaint();
          w.present(logical.get(), vp);
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
      };
      frames(6);
      // Then only a band of rows changes, and only those rows are sent.
      SDL_Rect band{0, BAND_Y, LOGICAL_W, BAND_H};
      SDL_FillRect(logical.get(), &band, SDL_MapRGB(logical->format, 0x12, 0x34, 0x56));
      frames(3);
      line = std::string(present_path_name(w.path())) + "\t" + w.renderer_description() + "\n";
      if (write(ready[1], line.data(), line.size()) < 0) _exit(1);
      char c;
      while (read(done[0], &c, 1) > 0) {
      }
    } catch (...) {
      if (write(ready[1], line.data(), line.size()) < 0) _exit(1);
    }
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  std::string text;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') text += c;
  Shown out;
  const auto tab = text.find('\t');
  out.path = text.substr(0, tab);
  if (tab != std::string::npos) out.description = text.substr(tab + 1);
  out.shot = screen.screenshot();
  close(done[1]);
  close(ready[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

class X11Present : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xvfb::find()) GTEST_SKIP() << "no Xvfb here: the X11 present checks need it (scripts/setup.sh installs it)";
    screen_.emplace(1920, 1080);
    ASSERT_TRUE(screen_->running()) << "Xvfb would not start";
  }
  std::optional<Xvfb> screen_;
};

}  // namespace

TEST_F(X11Present, ASoftwareOpenGlGetsTheSurfacePath) {
  const Shown chosen = show_in_child(*screen_, "", Place::middle);
  EXPECT_EQ(chosen.path, "surface") << chosen.description;
  // Xvfb has no GPU behind it: its OpenGL names a software rasteriser, which
  // is what made the window choose the surface.
  EXPECT_TRUE(is_software_renderer("opengl", true, chosen.description)) << chosen.description;
  const Shown forced = show_in_child(*screen_, "gpu", Place::middle);
  EXPECT_EQ(forced.path, "gpu") << forced.description;
  std::printf("X11 renderer: %s\n", forced.description.c_str());
}

// The pattern where the window shows it, its band included: black logical
// corner, the backdrop bar beside it (the root window's black when there is none).
void expect_picture(const Xvfb::Shot& s, int x0, int y0, int w, int h) {
  EXPECT_EQ(s.at(x0, y0), 0x000000u);
  EXPECT_EQ(s.at(x0 - 1, y0 + 10), w > LOGICAL_W ? 0x040807u : 0x000000u);
  EXPECT_EQ(s.at(x0 + w - 1, y0 + h - 1), 0xbfa732u);
  // Logical pixel (320, 226) of the pattern: red 320 & 255, green 226, blue 1 << 4.
  EXPECT_EQ(s.at(x0 + w / 3, y0 + h / 3), 0x40e210u);
  // The band, and the pattern's rows just beside it.
  const auto rows = sample_map(LOGICAL_H, h);
  const int band_top = y0 + static_cast<int>(std::lower_bound(rows.begin(), rows.end(), BAND_Y) - rows.begin());
  const int band_end =
      y0 + static_cast<int>(std::lower_bound(rows.begin(), rows.end(), BAND_Y + BAND_H) - rows.begin());
  EXPECT_EQ(s.at(x0 + 7, band_top), 0x123456u);
  EXPECT_EQ(s.at(x0 + w - 1, band_end - 1), 0x123456u);
  EXPECT_NE(s.at(x0 + 7, band_top - 1), 0x123456u);
  EXPECT_NE(s.at(x0 + 7, band_end), 0x123456u);
}

TEST_F(X11Present, BothPathsShowTheSameFrame) {
  // A window at 1:1 in the middle of the screen, then one filling the screen,
  // scaled by 1.5875 between bars (no window manager here to make it fullscreen).
  for (Place place : {Place::middle, Place::large}) {
    const bool large = place == Place::large;
    SCOPED_TRACE(large ? "1920 x 1080" : "960 x 680");
    const Shown gpu = show_in_child(*screen_, "gpu", place);
    const Shown surface = show_in_child(*screen_, "surface", place);
    ASSERT_EQ(gpu.path, "gpu");
    ASSERT_EQ(surface.path, "surface");
    ASSERT_EQ(gpu.shot.w, 1920);
    ASSERT_EQ(surface.shot.w, 1920);
    long long differ = 0;
    for (std::size_t i = 0; i < gpu.shot.px.size(); ++i) differ += gpu.shot.px[i] != surface.shot.px[i];
    EXPECT_EQ(differ, 0);
    if (large)
      expect_picture(surface.shot, 198, 0, 1524, 1080);
    else
      expect_picture(surface.shot, 480, 200, 960, 680);
  }
}

// No window manager takes the fullscreen request here, and SDL counts the
// window as screen-sized all the same: the window covers the screen itself,
// and the whole picture is laid out for it.
TEST_F(X11Present, FullscreenWithoutAWindowManagerCoversTheScreen) {
  for (const char* render : {"gpu", "surface"}) {
    SCOPED_TRACE(render);
    const Shown shown = show_in_child(*screen_, render, Place::fullscreen);
    ASSERT_EQ(shown.path, render);
    ASSERT_EQ(shown.shot.w, 1920);
    expect_picture(shown.shot, 198, 0, 1524, 1080);
  }
}
