#pragma once
// The menu panels' widgets: every panel drawn registers the places a click
// can land on, and a press or release is looked up among them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vextaris::screens {

struct WidgetRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Widget {
  std::string id;
  WidgetRect rect;
  std::string kind = "button";  // "input" for the initials field
};

class Screens {
 public:
  // The widgets of the last panel drawn, in drawing order.
  std::vector<Widget> widgets;

  void clear() { widgets.clear(); }
  void add(Widget w) { widgets.push_back(std::move(w)); }
  // The last registered widget that contains the point; none for no point.
  const Widget* hit(std::optional<std::pair<double, double>> point) const;
};

}  // namespace vextaris::screens
