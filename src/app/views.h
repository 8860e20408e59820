// The views and panels of the main window; each draws from the state every frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

namespace velkor {

struct AppState;

// 8-bit sRGB colour #RRGGBB with an alpha value.
constexpr ImU32 rgb(uint32_t hex, uint32_t alpha = 255) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

void show_panels(AppState& app);
// Returns the menu bar's height.
float show_menu_bar(AppState& app);
void show_control_row(AppState& app);
void show_waterfall_view(AppState& app);
void show_oscillogram(AppState& app);
void show_text_panel(AppState& app);
void show_indicator_row(AppState& app);
void show_status_bar(AppState& app);
void show_side_panel(AppState& app);
void show_log_tab(AppState& app);
void show_secondary_windows(AppState& app);
// The notice about an unreadable settings file or a failed save, until the user closes it.
void show_settings_notice(AppState& app);
struct DeviceLists;
struct SettingsRequests;
SettingsRequests show_settings_window_body(AppState& app, const DeviceLists& devices);
// After the settings window: restart the input, reopen the output, save, then sync.
void apply_settings_requests(AppState& app, const SettingsRequests& requests);
// The practice window's body; returns the text to send when a button asked for it.
std::optional<std::string> show_practice_window_body(AppState& app);

// Picks a word of the received text into the QSO form or the clipboard; an empty action
// chooses by the word (callsign, report, else copy).
void pick_word(AppState& app, std::string_view word, std::string_view action = {});
void clear_text(AppState& app);

// Text drawn at a given size with one of the baked fonts.
void draw_text(ImDrawList* list, ImFont* font, float size, ImVec2 position, ImU32 colour,
               std::string_view text);
ImVec2 text_size(ImFont* font, float size, std::string_view text);

} // namespace velkor
