// A toolkit context without window or GPU, for driving the views frame by frame.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <imgui.h>

#include "app/app_state.h"
#include "ui/frame.h"
#include "ui/ui_state.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/theme.h"

namespace velkor::test {

// One headless application: a toolkit context with the real fonts, an AppState on a
// controllable clock, and helpers to press keys and click.
struct HeadlessApp {
    SteadyTime now = SteadyTime(std::chrono::seconds(1000));
    std::unique_ptr<AppState> app;
    UiState ui;

    explicit HeadlessApp(StartupOptions options = {"unused-screenshot.png", std::nullopt},
                         const std::function<void(AppServices&)>& customize = {}) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1320.0f, 840.0f);
        io.DeltaTime = 0.03f;
        ui.fonts = load_fonts();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        AppServices services;
        services.now = [this] { return now; };
        if (customize) customize(services);
        apply_theme();
        app = make_app_state(options, services);
    }
    ~HeadlessApp() {
        app.reset();
        ImGui::DestroyContext();
    }

    // Runs one frame; `now` advances by the frame period first.
    void frame() {
        now += std::chrono::milliseconds(30);
        ImGui::NewFrame();
        update(*app, ui);
        ImGui::Render();
        ImGuiIO& io = ImGui::GetIO();
        io.MouseWheel = 0.0f;
        for (bool& down : io.KeysDown) down = false;
    }

    void move_to(ImVec2 position) {
        ImGui::GetIO().MousePos = position;
        frame();
    }
    // Press and release of a mouse button at a position, with the frames the toolkit needs.
    void click(ImVec2 position, int button = 0) {
        move_to(position);
        ImGui::GetIO().MouseDown[button] = true;
        frame();
        ImGui::GetIO().MouseDown[button] = false;
        frame();
    }
    void press_key(int key, bool ctrl, bool alt) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeyAlt = alt;
        io.KeysDown[key] = true;
        frame();
        io.KeyCtrl = io.KeyAlt = false;
        frame();
    }
};

} // namespace velkor::test
