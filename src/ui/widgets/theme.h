// The window's dark theme.
#pragma once

#include <cstdint>

namespace velkor {

// #RRGGBB of the central panel. The window is cleared to it before the panels are drawn, so
// the central panel, the largest, needs no fill of its own.
constexpr uint32_t kWindowBackground = 0x0C101A;

// #RRGGBB of the toolbar, status bar and side panel. The window clears everything outside the
// central panel to it: a clear costs far less than a filled rectangle under software OpenGL.
constexpr uint32_t kPanelBackground = 0x111620;

// The dark theme of the window with its own colours and roundings.
void apply_theme();

} // namespace velkor
