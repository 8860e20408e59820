// Commands that ask for a file through the system's dialogs.
#include "app/app_state.h"
#include "app/commands.h"

namespace velkor {

void toggle_recording(AppState& app) {
    if (!app.engine->recording) return;
    const std::string path = app.engine->recording->path.string();
    if (const ErrorText error = app.engine->finish_recording()) return set_status(app, *error);
    set_status(app,
               std::string(tr(app, "Registrazione salvata:", "Recording saved:")) + " " + path);
}

void toggle_capture(AppState& app) {
    if (!app.engine->capture) return;
    app.engine->stop_capture();
    set_status(app, tr(app, "File di cattura chiuso", "Capture file closed"));
}

void save_received_text(AppState&) {}
void choose_wav_file(AppState&) {}
void open_data_folder(AppState&) {}

} // namespace velkor
