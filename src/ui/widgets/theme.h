// The window's dark theme.
#pragma once

namespace velkor {

// The dark theme of the window with its own colours and roundings.
void apply_theme();

} // namespace velkor
