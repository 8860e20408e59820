// Which device opens: a name picks that device even when the default is another one, a
// name that no longer exists quietly gives the default, and without a sound server both
// streams fail with their texts and nothing on the terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "card_pump.h"
#include "devices/audio_devices.h"
#include "sound_server.h"

namespace velkor {
namespace {

// Everything the process writes to its standard error while it lives.
struct StderrCapture {
    std::filesystem::path path;
    int saved = -1;
    explicit StderrCapture(std::filesystem::path file) : path(std::move(file)) {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        dup2(fileno(out), STDERR_FILENO);
        std::fclose(out);
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        return test::read_text_file(path);
    }
};

// The level of a 1000 Hz tone in what a capture stream delivers while `play` plays.
float captured_tone(CardInput& input, const std::filesystem::path& wav, const std::string& sink) {
    test::Child player(test::play_command(sink, wav));
    std::vector<float> captured;
    while (player.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        input.blocks().drain([&](std::span<const float> block) {
            captured.insert(captured.end(), block.begin(), block.end());
        });
    }
    return test::loudest_tone(captured, 1000.0f, input.rate);
}

TEST(DeviceChoice, ANamedInputOpensThatDeviceAndNotTheDefault) {
    const auto wav = test::server_folder() / "tone.wav";
    ASSERT_FALSE(write_wav_file(wav, test::tone(1000.0f, 0.5f, 2 * kSampleRateHz)));

    Result<CardInput> named = open_input(test::kMonitorSinkMonitorName, InputChannel::Left);
    ASSERT_TRUE(named.ok()) << named.error;
    EXPECT_EQ(named.value->name, test::kMonitorSinkMonitorName);
    EXPECT_GT(captured_tone(*named.value, wav, test::kMonitorSink), 0.1f);

    // The same signal on the other sink does not reach it.
    EXPECT_LT(captured_tone(*named.value, wav, test::kTestSink), 0.001f);
}

TEST(DeviceChoice, ANameThatNoLongerExistsOpensTheDefaultsSilently) {
    StderrCapture terminal(test::server_folder() / "stderr.txt");
    Result<CardInput> input = open_input("USB Audio CODEC (unplugged)", InputChannel::Right);
    Result<std::unique_ptr<OutputSink>> output = open_output("HDMI Output (unplugged)");
    const std::string printed = terminal.finish();

    ASSERT_TRUE(input.ok()) << input.error;
    EXPECT_EQ(input.value->name, test::kTestSinkMonitorName);
    EXPECT_EQ(input.value->rate, 48000.0f);
    ASSERT_TRUE(output.ok()) << output.error;

    // The default output is the test sink: a tone pushed there comes back on its monitor.
    std::vector<float> captured;
    // Two seconds of tone pushed in frames of 30 ms, then one more second of listening.
    const std::vector<float> tone = test::tone(1000.0f, 0.5f, 2 * kSampleRateHz);
    for (size_t start = 0; start < tone.size() + kSampleRateHz; start += 331) {
        if (start < tone.size()) {
            const size_t count = std::min<size_t>(331, tone.size() - start);
            (*output.value)->push_monitor(std::span(tone).subspan(start, count));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        input.value->blocks().drain([&](std::span<const float> block) {
            captured.insert(captured.end(), block.begin(), block.end());
        });
    }
    EXPECT_GT(test::loudest_tone(captured, 1000.0f, input.value->rate), 0.1f);
    EXPECT_EQ(printed, "");
}

// The library remembers the devices it saw earlier in a process, so this check runs in a
// fresh process of its own, started without a server and with its standard error kept.
TEST(DeviceChoice, WithoutASoundServerBothStreamsFailQuietly) {
    if (test::running_without_server()) {
        const DeviceNames names = list_devices();
        EXPECT_TRUE(names.capture.empty());
        EXPECT_TRUE(names.playback.empty());
        EXPECT_EQ(open_input("", InputChannel::Mono).error, (Error{ErrorKind::NoInputDevice, {}}));
        EXPECT_EQ(open_input(test::kTestSinkMonitorName, InputChannel::Left).error,
                  (Error{ErrorKind::NoInputDevice, {}}));
        EXPECT_EQ(open_output("").error, (Error{ErrorKind::NoOutputDevice, {}}));
        EXPECT_EQ(open_output(test::kMonitorSinkName).error,
                  (Error{ErrorKind::NoOutputDevice, {}}));
        return;
    }
    const auto printed = test::server_folder() / "no-server-stderr.txt";
    const auto report = test::server_folder() / "no-server-stdout.txt";
    const std::string command =
        "env " + std::string(test::kNoServerVariable) + "=1 PULSE_SERVER=unix:'" +
        (test::server_folder() / "gone" / "native").string() + "' /proc/" +
        std::to_string(getpid()) + "/exe" +
        " --gtest_filter=DeviceChoice.WithoutASoundServerBothStreamsFailQuietly >'" +
        report.string() + "' 2>'" + printed.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << test::read_text_file(report);
    EXPECT_EQ(test::read_text_file(printed), "");
}

} // namespace
} // namespace velkor
