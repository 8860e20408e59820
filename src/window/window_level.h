// Window stacking that GLFW cannot express: keeping a window below all others.
#pragma once

struct GLFWwindow;

namespace velkor {

// Call before the window is first shown. Also asks the window manager not to focus it.
void keep_window_below(GLFWwindow* window);

} // namespace velkor
