// The start-up the real-window tests share: a temporary folder, a private X session in it, and
// the program started there with its output in velkor.log and its main window found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "x_session.h"

namespace velkor::test {

class ProgramWindow {
public:
    // `screen` as XSession takes it: a window drawn at scale 2 needs a larger one.
    explicit ProgramWindow(const std::string& screen = "1600x1000x24")
        : session(dir.path, screen), frames(session.root() / "frames") {}

    // Starts the program with `arguments` and waits for its main window. It runs in the
    // session's environment with the frame counter, or in `env` when one is given.
    ::testing::AssertionResult start(const std::vector<std::string>& arguments = {},
                                     std::optional<std::vector<std::string>> env = std::nullopt) {
        std::vector<std::string> argv = {VELKOR_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        program = std::make_unique<ChildProcess>(
            argv, env ? std::move(*env) : frames.environment(session.env()), log_path());
        if (!program->started()) return ::testing::AssertionFailure() << "cannot start the program";
        ::testing::AssertionResult found = find_main_window(session, window);
        if (!found) found << "\n" << log();
        return found;
    }

    // Waits until `periods` more tenths of a second with frames drawn have been counted.
    ::testing::AssertionResult draws(size_t periods, Clock::duration timeout = 60s) const {
        if (frames.wait_for_more(frames.periods() + periods, timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "too few frames drawn\n" << log();
    }

    // What the program wrote to its standard output and error so far.
    std::string log() const { return read_text_file(log_path()); }

    // Declared in the order they are needed, so they end in the reverse order: the program
    // before its X server, the server before its folder.
    TempDir dir;
    XSession session;
    FrameLog frames;
    std::unique_ptr<ChildProcess> program;
    std::string window; // the main window's X id, once started

private:
    fs::path log_path() const { return session.root() / "velkor.log"; }
};

} // namespace velkor::test
