// File dialogs and the file manager run as child processes, never through a shell.
#include "platform/file_dialog.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace velkor {

FileDialogs::~FileDialogs() = default;
ShownDialog::~ShownDialog() = default;

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// ---------------------------------------------------------------------------------------
// Child processes: always an argument vector, never a shell, so no chosen path, title or
// folder name can change what runs.

class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

std::vector<char*> argument_vector(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program named by arguments[0] with its standard input from /dev/null and, when
// `output_fd` is given, its standard output into that descriptor. Returns the errno value on
// failure.
Result<pid_t> spawn_program(const std::vector<std::string>& arguments,
                            std::optional<int> output_fd) {
    SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output_fd) posix_spawn_file_actions_adddup2(actions.get(), *output_fd, STDOUT_FILENO);
    std::vector<char*> argv = argument_vector(arguments);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (error != 0) return Result<pid_t>::failure(system_error(error));
    return Result<pid_t>::success(pid);
}

// The exit status, or nullopt when the child was ended by a signal.
std::optional<int> wait_for_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

// Reaps the child in the background, so a program that outlives the call leaves no zombie.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] { wait_for_child(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the program ends.
    }
}

// The executable file that the PATH offers for `program`; empty entries, which would mean
// the current folder, are skipped.
std::optional<fs::path> find_on_path(std::string_view program) {
    const char* path_variable = std::getenv("PATH");
    std::string_view folders = path_variable ? path_variable : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (folder.empty()) continue;
        fs::path candidate = fs::path(folder) / program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Dialog tools

// Glob patterns of a filter; extensions also match in upper case, as they do on Windows.
std::string filter_patterns(const FileFilter& filter) {
    std::string patterns;
    const auto add = [&](std::string_view extension) {
        if (!patterns.empty()) patterns += ' ';
        patterns += "*.";
        patterns += extension;
    };
    for (const std::string& extension : filter.extensions) {
        add(extension);
        std::string upper = extension;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (upper != extension) add(upper);
    }
    return patterns;
}

// The folder and proposed name the dialog starts on. Without a folder the current one, as the
// tools would take; always absolute, so that no name is read as an option.
std::string start_place(const fs::path& folder, std::string_view name) {
    std::error_code error;
    const fs::path base = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    if (error) return std::string("/").append(name);
    if (name.empty()) return base.string();
    return (base / name).string();
}

std::vector<std::string> zenity_save_arguments(const fs::path& zenity,
                                               const SaveFileRequest& request) {
    std::vector<std::string> arguments = {zenity.string(), "--file-selection", "--save"};
    if (request.confirm_overwrite) arguments.push_back("--confirm-overwrite");
    if (!request.title.empty()) arguments.push_back("--title=" + request.title);
    arguments.push_back("--filename=" + start_place(request.folder, request.proposed_name));
    arguments.push_back("--file-filter=" + request.filter.name + " | " +
                        filter_patterns(request.filter));
    return arguments;
}

std::vector<std::string> zenity_open_arguments(const fs::path& zenity,
                                               const OpenFileRequest& request) {
    std::vector<std::string> arguments = {zenity.string(), "--file-selection"};
    if (!request.title.empty()) arguments.push_back("--title=" + request.title);
    // A name ending in the separator opens the folder itself.
    if (!request.folder.empty())
        arguments.push_back("--filename=" + start_place(request.folder, "") + "/");
    arguments.push_back("--file-filter=" + request.filter.name + " | " +
                        filter_patterns(request.filter));
    return arguments;
}

std::string kdialog_filter(const FileFilter& filter) {
    return filter.name + " (" + filter_patterns(filter) + ")";
}

std::vector<std::string> kdialog_arguments(const fs::path& kdialog, std::string_view title,
                                           std::string_view operation, std::string start,
                                           const FileFilter& filter) {
    std::vector<std::string> arguments = {kdialog.string()};
    if (!title.empty()) arguments.insert(arguments.end(), {"--title", std::string(title)});
    arguments.insert(arguments.end(),
                     {std::string(operation), std::move(start), kdialog_filter(filter)});
    return arguments;
}

// Both tools print the chosen path and one line feed and exit with 0; 1 means cancelled.
DialogResult dialog_answer(const std::string& tool, std::optional<int> exit_status,
                           std::string chosen) {
    if (!exit_status)
        return {DialogOutcome::Failed, {}, {ErrorKind::DialogEndedWithoutAnswer, tool}};
    if (*exit_status == 1) return {DialogOutcome::Cancelled, {}, {}};
    if (*exit_status != 0)
        return {DialogOutcome::Failed,
                {},
                {ErrorKind::DialogEndedWithStatus, tool + ", " + std::to_string(*exit_status)}};
    if (chosen.ends_with('\n')) chosen.pop_back();
    if (chosen.empty()) return {DialogOutcome::Cancelled, {}, {}};
    return {DialogOutcome::Chosen, fs::path(std::move(chosen)), {}};
}

// A dialog tool running as a child process, its standard output on a pipe that is read
// without waiting.
class ToolDialog final : public ShownDialog {
public:
    ToolDialog(pid_t pid, int read_end, std::string tool)
        : pid_(pid), read_end_(read_end), tool_(std::move(tool)) {}
    ToolDialog(const ToolDialog&) = delete;
    ToolDialog& operator=(const ToolDialog&) = delete;
    ~ToolDialog() override {
        if (read_end_ >= 0) close(read_end_);
        if (result_) return;
        kill(pid_, SIGTERM);
        reap_in_background(pid_);
    }

    std::optional<DialogResult> answer() override {
        if (result_) return result_;
        read_waiting_output();
        int status = 0;
        pid_t reaped = waitpid(pid_, &status, WNOHANG);
        while (reaped < 0 && errno == EINTR) reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == 0) return std::nullopt; // still open
        std::optional<int> exit_status;
        if (reaped == pid_ && WIFEXITED(status)) exit_status = WEXITSTATUS(status);
        read_waiting_output(); // what it wrote just before it ended
        result_ = dialog_answer(tool_, exit_status, std::move(output_));
        return result_;
    }

private:
    void read_waiting_output() {
        char buffer[4096];
        for (;;) {
            const ssize_t count = read(read_end_, buffer, sizeof buffer);
            if (count > 0) {
                output_.append(buffer, static_cast<size_t>(count));
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                return; // nothing more for now, or the end
            }
        }
    }

    pid_t pid_;
    int read_end_;
    std::string tool_;
    std::string output_;
    std::optional<DialogResult> result_;
};

std::unique_ptr<ShownDialog> answered(DialogResult result) {
    return std::make_unique<AnsweredDialog>(std::move(result));
}

std::unique_ptr<ShownDialog> show_tool_dialog(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return answered({DialogOutcome::Failed, {}, system_error(errno)});
    const int read_end = pipe_ends[0];
    const int write_end = pipe_ends[1];
    // The tool's end blocks as any standard output does; only ours must not.
    fcntl(write_end, F_SETFL, 0);
    Result<pid_t> child = spawn_program(arguments, write_end);
    close(write_end); // only the child holds it now, so the pipe ends with the child
    if (!child.ok()) {
        close(read_end);
        return answered({DialogOutcome::Failed, {}, child.error});
    }
    return std::make_unique<ToolDialog>(*child.value, read_end,
                                        fs::path(arguments.front()).filename().string());
}

class ToolFileDialogs final : public FileDialogs {
public:
    std::unique_ptr<ShownDialog> show_save(const SaveFileRequest& request) override {
        if (const auto zenity = find_on_path("zenity"))
            return show_tool_dialog(zenity_save_arguments(*zenity, request));
        // kdialog asks before overwriting on its own, and cannot be told not to.
        if (const auto kdialog = find_on_path("kdialog"))
            return show_tool_dialog(kdialog_arguments(
                *kdialog, request.title, "--getsavefilename",
                start_place(request.folder, request.proposed_name), request.filter));
        return answered({DialogOutcome::NoDialogTool, {}, {}});
    }

    std::unique_ptr<ShownDialog> show_open(const OpenFileRequest& request) override {
        if (const auto zenity = find_on_path("zenity"))
            return show_tool_dialog(zenity_open_arguments(*zenity, request));
        if (const auto kdialog = find_on_path("kdialog"))
            return show_tool_dialog(kdialog_arguments(*kdialog, request.title, "--getopenfilename",
                                                      start_place(request.folder, ""),
                                                      request.filter));
        return answered({DialogOutcome::NoDialogTool, {}, {}});
    }
};

#else // _WIN32

// The common item dialog belongs here; until then the caller reports that there is no dialog.
class ToolFileDialogs final : public FileDialogs {
public:
    std::unique_ptr<ShownDialog> show_save(const SaveFileRequest&) override {
        return std::make_unique<AnsweredDialog>(DialogResult{DialogOutcome::NoDialogTool, {}, {}});
    }
    std::unique_ptr<ShownDialog> show_open(const OpenFileRequest&) override {
        return std::make_unique<AnsweredDialog>(DialogResult{DialogOutcome::NoDialogTool, {}, {}});
    }
};

#endif

} // namespace

std::unique_ptr<FileDialogs> make_native_file_dialogs() {
    return std::make_unique<ToolFileDialogs>();
}

ErrorText open_folder_in_file_manager(const std::filesystem::path& folder) {
#ifndef _WIN32
    // Absolute, so that a folder name starting with "-" is never read as an option.
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error) absolute = folder;
    Result<pid_t> child = spawn_program({"xdg-open", absolute.string()}, std::nullopt);
    if (!child.ok()) return child.error;
    reap_in_background(*child.value);
    return std::nullopt;
#else
    // explorer.exe with the folder as its argument belongs here.
    (void)folder;
    return system_error(ENOSYS);
#endif
}

} // namespace velkor
