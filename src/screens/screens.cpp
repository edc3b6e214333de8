/*
 * Runs a panel function to get its widgets and, given a surface, its picture. Each run calls the
 * panel twice: at top 0 without a surface to learn its height, then at the top worked out from
 * that height, so a panel must measure the same in both passes. Layout and hit tests use this same
 * path as drawing, which keeps clicks in line with what is seen.
 */
#include "screens/screens.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>

#include "render/sprites.hpp"
#include "screens/panels.hpp"

namespace vextaris::screens {

namespace {

constexpr int LOGO_SIZE = 104;

// Nearest-neighbour to 104 x 104; alpha of at least 128 is opaque, the rest key.
platform::SurfacePtr _prepare_logo(const std::filesystem::path& file) {
  platform::SurfacePtr decoded(IMG_Load(file.string().c_str()));
  if (!decoded) return nullptr;
  platform::SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || rgba->w <= 0 || rgba->h <= 0) return nullptr;
  platform::SurfacePtr out = render::make_keyed_surface(LOGO_SIZE, LOGO_SIZE);
  if (!out) return nullptr;
  for (int y = 0; y < LOGO_SIZE; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + (y * rgba->h / LOGO_SIZE) * rgba->pitch;
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < LOGO_SIZE; ++x) {
      const std::uint8_t* p = src + (x * rgba->w / LOGO_SIZE) * 4;
      if (p[3] >= 128) dst[x] = SDL_MapRGB(out->format, p[0], p[1], p[2]);
    }
  }
  return out;
}

}  // namespace

// A panel that fits the band is centred in it. A taller one starts at PANEL_TOP while it ends at
// least 6 px above the screen's bottom; beyond that it is centred on the screen, but never starts
// above 6.
double _panel_top(double h) {
  constexpr double band = core::LOGICAL_H - PANEL_TOP - PANEL_BOTTOM;
  if (h <= band) return PANEL_TOP + (band - h) / 2;
  if (PANEL_TOP + h <= core::LOGICAL_H - 6) return PANEL_TOP;
  return std::max(6.0, (core::LOGICAL_H - h) / 2);
}

// The last match wins: where widgets overlap, the one registered later takes the hit.
std::optional<Widget> _hit(std::vector<Widget> widgets, Point pos) {
  std::optional<Widget> found;
  for (Widget& w : widgets)
    if (w.rect.contains(pos.first, pos.second)) found = std::move(w);
  return found;
}

Screens::Screens(render::Sprites* sprites, render::Fonts* fonts) {
  media_.fonts = fonts;
  media_.sprites = sprites;
  // The callback holds this, so the object must stay at its address while media_ is in use.
  media_.logo = [this] { return _logo(); };
}

SDL_Surface* Screens::_logo() {
  // A failed load is kept as a null surface, so the file is tried once and not on every frame.
  if (!logo_) logo_ = media_.sprites ? _prepare_logo(media_.sprites->folder() / "korvane_logo_title.png") : nullptr;
  return logo_->get();
}

std::vector<Widget> Screens::_run(Panel panel, const PanelView& app, SDL_Surface* surface,
                                  std::optional<std::string> hover, std::optional<std::string> pressed) {
  if (!panel || !media_.fonts) return {};
  Ctx probe(nullptr, app, media_);
  const double top = _panel_top(panel(probe, app, 0));
  Ctx ctx(surface, app, media_, std::move(hover), std::move(pressed));
  panel(ctx, app, _i(top));
  return std::move(ctx.widgets);
}

Panel panel_of(std::string_view state) {
  for (const PanelEntry& e : PANELS)
    if (e.state == state) return e.panel;
  return nullptr;
}

std::vector<Widget> Screens::layout(Panel panel, const PanelView& app) {
  return _run(panel, app, nullptr, std::nullopt, std::nullopt);
}

std::optional<Widget> Screens::hit(Panel panel, const PanelView& app, std::optional<Point> pos) {
  if (!pos) return std::nullopt;
  return _hit(layout(panel, app), *pos);
}

std::vector<Widget> Screens::draw(Panel panel, SDL_Surface* surface, const PanelView& app,
                                  std::optional<std::string> hover, std::optional<std::string> pressed) {
  return _run(panel, app, surface, std::move(hover), std::move(pressed));
}

}  // namespace vextaris::screens
