#include "app/window/renderer_probe.hpp"

#include "app/window/present_path.hpp"
#include "platform/os.hpp"
#include "platform/sdl_ptr.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define VEXTARIS_PROBE_CHILD 1
#endif

namespace vextaris::app {

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER

// The OpenGL driver's renderer string of the current context, or empty.
std::string gl_renderer_string() {
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* s = get ? get(GL_RENDERER_NAME) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : "";
}

#ifdef VEXTARIS_PROBE_CHILD
pid_t child = -1;
int child_out = -1;
#endif

}  // namespace

RendererProbe inspect_renderer(SDL_Renderer* r) {
  RendererProbe probe;
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0) return probe;
  const std::string name = info.name ? info.name : "";
  const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_string() : "";
  probe.description = gl.empty() ? name : name + " (" + gl + ")";
  probe.software = is_software_renderer(name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl);
  return probe;
}

RendererProbe probe_renderer() {
  platform::WindowPtr w(
      SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16, SDL_WINDOW_HIDDEN));
  if (!w) return {};
  platform::RendererPtr r(SDL_CreateRenderer(w.get(), -1, 0));
  return inspect_renderer(r.get());
}

void start_renderer_probe() {
#ifdef VEXTARIS_PROBE_CHILD
  if (child > 0 || SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (forced_present_path(platform::process_env(ENV_RENDER))) return;
  if (platform::process_env("SDL_VIDEODRIVER").value_or("") == "dummy") return;
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    // The child: one question, one line of answer, gone without running any
    // of the parent's exit handlers.
    close(fds[0]);
    std::string line = "software\n";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      const RendererProbe p = probe_renderer();
      line = std::string(p.software ? "software" : "hardware") + "\t" + p.description + "\n";
    }
    const ssize_t n = write(fds[1], line.data(), line.size());
    (void)n;
    _exit(0);
  }
  close(fds[1]);
  child = pid;
  child_out = fds[0];
#endif
}

std::optional<RendererProbe> take_renderer_probe() {
#ifdef VEXTARIS_PROBE_CHILD
  if (child <= 0) return std::nullopt;
  std::string text;
  char buf[512];
  pollfd pfd{child_out, POLLIN, 0};
  // A driver that hangs costs at most this long; then the window uses the surface.
  for (int waited = 0; waited < 5000;) {
    if (poll(&pfd, 1, 100) < 0) break;
    waited += 100;
    if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = read(child_out, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.find('\n') != std::string::npos) break;
  }
  drop_renderer_probe();
  const auto nl = text.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  RendererProbe p;
  const auto tab = text.find('\t');
  p.software = text.compare(0, 8, "hardware") != 0;
  if (tab != std::string::npos && tab < nl) p.description = text.substr(tab + 1, nl - tab - 1);
  return p;
#else
  return std::nullopt;
#endif
}

void drop_renderer_probe() {
#ifdef VEXTARIS_PROBE_CHILD
  if (child <= 0) return;
  close(child_out);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  child = -1;
  child_out = -1;
#endif
}

}  // namespace vextaris::app
