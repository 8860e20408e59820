// The native window with its OpenGL context, around the frame cycle.
#pragma once

#include "app/options.h"

namespace velkor {

// Opens the window, runs the frame cycle until it closes; returns the process exit status.
int run_main_window(const StartupOptions& options);

} // namespace velkor
