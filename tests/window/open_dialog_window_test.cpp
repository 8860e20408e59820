// The real program in a real window while a file dialog stays open: a stand-in dialog first on
// the PATH waits until the test lets it answer. Frames must keep coming and a recording that
// runs meanwhile must hold every second of it, with no gap where the dialog was open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/sample_rate.h"
#include "program_window.h"
#include "test_support.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

// A dialog that appears when started (it leaves "shown") and answers only once the file
// "release" exists: it prints the path written in "answer" and removes "release".
void install_waiting_dialog(const fs::path& bin, const fs::path& folder) {
    fs::create_directories(bin);
    fs::create_directories(folder);
    const fs::path script = bin / "zenity";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "cd '" << folder.string() << "'\n"
                          << ": > shown\n"
                          // Gives up after a minute, so a failed test leaves nothing behind.
                          << "waited=0\n"
                          << "while [ ! -e release ] && [ $waited -lt 1200 ]; do\n"
                          << "  sleep 0.05; waited=$((waited + 1))\n"
                          << "done\n"
                          << "rm -f release shown\n"
                          << "cat answer\n";
    chmod(script.c_str(), 0755);
}

// The environment with `bin` first on the PATH.
std::vector<std::string> with_path_first(std::vector<std::string> env, const fs::path& bin) {
    for (std::string& entry : env)
        if (entry.starts_with("PATH=")) entry = "PATH=" + bin.string() + ":" + entry.substr(5);
    return env;
}

void answer_next_dialog(const fs::path& folder, const fs::path& path) {
    std::ofstream(folder / "answer") << path.string() << "\n";
    std::ofstream(folder / "release") << "";
}

TEST(OpenDialogWindow, FramesAndTheRecordingGoOnWhileADialogIsOpen) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    write_demo_start_settings(run.session);
    const fs::path dialog = run.session.root() / "dialog";
    install_waiting_dialog(run.session.root() / "bin", dialog);

    ASSERT_TRUE(run.start({}, with_path_first(run.frames.environment(run.session.env()),
                                              run.session.root() / "bin")));
    ASSERT_TRUE(run.draws(10));
    const auto press = [&](const std::string& keys) {
        ASSERT_EQ(run.session.run({"xdotool", "windowactivate", "--sync", run.window}).status, 0);
        ASSERT_EQ(run.session.run({"xdotool", "key", "--clearmodifiers", keys}).status, 0);
    };

    // The recording's dialog answers at once.
    const fs::path wav = run.session.root() / "take.wav";
    answer_next_dialog(dialog, wav);
    press("alt+v");
    ASSERT_TRUE(poll_until([&] { return fs::exists(wav); }, 60s)) << run.log();
    const Clock::time_point recording_started = Clock::now();

    // The text's dialog stays open for eight seconds.
    press("ctrl+s");
    ASSERT_TRUE(poll_until([&] { return fs::exists(dialog / "shown"); }, 30s)) << run.log();
    const size_t periods_before = run.frames.periods();
    std::this_thread::sleep_for(8s);
    // Frames are counted per tenth of a second: most of the eighty tenths drew some.
    EXPECT_GE(run.frames.periods() - periods_before, 40u) << "the frames stopped behind the dialog";
    const fs::path text = run.session.root() / "text.txt";
    answer_next_dialog(dialog, text);
    ASSERT_TRUE(poll_until([&] { return fs::exists(text); }, 30s)) << run.log();

    const double recorded_for =
        std::chrono::duration<double>(Clock::now() - recording_started).count();
    press("alt+v");
    // Finished: the header's data size matches the length.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(poll_until(
        [&] {
            bytes = read_bytes(wav);
            return bytes.size() > 44 && u32_at(bytes, 40) == bytes.size() - 44;
        },
        30s))
        << run.log();
    const double seconds = static_cast<double>((bytes.size() - 44) / 2) / kSampleRateHz;
    // A frame that waited for the dialog would have dropped all but a quarter second of it.
    EXPECT_GE(seconds, recorded_for - 1.0) << "recorded " << seconds << " s of " << recorded_for;
    ASSERT_TRUE(run.program->running()) << run.log();
}

} // namespace
} // namespace velkor
