/*
 * Finds out whether SDL's default renderer runs in software, without opening a visible window.
 * start_renderer_probe hands a child a task that inspects a renderer on a hidden window and
 * answers with one line, the verdict, a tab and a description. take_renderer_probe waits for that
 * line and turns it back into a RendererProbe, so the two must agree on its form.
 */
#include "app/window/renderer_probe.hpp"

#include "app/window/present_path.hpp"
#include "platform/child_answer.hpp"
#include "platform/os.hpp"
#include "platform/sdl_ptr.hpp"

namespace vextaris::app {

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER

// The OpenGL driver's renderer string of the current context, or empty.
std::string gl_renderer_string() {
  // glGetString needs a current context to answer.
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* s = get ? get(GL_RENDERER_NAME) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : "";
}

// A driver that hangs costs at most this long; then the window uses the surface.
constexpr int PROBE_WAIT_MS = 5000;

}  // namespace

RendererProbe inspect_renderer(SDL_Renderer* r) {
  RendererProbe probe;
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0) return probe;
  const std::string name = info.name ? info.name : "";
  // rfind from position 0 is a prefix test, so "opengles2" passes as well as "opengl".
  const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_string() : "";
  probe.description = gl.empty() ? name : name + " (" + gl + ")";
  probe.software = is_software_renderer(name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl);
  return probe;
}

RendererProbe probe_renderer() {
  // Declared before the renderer, so the renderer is destroyed first.
  platform::WindowPtr w(
      SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16, SDL_WINDOW_HIDDEN));
  if (!w) return {};
  platform::RendererPtr r(SDL_CreateRenderer(w.get(), -1, 0));
  return inspect_renderer(r.get());
}

void start_renderer_probe() {
  // No probe once video is up in this process; a forced path or the dummy driver needs none
  // either.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (forced_present_path(platform::process_env(ENV_RENDER))) return;
  if (platform::process_env("SDL_VIDEODRIVER").value_or("") == "dummy") return;
  // Refused while an earlier probe is still out.
  platform::start_child_answer([] {
    // This answer has no tab, so its description keeps its default.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("software");
    const RendererProbe p = probe_renderer();
    return std::string(p.software ? "software" : "hardware") + "\t" + p.description;
  });
}

std::optional<RendererProbe> take_renderer_probe() {
  const std::optional<std::string> line = platform::take_child_answer(PROBE_WAIT_MS);
  if (!line) return std::nullopt;
  RendererProbe p;
  // Only a line that begins with "hardware" clears the flag; an empty or garbled one counts as
  // software.
  p.software = line->compare(0, 8, "hardware") != 0;
  // "hardware", a tab and "opengl" gives the description "opengl".
  if (const auto tab = line->find('\t'); tab != std::string::npos) p.description = line->substr(tab + 1);
  return p;
}

void drop_renderer_probe() { platform::drop_child_answer(); }

}  // namespace vextaris::app
