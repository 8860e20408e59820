// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with other headers.
#include "x_capture.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velkor::test {

// Copies a window's current pixels into an RGBA image over its own short-lived X connection,
// giving nullopt if the display, the window's attributes or its image cannot be had.
std::optional<RgbaImage> capture_x_window(const std::string& display, const std::string& window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return std::nullopt;
    // Base 0 accepts both decimal and 0x-prefixed ids; text without a number gives 0.
    const Window id = static_cast<Window>(std::strtoul(window.c_str(), nullptr, 0));
    std::optional<RgbaImage> image;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, id, &attributes)) {
        XImage* pixels = XGetImage(connection, id, 0, 0, static_cast<unsigned>(attributes.width),
                                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (pixels) {
            RgbaImage captured;
            captured.width = attributes.width;
            captured.height = attributes.height;
            // The cast comes first so the product is computed in size_t, not int.
            captured.pixels.reserve(static_cast<size_t>(captured.width) * captured.height * 4);
            for (int y = 0; y < captured.height; ++y)
                for (int x = 0; x < captured.width; ++x) {
                    // Red is read from bits 16 to 23, so 0x38BDF8 is stored as 56, 189, 248, 255.
                    const unsigned long pixel = XGetPixel(pixels, x, y);
                    captured.pixels.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
                    captured.pixels.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
                    captured.pixels.push_back(static_cast<uint8_t>(pixel & 0xFF));
                    captured.pixels.push_back(255);
                }
            // Frees the pixel data along with the structure, so it must follow the copy loop.
            XDestroyImage(pixels);
            image = std::move(captured);
        }
    }
    XCloseDisplay(connection);
    return image;
}

} // namespace velkor::test
