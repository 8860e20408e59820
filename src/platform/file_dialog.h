// The system's file dialogs and file manager, behind an interface the tests can replace.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace velkor {

struct FileFilter {
    std::string name;                    // shown in the dialog, e.g. "WAV"
    std::vector<std::string> extensions; // without the dot, e.g. {"wav"}
};

struct SaveFileRequest {
    std::string title; // empty: the dialog's own title
    FileFilter filter;
    std::string proposed_name; // e.g. "log.adi"
    // Ask before an existing file is chosen; off where the file is added to, not replaced.
    bool confirm_overwrite = true;
    std::filesystem::path folder = {}; // where the dialog starts; empty: the current one
};

struct OpenFileRequest {
    std::string title; // empty: the dialog's own title
    FileFilter filter;
    std::filesystem::path folder = {}; // where the dialog starts; empty: the current one
};

enum class DialogOutcome {
    Chosen,       // `path` holds the file
    Cancelled,    // the user closed the dialog without choosing
    NoDialogTool, // the system has no dialog to show; the caller tells the user
    Failed,       // the dialog could not be shown; `error` says why
};

struct DialogResult {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    std::filesystem::path path; // exactly as the dialog returned it
    Error error;
};

// A dialog on the screen. Asking for its answer never waits, so the program goes on while the
// user takes their time; destroying it before it has answered closes it.
struct ShownDialog {
    virtual ~ShownDialog();
    // The answer once the user has closed the dialog; nullopt while it is still open.
    virtual std::optional<DialogResult> answer() = 0;
};

// Each call shows a dialog and returns at once.
struct FileDialogs {
    virtual ~FileDialogs();
    // Asks for confirmation before an existing file is chosen, if the request says so.
    virtual std::unique_ptr<ShownDialog> show_save(const SaveFileRequest& request) = 0;
    virtual std::unique_ptr<ShownDialog> show_open(const OpenFileRequest& request) = 0;
};

// A dialog whose answer is known before anything is shown (no tool, or it failed to start).
struct AnsweredDialog final : ShownDialog {
    explicit AnsweredDialog(DialogResult known) : result(std::move(known)) {}
    std::optional<DialogResult> answer() override { return result; }
    DialogResult result;
};

// The platform's dialogs. On Linux each call runs zenity, else kdialog, whichever the PATH
// offers at that moment; with neither the result is NoDialogTool.
std::unique_ptr<FileDialogs> make_native_file_dialogs();

// Starts the system file manager on a folder without waiting for it; the error text when it
// cannot be started.
ErrorText open_folder_in_file_manager(const std::filesystem::path& folder);

} // namespace velkor
