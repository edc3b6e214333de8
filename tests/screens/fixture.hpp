#pragma once
// The game's own fonts and sprites (the build's assets), a panel view to
// fill in, and a canvas to draw the panels on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/canvas.hpp"
#include "render/fonts.hpp"
#include "render/sprites.hpp"
#include "screens/kit.hpp"
#include "screens/panels.hpp"
#include "screens/screens.hpp"

namespace vextaris::screens {

inline Uint32 hex(Rgb c) { return (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b); }

inline std::vector<std::string> ids(const std::vector<Widget>& ws) {
  std::vector<std::string> out;
  for (const Widget& w : ws) out.push_back(w.id);
  return out;
}

inline const Widget& find(const std::vector<Widget>& ws, const std::string& id) {
  const auto it = std::find_if(ws.begin(), ws.end(), [&](const Widget& w) { return w.id == id; });
  if (it == ws.end()) throw std::runtime_error("no widget " + id);
  return *it;
}

class PanelTest : public ::testing::Test {
 protected:
  static render::Fonts& fonts() {
    static render::Fonts f;
    return f;
  }
  static render::Sprites& sprites() {
    static render::Sprites s;
    return s;
  }

  Screens screens{&sprites(), &fonts()};
  Media media{&fonts(), &sprites(), {}};
  Canvas canvas;

  // The height a panel measures for this view.
  double height(Panel panel, const PanelView& v) {
    Ctx probe(nullptr, v, media);
    return panel(probe, v, 0);
  }
  // The panel drawn over a plain background; its widgets.
  std::vector<Widget> draw(const PanelView& v, std::optional<std::string> hover = std::nullopt,
                           std::optional<std::string> pressed = std::nullopt) {
    canvas.clear(hex(BG));
    return screens.draw(canvas.s.get(), v, std::move(hover), std::move(pressed));
  }
  static PanelView in(const char* state) {
    PanelView v;
    v.state = state;
    return v;
  }
};

}  // namespace vextaris::screens
