// Commands that ask for a file through the system's dialogs, and the data folder.
#include <filesystem>

#include "app/app_state.h"
#include "app/commands.h"
#include "platform/file_io.h"
#include "store/log_export.h"
#include "store/saved_text.h"

namespace velkor {

namespace {

std::optional<std::filesystem::path> chosen_path(AppState& app, const DialogResult& result) {
    switch (result.outcome) {
    case DialogOutcome::Chosen:
        return result.path;
    case DialogOutcome::Cancelled:
        return std::nullopt;
    case DialogOutcome::NoDialogTool:
        set_status(app, tr(app, Text::NoFileDialog));
        return std::nullopt;
    case DialogOutcome::Failed:
        set_status(app, result.error);
        return std::nullopt;
    }
    return std::nullopt;
}

// `replaces` is false for a file that is added to: the dialog then asks no overwrite question.
std::optional<std::filesystem::path> ask_save_path(AppState& app, const char* title,
                                                   FileFilter filter, const char* proposed_name,
                                                   bool replaces = true) {
    if (!app.services.dialogs) {
        return chosen_path(app, DialogResult{DialogOutcome::NoDialogTool, {}, {}});
    }
    return chosen_path(
        app, app.services.dialogs->save_file({title, std::move(filter), proposed_name, replaces}));
}

void report_written(AppState& app, const ErrorText& error, const char* label,
                    const std::filesystem::path& path) {
    if (error) return set_status(app, *error);
    set_status(app, std::string(label) + " " + path.string());
}

} // namespace

void toggle_recording(AppState& app) {
    if (app.engine->recording) {
        const std::filesystem::path path = app.engine->recording->path;
        return report_written(app, app.engine->finish_recording(), tr(app, Text::RecordingSaved),
                              path);
    }
    const auto path = ask_save_path(app, tr(app, Text::RecordReceivedAudio), {"WAV", {"wav"}},
                                    "registrazione.wav");
    if (!path) return;
    if (const ErrorText error = app.engine->start_recording(*path)) set_status(app, *error);
}

void toggle_capture(AppState& app) {
    if (app.engine->capture) {
        app.engine->stop_capture();
        return set_status(app, tr(app, Text::CaptureFileClosed));
    }
    const auto path = ask_save_path(app, tr(app, Text::TextCaptureFile), {"Text", {"txt"}},
                                    "cattura.txt", /*replaces=*/false);
    if (!path) return;
    if (const ErrorText error = app.engine->start_capture(*path)) set_status(app, *error);
}

void save_received_text(AppState& app) {
    const auto path =
        ask_save_path(app, tr(app, Text::SaveReceivedText), {"Text", {"txt"}}, "ricevuto.txt");
    if (!path) return;
    report_written(app, write_whole_file(*path, text_with_crlf(app.engine->text)),
                   tr(app, Text::Saved), *path);
}

void export_log(AppState& app, LogFormat format) {
    const bool adif = format == LogFormat::Adif;
    const auto path = ask_save_path(app, "", {adif ? "adi" : "csv", {adif ? "adi" : "csv"}},
                                    adif ? "registro.adi" : "registro.csv");
    if (!path) return;
    const std::string bytes = adif ? adif_export(app.settings.log, app.settings.station_call)
                                   : csv_export(app.settings.log);
    report_written(app, write_whole_file(*path, bytes), tr(app, Text::Exported), *path);
}

void choose_wav_file(AppState& app) {
    if (!app.services.dialogs) {
        chosen_path(app, DialogResult{DialogOutcome::NoDialogTool, {}, {}});
        return;
    }
    const auto path = chosen_path(app, app.services.dialogs->open_file({"", {"WAV", {"wav"}}}));
    if (path) open_wav_file(app, path->string());
}

void open_data_folder(AppState& app) {
    (void)app;
    const std::filesystem::path folder = settings_dir();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    (void)open_folder_in_file_manager(folder); // failures are ignored
}

} // namespace velkor
