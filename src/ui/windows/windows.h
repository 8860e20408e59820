// The secondary windows: settings, practice, quick guide, About and the status messages.
#pragma once

#include <optional>
#include <string>

namespace velkor {

struct AppFonts;
struct AppState;
struct DeviceLists;
struct SettingsRequests;

void show_secondary_windows(AppState& app, const AppFonts& fonts);
// The notice about an unreadable settings file, values of it that took their defaults, or a
// failed save, until the user closes it.
void show_settings_notice(AppState& app);
SettingsRequests show_settings_window_body(AppState& app, const DeviceLists& devices,
                                           const AppFonts& fonts);
// After the settings window: restart the input, reopen the output, save, then sync.
void apply_settings_requests(AppState& app, const SettingsRequests& requests);
// The last messages of the status line with their UTC times, newest first.
void show_status_history(const AppState& app);
// The practice window's body; returns the text to send when a button asked for it.
std::optional<std::string> show_practice_window_body(AppState& app);

} // namespace velkor
