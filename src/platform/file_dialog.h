// The system's file dialogs and file manager, behind an interface the tests can replace.
#pragma once

#include <filesystem>
#include <memory>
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
    std::string proposed_name; // e.g. "registro.adi"
    // Ask before an existing file is chosen; off where the file is added to, not replaced.
    bool confirm_overwrite = true;
};

struct OpenFileRequest {
    std::string title; // empty: the dialog's own title
    FileFilter filter;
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

// Each call blocks until the user closes the dialog.
struct FileDialogs {
    virtual ~FileDialogs();
    // Asks for confirmation before an existing file is chosen, if the request says so.
    virtual DialogResult save_file(const SaveFileRequest& request) = 0;
    virtual DialogResult open_file(const OpenFileRequest& request) = 0;
};

// The platform's dialogs. On Linux each call runs zenity, else kdialog, whichever the PATH
// offers at that moment; with neither the result is NoDialogTool.
std::unique_ptr<FileDialogs> make_native_file_dialogs();

// Starts the system file manager on a folder without waiting for it; the error text when it
// cannot be started.
ErrorText open_folder_in_file_manager(const std::filesystem::path& folder);

} // namespace velkor
