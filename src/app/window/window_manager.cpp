// Kept apart from the rest of the shell: Xlib's headers define names such as
// Window and None.
#include "app/window/window_manager.hpp"

#include <SDL_syswm.h>

namespace vextaris::app {

#if defined(VEXTARIS_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The window a property of `on` names, or 0.
::Window window_property(Display* display, ::Window on, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace

bool fullscreen_honoured(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // The check of the extended hints: the root names a window that names itself.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const ::Window wm = window_property(display, DefaultRootWindow(display), check);
  return wm != 0 && window_property(display, wm, check) == wm;
}

#else

bool fullscreen_honoured(SDL_Window*) { return true; }

#endif

}  // namespace vextaris::app
