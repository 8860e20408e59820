// The real program in a real window, recording the received audio: Alt+V opens the real save
// dialog, a path is typed into it, and the window is closed while the recording runs. The
// file left on disk must be a complete WAV file, and the settings must have been saved.
#include <gtest/gtest.h>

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
#include <vector>

#include "base/sample_rate.h"
#include "program_window.h"
#include "store/settings.h"
#include "store/settings_json.h"
#include "test_support.h"
#include "x_session.h"

extern char** environ;

namespace velkor {
namespace {

using namespace test;

// ---------------------------------------------------------------------------------------
// WAV header fields

uint16_t u16_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::string tag_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

// ---------------------------------------------------------------------------------------

constexpr char kDialogTitle[] = "Registra l'audio ricevuto";

TEST(RecordingWindow, ClosingTheWindowWhileRecordingLeavesACompleteWavAndSavesSettings) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());

    // Start on the demonstration generator whatever sound hardware the machine has. The file
    // holds only this key, so a save shows as a file with every key.
    const fs::path settings_file = write_demo_start_settings(run.session);

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.draws(10));

    // Alt+V in the focused main window opens the save dialog.
    const fs::path wav = run.session.root() / "recordings" / "take.wav";
    ASSERT_TRUE(
        save_through_dialog(run.session, run.frames, run.window, "alt+v", kDialogTitle, wav))
        << run.log();
    ASSERT_TRUE(poll_until([&] { return fs::exists(wav); }, 60s)) << "the recording did not start\n"
                                                                  << run.log();

    // Let the demonstration band play into the file for several seconds of drawn frames.
    ASSERT_TRUE(run.draws(40, 120s));
    ASSERT_TRUE(run.program->running()) << run.log();

    // Closing through the window manager sends WM_DELETE_WINDOW, as the close button does.
    const auto settings_before_close = fs::last_write_time(settings_file);
    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    ASSERT_EQ(run.program->wait_for_exit(60s), 0) << run.log();

    const std::vector<uint8_t> bytes = read_bytes(wav);
    ASSERT_GE(bytes.size(), 44u) << "no complete header in " << wav;
    EXPECT_EQ(tag_at(bytes, 0), "RIFF");
    EXPECT_EQ(tag_at(bytes, 8), "WAVE");
    EXPECT_EQ(tag_at(bytes, 12), "fmt ");
    EXPECT_EQ(u16_at(bytes, 20), 1) << "PCM";
    EXPECT_EQ(u16_at(bytes, 22), 1) << "channels";
    EXPECT_EQ(u32_at(bytes, 24), kSampleRateHz) << "sample rate";
    EXPECT_EQ(u16_at(bytes, 34), 16) << "bits per sample";
    EXPECT_EQ(tag_at(bytes, 36), "data");

    const size_t data_bytes = bytes.size() - 44;
    ASSERT_EQ(data_bytes % 2, 0u) << "a torn sample at the end: " << bytes.size() << " bytes";
    const size_t samples = data_bytes / 2;
    EXPECT_EQ(u32_at(bytes, 4), 36 + 2 * samples)
        << "RIFF size of a " << bytes.size() << "-byte file";
    EXPECT_EQ(u32_at(bytes, 40), 2 * samples) << "data size of a " << bytes.size() << "-byte file";
    EXPECT_GT(samples, kSampleRateHz) << "less than a second was recorded";
    bool any_sound = false;
    for (size_t i = 0; i < samples && !any_sound; ++i) any_sound = u16_at(bytes, 44 + 2 * i) != 0;
    EXPECT_TRUE(any_sound) << "the recording holds only silence";

    // The settings were saved on the way out, with every key and the stored choice kept.
    EXPECT_GT(fs::last_write_time(settings_file), settings_before_close)
        << "the settings file was not written at exit";
    const std::string json = test::read_text_file(settings_file);
    const std::optional<Settings> saved = parse_settings(json);
    ASSERT_TRUE(saved) << json;
    EXPECT_EQ(write_settings_json(*saved), json);
    EXPECT_EQ(saved->start_source, 1);
}

} // namespace
} // namespace velkor
