#pragma once
// A private X screen for tests that need a real display: Xvfb on a display
// number of its own choosing, with its framebuffer kept as an XWD file so a test can
// take screenshots without any other tool.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.hpp"

class Xvfb {
 public:
  // Empty when there is no Xvfb on this machine or it would not start.
  static std::optional<std::string> find() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (access(p, X_OK) == 0) return std::string(p);
    return std::nullopt;
  }

  Xvfb(int w, int h) {
    const auto exe = find();
    if (!exe) return;
    // Xvfb picks a free display itself and tells it on a pipe, so tests
    // running side by side never share a screen.
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    const std::string fbdir = dir_.path().string();
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      if (!freopen("/dev/null", "w", stderr)) _exit(127);
      execl(exe->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-fbdir", fbdir.c_str(),
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      stop();
      return;
    }
    display_ = ":" + number;
  }
  ~Xvfb() { stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // The whole screen as 0xRRGGBB values, row by row; empty when unreadable.
  struct Shot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  };
  Shot screenshot() const {
    Shot shot;
    std::ifstream f(dir_.path() / "Xvfb_screen0", std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t i) {
      return std::uint32_t(b[4 * i]) << 24 | std::uint32_t(b[4 * i + 1]) << 16 | std::uint32_t(b[4 * i + 2]) << 8 |
             b[4 * i + 3];
    };
    if (b.size() < 100) return shot;
    // XWD: 25 big-endian header words, the window name, the colour map, then pixels.
    const std::uint32_t header = u32(0), w = u32(4), h = u32(5), byte_order = u32(7), bpp = u32(11), line = u32(12),
                        ncolors = u32(19);
    const std::size_t start = header + 12ull * ncolors;
    if (bpp != 32 || b.size() < start + std::size_t(line) * h) return shot;
    shot.w = static_cast<int>(w), shot.h = static_cast<int>(h);
    shot.px.resize(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const unsigned char* p = &b[start + std::size_t(y) * line + 4 * x];
        shot.px[std::size_t(y) * w + x] = byte_order == 0 ? (p[2] << 16 | p[1] << 8 | p[0])   // LSB first
                                                          : (p[1] << 16 | p[2] << 8 | p[3]);  // MSB first
      }
    return shot;
  }

 private:
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    display_.clear();
  }

  TempDir dir_;
  pid_t pid_ = -1;
  std::string display_;
};
