// The window drawn at the screen's scale: logical sizes everywhere in the interface, pixels
// only between the toolkit and the window.
#include "window/display_scale.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace velkor {

namespace {

// Converts between logical pixels, window coordinates and framebuffer pixels. The scale, forced or
// reported by the screen, is turned into window units per logical pixel, and that one factor sizes
// the window and converts ImGui's display and pointer in each direction.
constexpr float kSmallestScale = 0.5f;
constexpr float kLargestScale = 4.0f;

// ImGui marks an absent pointer with -FLT_MAX; scaling the marker would make it look like a real
// position.
bool pointer_known(const ImVec2& position) {
    return position.x != -FLT_MAX && position.y != -FLT_MAX;
}

} // namespace

std::optional<float> parse_scale(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "2x" yields 2 but stops before the x, and is refused.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Negated so that NaN is refused too, since its comparisons are false.
    if (!(value >= kSmallestScale && value <= kLargestScale)) return std::nullopt;
    return value;
}

float display_scale(GLFWwindow* window, std::optional<float> forced) {
    if (forced) return *forced;
    float x = 1.0f, y = 1.0f;
    glfwGetWindowContentScale(window, &x, &y);
    const float scale = std::max(x, y);
    // A NaN would pass through clamp unchanged, so a scale that is not finite becomes 1.
    return std::isfinite(scale) ? std::clamp(scale, kSmallestScale, kLargestScale) : 1.0f;
}

float window_units_per_logical_pixel(GLFWwindow* window, float scale) {
    int window_width = 0, window_height = 0, pixel_width = 0, pixel_height = 0;
    glfwGetWindowSize(window, &window_width, &window_height);
    glfwGetFramebufferSize(window, &pixel_width, &pixel_height);
    const float pixels_per_unit =
        window_width > 0 && pixel_width > 0 ? static_cast<float>(pixel_width) / window_width : 1.0f;
    // At scale 2, a framebuffer 1600 wide behind a window of 800 units gives 2 / 2 = 1; with both
    // at 1600 it gives 2. The floor keeps later divisions away from zero.
    return std::max(scale / pixels_per_unit, 0.1f);
}

void size_window(GLFWwindow* window, LogicalSize size, LogicalSize minimum, float units) {
    const auto to_units = [units](float logical) {
        return static_cast<int>(std::lround(logical * units));
    };
    glfwSetWindowSizeLimits(window, to_units(minimum.width), to_units(minimum.height),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwSetWindowSize(window, to_units(size.width), to_units(size.height));
}

void logical_display(float units) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(io.DisplaySize.x / units, io.DisplaySize.y / units);
    // Multiplied where the size was divided, so their product stays the framebuffer size: 1600 × 1
    // becomes 800 × 2 at 2 units.
    io.DisplayFramebufferScale =
        ImVec2(io.DisplayFramebufferScale.x * units, io.DisplayFramebufferScale.y * units);
    if (pointer_known(io.MousePos))
        io.MousePos = ImVec2(io.MousePos.x / units, io.MousePos.y / units);
}

void window_pointer(float units) {
    ImGuiIO& io = ImGui::GetIO();
    if (pointer_known(io.MousePos))
        io.MousePos = ImVec2(io.MousePos.x * units, io.MousePos.y * units);
}

} // namespace velkor
