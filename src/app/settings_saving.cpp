// Saving the settings from the window: a failure shows in the status line and is kept for
// the notice, because the logbook lives in that file and a lost save must not pass unseen.
#include "app/app_state.h"

namespace velkor {

std::string save_failure_text(const AppState& app, const Error& error) {
    return std::string(tr(app, Text::SaveFailed)) + error_text(app, error);
}

bool save_settings_now(AppState& app) {
    if (app.screenshot_path) return true; // screenshot mode never touches the file
    // The engine holds the receive frequency while running; the record takes it to be saved.
    app.settings.rx_freq_hz = app.engine->rx_freq_hz();
    const ErrorText error = save_settings(app.settings);
    if (!error) return true;
    set_status(app, save_failure_text(app, *error));
    app.failed_save = *error;
    return false;
}

} // namespace velkor
