// The real save dialog: zenity on a private Xvfb server with openbox, answered by xdotool the
// way a user would, through the same interface the program uses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_answer.h"
#include "platform/file_dialog.h"
#include "test_support.h"

extern char** environ;

namespace velkor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Started with an argument vector, the output discarded unless `fd_as_3` is given, which the
// program then sees as its descriptor 3. Stopped by its PID when the object goes.
class Program {
public:
    explicit Program(const std::vector<std::string>& arguments, std::optional<int> fd_as_3 = {}) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (fd_as_3) posix_spawn_file_actions_adddup2(&actions, *fd_as_3, 3);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { stop(); }

    bool started() const { return pid_ > 0; }

    // The exit status; nullopt when ended by a signal.
    std::optional<int> wait() {
        if (!status_ && started()) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
        if (status_ && WIFEXITED(*status_)) return WEXITSTATUS(*status_);
        return std::nullopt;
    }

    void stop() {
        if (!started() || status_) return;
        kill(pid_, SIGTERM);
        wait();
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A tool run to its end, given at most `seconds`.
std::optional<int> run_tool(std::vector<std::string> arguments, int seconds = 30) {
    arguments.insert(arguments.begin(), {"timeout", std::to_string(seconds)});
    Program program(arguments);
    return program.wait();
}

// Environment variables replaced for the test's lifetime and put back afterwards.
class EnvironmentOverride {
public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    ~EnvironmentOverride() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A private X server on the display number it picks itself, openbox managing it, and the
// process's own environment pointed at it and at folders in the temporary folder, so the
// dialog touches none of the user's files.
class DialogSession : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home", "data", "config", "cache"})
            fs::create_directories(temp_ / folder);
        env_.set("HOME", (temp_ / "home").string());
        env_.set("XDG_DATA_HOME", (temp_ / "data").string());
        env_.set("XDG_CONFIG_HOME", (temp_ / "config").string());
        env_.set("XDG_CACHE_HOME", (temp_ / "cache").string());
        env_.set("WAYLAND_DISPLAY", std::nullopt);
        env_.set("GDK_BACKEND", "x11");
        env_.set("NO_AT_BRIDGE", "1");
        env_.set("GSETTINGS_BACKEND", "memory");

        const std::optional<std::string> display = start_server();
        ASSERT_TRUE(display) << "Xvfb did not start";
        env_.set("DISPLAY", *display);
        window_manager_ = std::make_unique<Program>(std::vector<std::string>{"openbox"});
        bool managed = false;
        for (int attempt = 0; attempt < 100 && !managed; ++attempt) {
            managed = run_tool({"wmctrl", "-m"}, 5) == 0;
            if (!managed) std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(managed) << "openbox did not start";
    }

    void TearDown() override {
        window_manager_.reset();
        server_.reset();
    }

    // Xvfb writes the display number it chose to descriptor 3 once it accepts clients.
    std::optional<std::string> start_server() {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
        server_ = std::make_unique<Program>(std::vector<std::string>{"Xvfb", "-displayfd", "3",
                                                                     "-screen", "0", "1280x800x24",
                                                                     "-nolisten", "tcp"},
                                            pipe_ends[1]);
        close(pipe_ends[1]);
        std::string number;
        pollfd ready{pipe_ends[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 30000) > 0 && read(pipe_ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe_ends[0]);
        if (number.empty()) return std::nullopt;
        return ":" + number;
    }

    // Types into the dialog window titled `title` as a user would: the whole name replaced
    // by `typed`, then Return.
    void answer_dialog(const std::string& title, const std::string& typed) {
        ASSERT_EQ(run_tool({"xdotool", "search", "--sync", "--name", "^" + title + "$"}), 0)
            << "no dialog window appeared";
        for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
                 {"xdotool", "search", "--name", "^" + title + "$", "windowactivate", "--sync"},
                 {"xdotool", "key", "--clearmodifiers", "ctrl+a"},
                 {"xdotool", "type", "--delay", "15", typed},
                 {"xdotool", "key", "Return"}})
            ASSERT_EQ(run_tool(step), 0) << step[1];
    }

    // Waits for the dialog's answer; stopping the server ends a dialog that never answers.
    DialogResult answer_of(std::future<DialogResult>& pending) {
        if (pending.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "the dialog did not close";
            window_manager_.reset();
            server_.reset();
        }
        return pending.get();
    }

    test::TempDir temp_;
    EnvironmentOverride env_;
    std::unique_ptr<Program> server_;
    std::unique_ptr<Program> window_manager_;
};

TEST_F(DialogSession, RealZenitySaveDialogReturnsTheTypedPath) {
    const SaveFileRequest request{"Esporta ADIF di prova", {"adi", {"adi"}}, "registro.adi"};
    const fs::path chosen = temp_ / "registro di prova $(x); & 'y'.adi";
    std::future<DialogResult> pending =
        std::async(std::launch::async, [&] { return test::saved_file(request); });
    answer_dialog(request.title, chosen.string());
    const DialogResult result = answer_of(pending);
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path, chosen);
}

TEST_F(DialogSession, RealZenityAsksBeforeReplacingAFile) {
    const SaveFileRequest request{"Salva il testo di prova", {"Text", {"txt"}}, "ricevuto.txt"};
    const fs::path existing = temp_ / "ricevuto.txt";
    std::ofstream(existing) << "CQ";
    std::future<DialogResult> pending =
        std::async(std::launch::async, [&] { return test::saved_file(request); });
    answer_dialog(request.title, existing.string());
    // The confirmation holds the answer back until it is accepted too.
    EXPECT_EQ(pending.wait_for(1500ms), std::future_status::timeout);
    // Return alone does not replace; the button's mnemonic does.
    EXPECT_EQ(run_tool({"xdotool", "key", "Return"}), 0);
    EXPECT_EQ(pending.wait_for(1000ms), std::future_status::timeout);
    EXPECT_EQ(run_tool({"xdotool", "key", "--clearmodifiers", "alt+r"}), 0);
    const DialogResult result = answer_of(pending);
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path, existing);
}

} // namespace
} // namespace velkor
