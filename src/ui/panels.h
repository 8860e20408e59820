// The panels of the main window around the central views: menu bar, toolbar, status line,
// side panel and its log tab.
#pragma once

#include <string_view>

#include "app/app_state.h"

namespace velkor {

struct AppFonts;
struct OpenWindows;
struct UiState;

void show_panels(AppState& app, UiState& ui);
// The waterfall block, the oscillogram and the received text, and what the user did to them.
void show_central_panel(AppState& app, UiState& ui);
// Picks a word of the received text into the QSO form or the clipboard; an empty action
// chooses by the word (callsign, report, else copy).
void pick_word(AppState& app, UiState& ui, std::string_view word, std::string_view action = {});
// Returns the menu bar's height.
float show_menu_bar(AppState& app, OpenWindows& windows);
void show_control_row(AppState& app);
// The logo, then what the engine reports (speed, key, input level), the receive frequency as
// shown_receive_frequency gives it, and the UTC time.
void show_indicator_row(const Engine& engine, std::string_view receive_frequency, TextureId logo,
                        bool english, const AppFonts& fonts);
void show_status_bar(AppState& app, OpenWindows& windows);
void show_side_panel(AppState& app, UiState& ui);
void show_log_tab(AppState& app, const AppFonts& fonts);

} // namespace velkor
