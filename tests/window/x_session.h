// A private X session for tests of the real program: child processes stopped by their PID,
// an X server on a free display with an optional window manager, and the software renderer's
// frame counter.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

extern char** environ;

namespace velkor::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------
// Child processes

// A program started in the background with its output in files; stopped by its PID when the
// handle goes away, so nothing is left behind when an assertion ends the test early.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const fs::path& output_file) {
        std::vector<char*> args = c_strings(argv);
        std::vector<char*> envp = c_strings(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() { return started() && !reap(WNOHANG); }

    // The exit status, or nullopt when the process did not end within the timeout or was
    // ended by a signal.
    std::optional<int> wait_for_exit(Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (started() && !status_) {
            if (reap(WNOHANG)) break;
            if (Clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        if (status_ && WIFEXITED(*status_)) return WEXITSTATUS(*status_);
        return std::nullopt;
    }

    // Terminates politely, then forcibly; a process that already ended is only reaped.
    void stop() {
        if (!started() || status_) return;
        kill(pid_, SIGTERM);
        if (wait_for_exit(5s) || status_) return;
        kill(pid_, SIGKILL);
        reap(0);
    }

private:
    static std::vector<char*> c_strings(const std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }
    bool reap(int options) {
        if (status_) return true;
        int status = 0;
        if (waitpid(pid_, &status, options) != pid_) return false;
        status_ = status;
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult {
    std::optional<int> status; // nullopt: timed out or killed
    std::string output;        // standard output and error together
};

inline CommandResult run_command(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env, const fs::path& scratch_dir,
                                 Clock::duration timeout = 60s) {
    const fs::path output_file = scratch_dir / "command-output.txt";
    CommandResult result;
    {
        ChildProcess child(argv, env, output_file);
        if (!child.started()) return {std::nullopt, "cannot start " + argv.front()};
        result.status = child.wait_for_exit(timeout);
    }
    result.output = test::read_text_file(output_file);
    return result;
}

// Calls `ready` until it returns true or the timeout passes.
template <typename Predicate> bool poll_until(Predicate ready, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return ready();
}

// ---------------------------------------------------------------------------------------
// The X session

// The test's own environment: its display, software OpenGL, GTK settings that need no desktop
// session for the dialog, HOME and the data folder in the temporary folder, so the user's
// files are never touched, and an Italian locale, the language a first start then speaks.
inline std::vector<std::string> session_environment(const std::string& display,
                                                    const fs::path& root) {
    const std::vector<std::string> replaced = {"DISPLAY",        "WAYLAND_DISPLAY",
                                               "APPDATA",        "HOME",
                                               "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                               "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                               "GDK_BACKEND",    "LIBGL_ALWAYS_SOFTWARE",
                                               "NO_AT_BRIDGE",   "GSETTINGS_BACKEND",
                                               "VELKOR_SCALE",   "LC_ALL",
                                               "LC_MESSAGES",    "LANG"};
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
            env.push_back(text);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("GDK_BACKEND=x11");
    env.push_back("NO_AT_BRIDGE=1");
    env.push_back("GSETTINGS_BACKEND=memory");
    env.push_back("LANG=it_IT.UTF-8");
    env.push_back("HOME=" + (root / "home").string());
    env.push_back("XDG_DATA_HOME=" + (root / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
    return env;
}

// A private X server on a free display number, optionally with openbox managing it. The
// screen is `screen` (WIDTHxHEIGHTxDEPTH): a window drawn at scale 2 needs a larger one.
class XSession {
public:
    explicit XSession(const fs::path& root, std::string screen = "1600x1000x24")
        : root_(root), screen_(std::move(screen)) {
        for (const char* folder : {"home", "data", "config", "cache"})
            fs::create_directories(root_ / folder);
        const int first = 100 + static_cast<int>(getpid() % 300);
        for (int number = first; number < first + 40 && !server_; ++number) try_display(number);
    }

    bool ready() const { return server_ != nullptr; }
    const std::vector<std::string>& env() const { return env_; }
    const fs::path& root() const { return root_; }

    // The X server up and openbox managing it; a failure carries the log that says why.
    ::testing::AssertionResult start_desktop() {
        if (!ready()) return ::testing::AssertionFailure() << read_text_file(root_ / "xvfb.log");
        if (!start_window_manager())
            return ::testing::AssertionFailure() << read_text_file(root_ / "openbox.log");
        return ::testing::AssertionSuccess();
    }

    // Starts openbox and waits until it has announced itself as the window manager.
    bool start_window_manager() {
        window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, env_,
                                                         root_ / "openbox.log");
        const auto announced = [&] { return run({"wmctrl", "-m"}, 5s).status == 0; };
        return window_manager_->started() && poll_until(announced, 30s);
    }

    CommandResult run(const std::vector<std::string>& argv, Clock::duration timeout = 60s) const {
        return run_command(argv, env_, root_, timeout);
    }

private:
    void try_display(int number) {
        const std::string number_text = std::to_string(number);
        if (fs::exists("/tmp/.X" + number_text + "-lock")) return;
        const std::string display = std::string(":").append(number_text);
        env_ = session_environment(display, root_);
        auto server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", display, "-screen", "0", screen_, "-nolisten", "tcp",
                                     "-noreset"},
            env_, root_ / "xvfb.log");
        const bool answers = poll_until(
            [&] {
                return !server->running() ||
                       run({"xdpyinfo", "-display", display}, 10s).status == 0;
            },
            30s);
        if (answers && server->running()) server_ = std::move(server);
    }

    fs::path root_;
    std::string screen_;
    std::vector<std::string> env_;
    // Declared first so it is stopped last: clients go before their server.
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
};

// Frames drawn by the program, counted by the software renderer itself: its heads-up display
// appends one line to a file for every tenth of a second in which frames were drawn.
class FrameLog {
public:
    explicit FrameLog(fs::path folder) : folder_(std::move(folder)) {
        fs::create_directories(folder_);
    }
    std::vector<std::string> environment(std::vector<std::string> env) const {
        env.push_back("GALLIUM_HUD=fps");
        env.push_back("GALLIUM_HUD_PERIOD=0.1");
        env.push_back("GALLIUM_HUD_DUMP_DIR=" + folder_.string());
        return env;
    }
    size_t periods() const {
        const std::string text = test::read_text_file(folder_ / "fps");
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    bool wait_for_more(size_t count, Clock::duration timeout) const {
        return poll_until([&] { return periods() >= count; }, timeout);
    }

private:
    fs::path folder_;
};

// Waits until the program's main window is shown and returns its X window id.
inline ::testing::AssertionResult find_main_window(XSession& session, std::string& window) {
    using namespace std::chrono_literals;
    const CommandResult search =
        session.run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^VELKOR$"}, 60s);
    if (search.status != 0)
        return ::testing::AssertionFailure() << "no main window: " << search.output;
    window = search.output.substr(0, search.output.find('\n'));
    return ::testing::AssertionSuccess();
}

// Presses `keys` in the program's main window, waits for the save dialog titled `title`, then
// types `path` over the proposed name and confirms it, the way a user would. The dialog
// refuses a folder that does not exist, so the path's folder is made beforehand.
inline ::testing::AssertionResult
save_through_dialog(XSession& session, const FrameLog& frames, const std::string& window,
                    const std::string& keys, const std::string& title, const fs::path& path) {
    using namespace std::chrono_literals;
    const auto failed = [](const std::string& step, const CommandResult& result) {
        return ::testing::AssertionFailure() << step << ": " << result.output;
    };
    const CommandResult focus = session.run({"xdotool", "windowactivate", "--sync", window});
    if (focus.status != 0) return failed("windowactivate", focus);
    if (!frames.wait_for_more(frames.periods() + 3, 30s))
        return ::testing::AssertionFailure() << "no frames after focusing the window";
    const CommandResult pressed = session.run({"xdotool", "key", "--clearmodifiers", keys});
    if (pressed.status != 0) return failed("key " + keys, pressed);
    const std::string title_pattern = "^" + title + "$";
    const CommandResult dialog =
        session.run({"xdotool", "search", "--sync", "--onlyvisible", "--name", title_pattern}, 60s);
    if (dialog.status != 0) return failed("no save dialog appeared", dialog);
    fs::create_directories(path.parent_path());
    for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
             {"xdotool", "search", "--name", title_pattern, "windowactivate", "--sync"},
             {"xdotool", "key", "--clearmodifiers", "ctrl+a"},
             {"xdotool", "type", "--delay", "15", path.string()},
             {"xdotool", "key", "Return"}}) {
        const CommandResult result = session.run(step);
        if (result.status != 0) return failed(step[1], result);
    }
    return ::testing::AssertionSuccess();
}

// A settings file holding only the choice of the demonstration generator as the first source,
// so the program plays whatever sound hardware the machine has. Returns its path.
inline fs::path write_demo_start_settings(const XSession& session) {
    const fs::path settings_file = session.root() / "data" / "VELKOR" / "settings.json";
    fs::create_directories(settings_file.parent_path());
    std::ofstream(settings_file, std::ios::binary) << "{\n  \"start_source\": 1\n}\n";
    return settings_file;
}

// A little-endian field of a file's bytes, such as a WAV header's sizes.
inline uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

inline std::vector<uint8_t> read_bytes(const fs::path& path) {
    const std::string text = test::read_text_file(path);
    return {text.begin(), text.end()};
}

} // namespace velkor::test
