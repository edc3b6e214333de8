#include "screens/screens.hpp"

namespace vextaris::screens {

const Widget* Screens::hit(std::optional<std::pair<double, double>> point) const {
  if (!point) return nullptr;
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (it->rect.contains(point->first, point->second)) return &*it;
  return nullptr;
}

}  // namespace vextaris::screens
