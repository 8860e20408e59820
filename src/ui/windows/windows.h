// The secondary windows: settings, the SDR receiver, practice, quick guide, About and the
// status messages.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/sdr_receiver.h"

namespace velkor {

struct AppFonts;
struct SettingsRequests;

// Which secondary windows are open, and what they hold while open.
struct OpenWindows {
    bool settings = false;
    bool practice = false;
    bool guide = false;
    bool about = false;
    bool status_history = false;
    bool sdr = false;
    std::optional<DeviceLists> device_names; // read once per opening of the settings window
    SdrDeviceSearch sdr_devices;             // looked for at each opening of the SDR dialog
    std::string practice_text;               // the practice window's text field; not saved
};

// `logo`: the About window's picture, 0 for none.
void show_secondary_windows(AppState& app, OpenWindows& windows, TextureId logo,
                            const AppFonts& fonts);
// The notice about an unreadable settings file, values of it that took their defaults, or a
// failed save, until the user closes it.
void show_settings_notice(AppState& app);
SettingsRequests show_settings_window_body(AppState& app, const DeviceLists& devices,
                                           const AppFonts& fonts);
// The SDR dialog's body: the devices found, centre, rate and gain. True when Start was
// pressed with settings that can start the device.
bool show_sdr_window_body(AppState& app, SdrDeviceSearch& devices);
// Opens the SDR dialog and looks for the devices afresh.
void open_sdr_window(AppState& app, OpenWindows& windows);
// After the settings window: restart the input, reopen the output, save, then sync.
void apply_settings_requests(AppState& app, const SettingsRequests& requests);
// The last messages of the status line with their UTC times, newest first.
void show_status_history(const AppState& app);
// The practice window's body; returns the text to send when a button asked for it.
std::optional<std::string> show_practice_window_body(AppState& app, std::string& practice_text);

} // namespace velkor
