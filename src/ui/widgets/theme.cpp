// The window's dark theme: its colours, paddings and roundings.
#include "ui/widgets/theme.h"

#include <imgui.h>

namespace velkor {

namespace {

// Splits 0xRRGGBB into channels from 0 to 1, with alpha fixed at 1: 0x38BDF8 gives about 0.22,
// 0.74, 0.97.
ImVec4 colour(unsigned hex) {
    return ImVec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f,
                  (hex & 0xFF) / 255.0f, 1.0f);
}

} // namespace

void apply_theme() {
    // The preset overwrites the whole colour table, so it must run before the assignments below.
    // Colours not set there keep the preset's value.
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 10.0f;
    style.PopupRounding = 8.0f;
    style.FrameRounding = 7.0f;
    style.GrabRounding = 7.0f;
    style.TabRounding = 7.0f;
    style.ItemSpacing = ImVec2(8.0f, 6.0f);
    style.FramePadding = ImVec2(10.0f, 5.0f);

    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = colour(0x141A26);
    // The same value as kPanelBackground, written out again: change both together, or child
    // windows will differ from the area cleared around them.
    c[ImGuiCol_ChildBg] = colour(0x111620);
    c[ImGuiCol_PopupBg] = colour(0x141A26);
    c[ImGuiCol_MenuBarBg] = colour(0x111620);
    c[ImGuiCol_TextSelectedBg] = colour(0x0E7490);
    c[ImGuiCol_Header] = colour(0x0E7490);
    c[ImGuiCol_CheckMark] = colour(0x38BDF8);
    c[ImGuiCol_SliderGrab] = colour(0x38BDF8);
    c[ImGuiCol_SliderGrabActive] = colour(0x38BDF8);
    c[ImGuiCol_TableRowBgAlt] = colour(0x1A2130);
    c[ImGuiCol_FrameBg] = colour(0x0A0E18);
    c[ImGuiCol_Button] = colour(0x20293A);
    // Buttons, frames and headers share one hover colour, and tabs repeat the three button
    // colours, so a change to one belongs in the others too.
    c[ImGuiCol_ButtonHovered] = colour(0x2C3850);
    c[ImGuiCol_ButtonActive] = colour(0x0E7490);
    c[ImGuiCol_FrameBgHovered] = colour(0x2C3850);
    c[ImGuiCol_FrameBgActive] = colour(0x20293A);
    c[ImGuiCol_HeaderHovered] = colour(0x2C3850);
    c[ImGuiCol_HeaderActive] = colour(0x0E7490);
    c[ImGuiCol_Tab] = colour(0x20293A);
    c[ImGuiCol_TabHovered] = colour(0x2C3850);
    c[ImGuiCol_TabActive] = colour(0x0E7490);
}

} // namespace velkor
