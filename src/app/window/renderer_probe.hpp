#pragma once
// Which renderer SDL would give this machine, and whether it runs on the CPU.
// Asking means loading the OpenGL driver, which then stays in the process;
// a software one (with its compiler) weighs some 70 MB. So where the system
// allows, a short-lived child process asks before our own video starts, and
// this process never loads OpenGL unless it will draw with it.
#include <optional>
#include <string>

#include <SDL.h>

namespace vextaris::app {

struct RendererProbe {
  std::string description;  // SDL's renderer name, with OpenGL's renderer string
  bool software = true;     // no renderer at all counts as software
};

// What an existing renderer is (its OpenGL context current, as SDL leaves it).
RendererProbe inspect_renderer(SDL_Renderer* renderer);
// Asks in this process (video must be running), on a hidden window.
RendererProbe probe_renderer();

// Starts the child that asks; call before SDL's video starts. Does nothing
// on systems without fork, or when nothing would be chosen by it (the dummy
// driver of tests and the self-check, or a path forced by VEXTARIS_RENDER).
void start_renderer_probe();
// The child's answer, waited for at most a few seconds; absent when no child
// ran or it gave no answer. Each started probe answers once.
std::optional<RendererProbe> take_renderer_probe();
// Ends a started probe without waiting for its answer.
void drop_renderer_probe();

}  // namespace vextaris::app
