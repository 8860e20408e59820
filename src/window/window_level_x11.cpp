// X11 side of the window level; Xlib's macros (None, Bool, Status) stay in this file.
#include "window/window_level.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velkor {

void keep_window_below(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const Window handle = glfwGetX11Window(window);
    if (!display || !handle) return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom below = XInternAtom(display, "_NET_WM_STATE_BELOW", False);
    XChangeProperty(display, handle, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&below), 1);
    // A user time of 0 tells the window manager the window must not take the focus.
    const Atom user_time = XInternAtom(display, "_NET_WM_USER_TIME", False);
    const long zero = 0;
    XChangeProperty(display, handle, user_time, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&zero), 1);
    XFlush(display);
}

} // namespace velkor
