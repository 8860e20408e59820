// The panels of the main window around the central views: menu bar, toolbar, status line,
// side panel and its log tab.
#pragma once

namespace velkor {

struct AppState;

void show_panels(AppState& app);
// Returns the menu bar's height.
float show_menu_bar(AppState& app);
void show_control_row(AppState& app);
void show_indicator_row(AppState& app);
void show_status_bar(AppState& app);
void show_side_panel(AppState& app);
void show_log_tab(AppState& app);

} // namespace velkor
