#pragma once
// The menu screens: the panel of the application's state, drawn with the
// renderer's fonts and sprites, and the widgets a click can land on. Nothing
// is remembered between calls: every answer runs the current panel afresh.
#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl_ptr.hpp"
#include "screens/kit.hpp"
#include "screens/panel_view.hpp"

namespace vextaris::screens {

using Point = std::pair<double, double>;

// Where a panel of height h starts: centred in the band from 56 to 656; a
// taller one at the band's top while it still fits the surface (6 px spare),
// else centred on the surface, at least 6 px down. Not yet rounded.
double _panel_top(double h);
// The last of the widgets whose rectangle holds the point: the topmost.
std::optional<Widget> _hit(std::vector<Widget> widgets, Point pos);

class Screens {
 public:
  // Both are the renderer's and must outlive this object. Without them (the
  // default) no panel can be laid out: every call answers with no widgets.
  explicit Screens(render::Sprites* sprites = nullptr, render::Fonts* fonts = nullptr);
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // The widgets of the current state, in registration order; nothing drawn.
  std::vector<Widget> layout(const PanelView& app);
  // The widget under the logical point, the last registered winning; none
  // for no point.
  std::optional<Widget> hit(const PanelView& app, std::optional<Point> pos);
  // Draws the current panel onto surface and returns its widgets.
  std::vector<Widget> draw(SDL_Surface* surface, const PanelView& app, std::optional<std::string> hover = std::nullopt,
                           std::optional<std::string> pressed = std::nullopt);

  // The title logo, 104 x 104 and colour-keyed; null when its file is missing
  // or unreadable. Prepared on first use, a failure included.
  SDL_Surface* _logo();

 private:
  std::vector<Widget> _run(const PanelView& app, SDL_Surface* surface, std::optional<std::string> hover,
                           std::optional<std::string> pressed);

  Media media_;
  std::optional<platform::SurfacePtr> logo_;
};

}  // namespace vextaris::screens
