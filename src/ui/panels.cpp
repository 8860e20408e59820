// The panel layout of the main window: menu bar, toolbar, status bar, side and central panel.
#include <algorithm>
#include <imgui.h>

#include "app/app_state.h"
#include "app/radio.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Places the main window's panels from top to bottom as fixed ImGui windows. The menu bar's height
// sets where the toolbar starts, the status bar sits on the bottom edge, and the side and central
// panels share what is left. The toolbar and status bar fit their content, and ImGui sizes such a
// window from the content it had a frame earlier, so end_panel measures both and ui.panel_heights
// carries the results over to the next frame.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

struct PanelArea {
    ImVec2 position;
    // The y part is not read for a panel opened with auto_height.
    ImVec2 size;
};

// A fixed panel window; its content decides the height when `height` is 0.
bool begin_panel(const char* name, PanelArea area, ImVec2 padding, ImU32 fill, bool auto_height) {
    ImGui::SetNextWindowPos(area.position);
    // Equal minimum and maximum widths pin the width, while the height may follow the content from
    // 20 to 10000 pixels.
    if (auto_height)
        ImGui::SetNextWindowSizeConstraints(ImVec2(area.size.x, 20.0f),
                                            ImVec2(area.size.x, 10000.0f));
    else
        ImGui::SetNextWindowSize(area.size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
    const bool open = ImGui::Begin(
        name, nullptr, kPanelFlags | (auto_height ? ImGuiWindowFlags_AlwaysAutoResize : 0));
    // Begin has taken the styles by now; popping them here keeps them off popups and child windows
    // opened by the content. The 3 must match the style variables pushed above.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return open;
}

// Call this even when begin_panel returned false, because ImGui wants an End for each Begin. The
// height is read first, while the panel is still the current window.
float end_panel() {
    const float height = ImGui::GetWindowSize().y;
    ImGui::End();
    return height;
}

// The side panel's left edge can be dragged to change its width.
void resize_handle(float& width, float height) {
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // The handle lies over the panel's left padding, 6 of its 10 pixels, and the cursor is put
    // back afterwards so that the content does not shift.
    ImGui::SetCursorScreenPos(ImGui::GetWindowPos());
    ImGui::InvisibleButton("resize_side", ImVec2(6.0f, height));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    // Moving left gives a negative delta, so the panel widens: 300 with a delta of -5 becomes 305.
    // The new width is clamped and laid out in the next frame.
    if (ImGui::IsItemActive()) width -= ImGui::GetIO().MouseDelta.x;
    ImGui::SetCursorScreenPos(cursor);
}

} // namespace

void show_panels(AppState& app, UiState& ui) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    PanelHeights& heights = ui.panel_heights;
    const float menu = show_menu_bar(app, ui.windows);

    if (begin_panel("toolbar", {ImVec2(0.0f, menu), ImVec2(display.x, 0.0f)}, ImVec2(10.0f, 6.0f),
                    rgb(kPanelBackground, 0), true)) {
        show_indicator_row(*app.engine, shown_receive_frequency(app), ui.logo.value_or(0),
                           app.settings.lang_en, ui.fonts);
        show_control_row(app);
    }
    heights.toolbar = end_panel();

    const float top = menu + heights.toolbar;
    // The position uses the height stored in the last frame, since this frame's is known only
    // after the panel ends.
    if (begin_panel("status", {ImVec2(0.0f, display.y - heights.status), ImVec2(display.x, 0.0f)},
                    ImVec2(10.0f, 4.0f), rgb(kPanelBackground, 0), true))
        show_status_bar(app, ui.windows);
    heights.status = end_panel();

    const float middle_height = std::max(display.y - top - heights.status, 1.0f);
    float central_width = display.x;
    if (app.settings.show_side) {
        float& side_width = ui.side.width;
        // The inner max keeps the upper bound from falling below 260, which std::clamp does not
        // allow: a display 1280 wide gives 260 to 1080, one 400 wide gives exactly 260.
        side_width = std::clamp(side_width, 260.0f, std::max(260.0f, display.x - 200.0f));
        central_width = std::max(display.x - side_width, 1.0f);
        if (begin_panel("side", {ImVec2(central_width, top), ImVec2(side_width, middle_height)},
                        ImVec2(10.0f, 10.0f), rgb(kPanelBackground, 0), false)) {
            resize_handle(side_width, middle_height);
            show_side_panel(app, ui);
        }
        end_panel();
    }
    // The panels are transparent: the window clears this area to the central colour and the
    // rest to the panel colour.
    ui.central_area = {0.0f, top, central_width, middle_height};
    if (begin_panel("central", {ImVec2(0.0f, top), ImVec2(central_width, middle_height)},
                    ImVec2(10.0f, 10.0f), rgb(kWindowBackground, 0), false))
        show_central_panel(app, ui);
    end_panel();
}

} // namespace velkor
