// The pixels of an X window as the X server holds them, for tests that read what the real
// window shows.
#pragma once

#include <optional>
#include <string>

#include "store/image.h"

namespace velkor::test {

// The window `window` (an X window id as xdotool prints it) on `display`, e.g. ":101".
std::optional<RgbaImage> capture_x_window(const std::string& display, const std::string& window);

} // namespace velkor::test
