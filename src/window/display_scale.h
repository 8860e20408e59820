// How much larger than its logical size the window is drawn on this screen.
#pragma once

#include <optional>
#include <string_view>

struct GLFWwindow;

namespace velkor {

// The scale forced by VELKOR_SCALE's text: a number from 0.5 to 4; none for anything else,
// which leaves the scale to the screen.
std::optional<float> parse_scale(std::string_view text);

// The scale to draw at: the forced one, else the content scale the screen reports for the
// window (2 on a 4K screen at 200 %).
float display_scale(GLFWwindow* window, std::optional<float> forced);

// Window coordinates per logical pixel at `scale`. Where window coordinates are pixels (X11,
// Windows) this is the scale itself; where the system already scales them, only what remains.
float window_units_per_logical_pixel(GLFWwindow* window, float scale);

struct LogicalSize {
    float width;
    float height;
};

// Gives the window a logical size and minimum at `units` window coordinates per logical pixel.
void size_window(GLFWwindow* window, LogicalSize size, LogicalSize minimum, float units);

// After the toolkit's backend has read the window: the display in logical pixels, drawn onto
// the whole framebuffer, and the pointer in logical pixels.
void logical_display(float units);
// Before the backend reads the window: the pointer back in window coordinates, so a position
// the backend leaves alone is not divided twice.
void window_pointer(float units);

} // namespace velkor
