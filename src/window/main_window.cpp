// The native window: GLFW and OpenGL 3 under the toolkit, frame pacing and screen capture.
#include "window/main_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include "app/app_state.h"
#include "app/logo.h"
#include "ui/frame.h"
#include "ui/input.h"
#include "ui/ui_state.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"
#include "window/device_services.h"
#include "window/display_scale.h"
#include "window/draw_renderer.h"
#include "window/window_level.h"

namespace velkor {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(30);
constexpr LogicalSize kInitialSize{1320.0f, 840.0f};
constexpr LogicalSize kMinimumSize{900.0f, 560.0f};

struct Window {
    GLFWwindow* handle = nullptr;
    bool capture_requested = false;
    UiState ui;
    std::optional<float> forced_scale; // VELKOR_SCALE
    float scale = 1.0f;                // logical pixel to screen pixel
    float units = 1.0f;                // window coordinates per logical pixel
    bool scale_changed = false;        // the screen reported a new content scale
    DrawRenderer renderer;
};

void on_glfw_error(int code, const char* text) {
    std::fprintf(stderr, "velkor: GLFW %d: %s\n", code, text);
}

// Queues shortcut presses so a press and release between two frames is not lost.
void on_key(GLFWwindow* handle, int key, int, int action, int mods) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (action == GLFW_PRESS && window)
        note_key_press(window->ui,
                       {key, (mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_ALT) != 0});
}

// A whole image, into a new texture or replacing the texture's contents and size.
TextureId upload_texture(TextureId id, const RgbaImage& image) {
    GLuint texture = static_cast<GLuint>(id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    return texture;
}

void update_texture_rows(TextureId id, const RgbaImage& image, int first_row, int rows) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    const size_t offset = static_cast<size_t>(first_row) * static_cast<size_t>(image.width) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, image.width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data() + offset);
}

// The rendered frame from the back buffer, top row first.
RgbaImage read_back_buffer(GLFWwindow* window) {
    RgbaImage image;
    glfwGetFramebufferSize(window, &image.width, &image.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    read_back_buffer_pixels(0, 0, image.width, image.height, image.pixels.data());
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row));
    image.pixels.swap(flipped);
    return image;
}

void set_icon(GLFWwindow* window) {
    const std::optional<RgbaImage> logo = decode_png({kLogoPng, kLogoPngSize});
    if (!logo) return;
    RgbaImage icon = resize_lanczos3(*logo, 64, 64);
    GLFWimage glfw_icon{icon.width, icon.height, icon.pixels.data()};
    glfwSetWindowIcon(window, 1, &glfw_icon);
}

void on_content_scale(GLFWwindow* handle, float, float) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (window) window->scale_changed = true;
}

// The fonts baked at the window's scale, so text stays sharp instead of being stretched.
void bake_fonts(Window& window, int mono_size) {
    window.ui.fonts = load_fonts(window.scale, mono_size);
}

// The fonts baked again (a new scale or received-text size) and sent to the renderer.
void rebake_fonts(Window& window, int mono_size) {
    ImGui::GetIO().Fonts->Clear();
    bake_fonts(window, mono_size);
    upload_font_texture(window.renderer);
}

// Follows a new scale (the window moved to another monitor): the same logical size, fonts
// baked again at the new size.
void follow_scale(Window& window) {
    window.scale_changed = false;
    const float scale = display_scale(window.handle, window.forced_scale);
    if (scale == window.scale) return;
    int width = 0, height = 0;
    glfwGetWindowSize(window.handle, &width, &height);
    const LogicalSize logical{static_cast<float>(width) / window.units,
                              static_cast<float>(height) / window.units};
    window.scale = scale;
    window.units = window_units_per_logical_pixel(window.handle, scale);
    size_window(window.handle, logical, kMinimumSize, window.units);
    rebake_fonts(window, window.ui.fonts.mono_size);
}

GLFWwindow* create_window(const StartupOptions& options, Window& state) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // Nothing is depth- or stencil-tested. Without those buffers the software renderer may
    // fill screen-aligned rectangles and opaque tiles on its fast paths.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    const bool unattended = options.screenshot_path.has_value();
    // Created hidden so the window level is in place before the window manager sees it.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, unattended ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, unattended ? GLFW_FALSE : GLFW_TRUE);
    GLFWwindow* window =
        glfwCreateWindow(static_cast<int>(kInitialSize.width),
                         static_cast<int>(kInitialSize.height), "VELKOR", nullptr, nullptr);
    if (!window) return nullptr;
    state.scale = display_scale(window, state.forced_scale);
    state.units = window_units_per_logical_pixel(window, state.scale);
    size_window(window, kInitialSize, kMinimumSize, state.units);
    set_icon(window);
    if (unattended) keep_window_below(window);
    glfwShowWindow(window);
    return window;
}

AppServices window_services(Window& window) {
    AppServices services;
    services.textures = {upload_texture, update_texture_rows};
    services.dialogs = make_native_file_dialogs();
    install_device_services(services);
    services.request_screenshot = [&window] { window.capture_requested = true; };
    services.request_close = [&window] { glfwSetWindowShouldClose(window.handle, GLFW_TRUE); };
    services.set_always_on_top = [&window](bool on) {
        glfwSetWindowAttrib(window.handle, GLFW_FLOATING, on ? GLFW_TRUE : GLFW_FALSE);
    };
    return services;
}

// The panels draw no backgrounds of their own: two clears paint them.
FrameBackground frame_background(const CentralArea& central) {
    return {rgb(kPanelBackground), ImVec2(central.x, central.y),
            ImVec2(central.x + central.width, central.y + central.height), rgb(kWindowBackground)};
}

void render_frame(Window& window, AppState& app) {
    if (window.scale_changed) follow_scale(window);
    // The received text is drawn at the size its font is baked at.
    const int mono_size = mono_text_size(app.settings.font_size_pt);
    if (mono_size != window.ui.fonts.mono_size) rebake_fonts(window, mono_size);
    window_pointer(window.units);
    ImGui_ImplGlfw_NewFrame();
    logical_display(window.units);
    // An unattended picture must not depend on where the pointer happens to be.
    if (app.screenshot_path) ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();
    update(app, window.ui);
    ImGui::Render();
    draw_frame(window.renderer, *ImGui::GetDrawData(), frame_background(window.ui.central_area));
    if (window.capture_requested && app.screenshot_slot) {
        window.capture_requested = false;
        RgbaImage image = read_back_buffer(window.handle);
        std::lock_guard lock(app.screenshot_slot->mutex);
        app.screenshot_slot->image = std::move(image);
    }
    glfwSwapBuffers(window.handle);
}

// Iconified, hidden or of no size, the window is not drawn at all.
bool window_shown(GLFWwindow* handle) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(handle, &width, &height);
    return glfwGetWindowAttrib(handle, GLFW_VISIBLE) == GLFW_TRUE &&
           glfwGetWindowAttrib(handle, GLFW_ICONIFIED) == GLFW_FALSE && width > 0 && height > 0;
}

// The next frame is due one period after this one began; input events wake it earlier.
void wait_for_next_frame(std::chrono::steady_clock::time_point frame_start) {
    const auto deadline = frame_start + kFramePeriod;
    const auto now = std::chrono::steady_clock::now();
    if (now < deadline)
        glfwWaitEventsTimeout(std::chrono::duration<double>(deadline - now).count());
    else
        glfwPollEvents();
}

} // namespace

int run_main_window(const StartupOptions& options) {
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) {
        std::fprintf(stderr, "velkor: cannot open a window (no display?)\n");
        return 1;
    }
    Window window;
    if (const char* forced = std::getenv("VELKOR_SCALE")) window.forced_scale = parse_scale(forced);
    window.handle = create_window(options, window);
    if (!window.handle) {
        std::fprintf(stderr, "velkor: cannot create the window or its OpenGL 3.3 context\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window.handle);
    glfwSwapInterval(0);
    // Installed before the toolkit's backend, which chains to it.
    glfwSetWindowUserPointer(window.handle, &window);
    glfwSetKeyCallback(window.handle, on_key);
    glfwSetWindowContentScaleCallback(window.handle, on_content_scale);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    bake_fonts(window, mono_text_size(Settings{}.font_size_pt));
    ImGui_ImplGlfw_InitForOpenGL(window.handle, true);
    if (!create_renderer(window.renderer)) {
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        glfwDestroyWindow(window.handle);
        glfwTerminate();
        return 1;
    }
    upload_font_texture(window.renderer);

    {
        apply_theme();
        std::unique_ptr<AppState> app = make_app_state(options, window_services(window));
        while (!glfwWindowShouldClose(window.handle)) {
            const auto frame_start = std::chrono::steady_clock::now();
            if (window_shown(window.handle))
                render_frame(window, *app);
            else {
                update_unseen(*app);
                redraw_everything(window.renderer);
            }
            wait_for_next_frame(frame_start);
        }
        on_exit(*app);
    }

    destroy_renderer(window.renderer);
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window.handle);
    glfwTerminate();
    return 0;
}

} // namespace velkor
