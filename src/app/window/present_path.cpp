/*
 * Reads the wish for a drawing path from a setting, and judges from a renderer's own report
 * whether it works on the CPU.
 */
#include "app/window/present_path.hpp"

#include <array>
#include <string>

#include "platform/os.hpp"

namespace vextaris::app {

std::optional<PresentPath> forced_present_path(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  // Lowered first, so "GPU" counts as "gpu".
  const std::string v = platform::ascii_lower(*value);
  if (v == "gpu") return PresentPath::gpu;
  if (v == "surface") return PresentPath::surface;
  return std::nullopt;
}

bool is_software_renderer(std::string_view sdl_name, bool accelerated, std::string_view gl_renderer) {
  if (!accelerated || platform::ascii_lower(sdl_name) == "software") return true;
  // Entries must be lower case, because the driver's string is lowered before the search.
  static constexpr std::array<std::string_view, 4> SOFT{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  const std::string gl = platform::ascii_lower(gl_renderer);
  for (std::string_view s : SOFT)
    if (gl.find(s) != std::string::npos) return true;
  // An empty driver string matches no entry and ends here.
  return false;
}

std::string_view present_path_name(PresentPath path) { return path == PresentPath::gpu ? "gpu" : "surface"; }

}  // namespace vextaris::app
