// Commands that ask for a file through the system's dialogs, and the data folder. A dialog
// never holds up the frame: it is shown, and its answer is acted on in the frame it comes.
#include <filesystem>

#include "app/app_state.h"
#include "app/commands.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "store/log_export.h"
#include "store/saved_text.h"

namespace velkor {

namespace {

// How the dialog for each kind of file looks. A dialog that proposes a name saves a file, one
// that does not opens one.
struct FileQuestion {
    Text title;
    FileFilter filter;
    std::optional<Text> proposed_name; // without the extension, which is the filter's
    // False for a file that is added to: the dialog then asks no overwrite question.
    bool replaces = true;
};

// Maps each choice to its title, filter and proposed name. WavToDecode leaves the switch for the
// return below it, which also gives the function a value on every path.
FileQuestion file_question(FileChoice choice) {
    switch (choice) {
    case FileChoice::Recording:
        return {Text::RecordReceivedAudio, {"WAV", {"wav"}}, Text::ProposedRecordingName};
    case FileChoice::CaptureFile:
        return {Text::TextCaptureFile, {"Text", {"txt"}}, Text::ProposedCaptureName, false};
    case FileChoice::SavedText:
        return {Text::SaveReceivedText, {"Text", {"txt"}}, Text::ProposedReceivedName};
    case FileChoice::AdifExport:
        return {Text::ExportAdifTitle, {"adi", {"adi"}}, Text::ProposedLogName};
    case FileChoice::CsvExport:
        return {Text::ExportCsvTitle, {"csv", {"csv"}}, Text::ProposedLogName};
    case FileChoice::IqToSkim:
        return {Text::OpenIqTitle, {"WAV", {"wav"}}, std::nullopt};
    case FileChoice::WavToDecode:
        break;
    }
    return {Text::DecodeWavTitle, {"WAV", {"wav"}}, std::nullopt};
}

// The folder of the last file chosen in this session, else the user's home.
std::filesystem::path dialog_folder(const AppState& app) {
    if (!app.dialog_folder.empty()) return app.dialog_folder;
    // Without a known home the folder is an empty path, which is handed to the dialog as it is.
    return home_folder().value_or(std::filesystem::path());
}

// The application has one slot for a dialog, so a second question is turned down with a status
// message while the first is open. The choice is stored beside the dialog because the answer may
// come many frames later and brings only a path, not what it was asked for.
void ask_for_file(AppState& app, FileChoice choice) {
    if (app.file_dialog) return set_status(app, tr(app, Text::FileDialogAlreadyOpen));
    if (!app.services.dialogs) return set_status(app, tr(app, Text::NoFileDialog));
    const FileQuestion question = file_question(choice);
    const std::string title = tr(app, question.title);
    FileDialogs& dialogs = *app.services.dialogs;
    // Whether a name is proposed decides between saving and opening. The proposed file name is the
    // translated name, a dot and the filter's first extension, such as ".wav" for a recording, so
    // a filter used for saving needs at least one extension.
    std::unique_ptr<ShownDialog> dialog =
        question.proposed_name ? dialogs.show_save({title, question.filter,
                                                    std::string(tr(app, *question.proposed_name)) +
                                                        "." + question.filter.extensions.front(),
                                                    question.replaces, dialog_folder(app)})
                               : dialogs.show_open({title, question.filter, dialog_folder(app)});
    app.file_dialog = OpenFileDialog{choice, std::move(dialog)};
    follow_file_dialog(app); // a dialog that could not be shown answers at once
}

// Shared ending of the commands that write a file: an error replaces the success message, and the
// label is followed by the path.
void report_written(AppState& app, const ErrorText& error, const char* label,
                    const std::filesystem::path& path) {
    if (error) return set_status(app, *error);
    set_status(app, std::string(label) + " " + path.string());
}

// The whole export is built in memory before the file is written. Only the ADIF form takes the
// station's call along with the log.
void export_log_to(AppState& app, LogFormat format, const std::filesystem::path& path) {
    const std::string bytes = format == LogFormat::Adif
                                  ? adif_export(app.settings.log, app.settings.station_call)
                                  : csv_export(app.settings.log);
    report_written(app, write_whole_file(path, bytes), tr(app, Text::Exported), path);
}

// Carries out what was asked once a path is known. Recording and capture set a status here only
// when they fail to start, while the saved text and the exports report success as well.
void use_chosen_file(AppState& app, FileChoice choice, const std::filesystem::path& path) {
    switch (choice) {
    case FileChoice::Recording:
        if (const ErrorText error = app.engine->start_recording(path)) set_status(app, *error);
        return;
    case FileChoice::CaptureFile:
        if (const ErrorText error = app.engine->start_capture(path)) set_status(app, *error);
        return;
    case FileChoice::SavedText:
        // The engine's text is read when the answer arrives, so whatever was decoded while the
        // dialog stood open is saved too.
        return report_written(app, write_whole_file(path, text_with_crlf(app.engine->text())),
                              tr(app, Text::Saved), path);
    case FileChoice::AdifExport:
        return export_log_to(app, LogFormat::Adif, path);
    case FileChoice::CsvExport:
        return export_log_to(app, LogFormat::Csv, path);
    case FileChoice::WavToDecode:
        return open_wav_file(app, path.string());
    case FileChoice::IqToSkim:
        return open_iq_file(app, path.string());
    }
}

} // namespace

// Polls the dialog without waiting: while there is no answer the slot stays filled and the next
// call asks again. Once an answer is there, the slot is emptied and the outcome acted on, so each
// dialog is answered once.
void follow_file_dialog(AppState& app) {
    if (!app.file_dialog) return;
    std::optional<DialogResult> answer = app.file_dialog->dialog->answer();
    if (!answer) return;
    // Copied out first because the reset destroys the object that holds it. The reset comes before
    // the outcome is handled, so the slot is already free when the chosen file is put to use.
    const FileChoice choice = app.file_dialog->choice;
    app.file_dialog.reset();
    switch (answer->outcome) {
    case DialogOutcome::Chosen:
        // A bare file name has no parent, and storing that would wipe the folder remembered from
        // an earlier choice.
        if (answer->path.has_parent_path()) app.dialog_folder = answer->path.parent_path();
        return use_chosen_file(app, choice, answer->path);
    // Cancelling leaves the status line and the remembered folder as they were.
    case DialogOutcome::Cancelled:
        return;
    case DialogOutcome::NoDialogTool:
        return set_status(app, tr(app, Text::NoFileDialog));
    case DialogOutcome::Failed:
        return set_status(app, answer->error);
    }
}

// Stopping takes effect at once, whereas starting only opens the dialog; the recording itself
// begins in use_chosen_file when a path has been given.
void toggle_recording(AppState& app) {
    if (app.engine->recording()) {
        // A copy of the path is taken before the recording is finished, so the message does not
        // rely on the recording object still being there.
        const std::filesystem::path path = app.engine->recording()->path();
        return report_written(app, app.engine->finish_recording(), tr(app, Text::RecordingSaved),
                              path);
    }
    ask_for_file(app, FileChoice::Recording);
}

// Works like toggle_recording, except that closing yields no error to report and the message names
// no path.
void toggle_capture(AppState& app) {
    if (app.engine->capture()) {
        app.engine->stop_capture();
        return set_status(app, tr(app, Text::CaptureFileClosed));
    }
    ask_for_file(app, FileChoice::CaptureFile);
}

void save_received_text(AppState& app) {
    ask_for_file(app, FileChoice::SavedText);
}

void export_log(AppState& app, LogFormat format) {
    // Each format has its own FileChoice, so the format survives until the answer without being
    // stored separately.
    ask_for_file(app, format == LogFormat::Adif ? FileChoice::AdifExport : FileChoice::CsvExport);
}

void choose_wav_file(AppState& app) {
    ask_for_file(app, FileChoice::WavToDecode);
}

void choose_iq_file(AppState& app) {
    ask_for_file(app, FileChoice::IqToSkim);
}

void open_data_folder(AppState& app) {
    (void)app;
    const std::filesystem::path folder = settings_dir();
    // With an error code the call reports failure instead of throwing. A folder that already
    // exists is no error, and creating it first gives the file manager something to open before
    // anything has been saved.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    (void)open_folder_in_file_manager(folder); // failures are ignored
}

} // namespace velkor
