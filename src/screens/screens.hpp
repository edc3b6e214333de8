#pragma once
// The menu screens: the panel of the application's state, drawn with the
// renderer's fonts and sprites, and the widgets a click can land on. Nothing
// is remembered between calls: every answer runs the current panel afresh.
//
// The menu module: screens.hpp (a panel laid out, drawn and hit-tested),
// panels.hpp (one function per panel, in panels_menu.cpp, panels_story.cpp and
// panel_over.cpp), kit.hpp (the context a panel is written against, its
// widgets and the actions they are bound to), panel_view.hpp (what the panels
// read of the App).
#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl_ptr.hpp"
#include "screens/kit.hpp"
#include "screens/panel_view.hpp"
#include "screens/panels.hpp"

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

  // The widgets of a panel, in registration order; nothing drawn. No panel
  // (null) has none.
  std::vector<Widget> layout(Panel panel, const PanelView& app);
  // The widget under the logical point, the last registered winning; none
  // for no point.
  std::optional<Widget> hit(Panel panel, const PanelView& app, std::optional<Point> pos);
  // Draws the panel onto surface and returns its widgets.
  std::vector<Widget> draw(Panel panel, SDL_Surface* surface, const PanelView& app,
                           std::optional<std::string> hover = std::nullopt,
                           std::optional<std::string> pressed = std::nullopt);

  // The same for the panel of the state the view names (PANELS).
  std::vector<Widget> layout(const PanelView& app) { return layout(panel_of(app.state), app); }
  std::optional<Widget> hit(const PanelView& app, std::optional<Point> pos) {
    return hit(panel_of(app.state), app, pos);
  }
  std::vector<Widget> draw(SDL_Surface* surface, const PanelView& app, std::optional<std::string> hover = std::nullopt,
                           std::optional<std::string> pressed = std::nullopt) {
    return draw(panel_of(app.state), surface, app, std::move(hover), std::move(pressed));
  }

  // The title logo, 104 x 104 and colour-keyed; null when its file is missing
  // or unreadable. Prepared on first use, a failure included.
  SDL_Surface* _logo();

 private:
  std::vector<Widget> _run(Panel panel, const PanelView& app, SDL_Surface* surface, std::optional<std::string> hover,
                           std::optional<std::string> pressed);

  Media media_;
  std::optional<platform::SurfacePtr> logo_;
};

}  // namespace vextaris::screens
