#pragma once
// Which way a frame reaches the screen. A GPU renderer is cheap only when a
// real GPU does the work: a software OpenGL (a virtual machine, a remote
// desktop, a fallback driver) emulates one on the CPU at many times the cost
// of copying our own pixels into the plain window surface.
#include <optional>
#include <string_view>

namespace vextaris::app {

enum class PresentPath { gpu, surface };

inline constexpr std::string_view ENV_RENDER = "VEXTARIS_RENDER";

// VEXTARIS_RENDER: "gpu" or "surface" force a path; unset, empty, "auto"
// or anything else leave the choice to the game (absent).
std::optional<PresentPath> forced_present_path(std::optional<std::string_view> value);

// True when a renderer runs on the CPU: SDL's own software renderer, one SDL
// does not call accelerated, or an OpenGL whose renderer string names a
// software rasteriser (llvmpipe, softpipe, swrast, "Software Rasterizer").
// Such drivers report themselves accelerated, so the string decides.
bool is_software_renderer(std::string_view sdl_name, bool accelerated, std::string_view gl_renderer);

std::string_view present_path_name(PresentPath path);

}  // namespace vextaris::app
