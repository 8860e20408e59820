// Monitor output on a real playback device chosen by name (the default sink is the other
// one): what the engine plays is recorded from the device's monitor and analysed. Levels are
// read over quarter-second windows, so one dropout of a busy machine's real-time feed does
// not read as a wrong level.
#include <gtest/gtest.h>

#include "base/sample_rate.h"
#include "card_pump.h"
#include "devices/audio_devices.h"
#include "sound_server.h"

namespace velkor {
namespace {

constexpr float kDeviceRate = 48000.0f;

struct MonitorOutput : ::testing::Test {
    Engine engine{DecoderParams{}, 700.0f};

    void SetUp() override {
        Result<std::unique_ptr<OutputSink>> sink = open_output(test::kMonitorSinkName);
        ASSERT_TRUE(sink.ok()) << sink.error;
        engine.set_output_sink(std::move(*sink.value));
    }

    void set_sound(SoundMode mode) {
        EngineSettings settings = engine.settings();
        settings.sound = mode;
        engine.apply_settings(settings);
    }

    // Plays `input` through the engine in real time and returns what the device played.
    std::vector<float> play_and_record(const std::vector<float>& input) {
        test::Recorder recorder(test::kMonitorSink, test::server_folder() / "monitor.raw");
        test::feed_in_real_time(engine, input);
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the device's buffers
        return recorder.finish();
    }
};

std::vector<float> two_tones(float seconds) {
    const size_t count = static_cast<size_t>(seconds * kSampleRate);
    std::vector<float> audio = test::tone(700.0f, 0.3f, count);
    const std::vector<float> far = test::tone(1500.0f, 0.3f, count);
    for (size_t i = 0; i < count; ++i) audio[i] += far[i];
    return audio;
}

TEST_F(MonitorOutput, RawPlaysTheInputAsItIs) {
    set_sound(SoundMode::Raw);
    const std::vector<float> recorded = play_and_record(two_tones(3.0f));
    EXPECT_NEAR(test::loudest_tone(recorded, 700.0f, kDeviceRate), 0.3f, 0.05f);
    EXPECT_NEAR(test::loudest_tone(recorded, 1500.0f, kDeviceRate), 0.3f, 0.05f);
}

TEST_F(MonitorOutput, FilteredKeepsTheReceiveFrequencyAndDropsASignalOutsideTheBand) {
    set_sound(SoundMode::Filtered);
    const std::vector<float> recorded = play_and_record(two_tones(3.0f));
    const float kept = test::loudest_tone(recorded, 700.0f, kDeviceRate);
    const float gone = test::loudest_tone(recorded, 1500.0f, kDeviceRate);
    EXPECT_GT(kept, 0.05f);
    EXPECT_LT(gone, kept * 0.01f) << "kept " << kept; // at least 40 dB down
}

TEST_F(MonitorOutput, ReplayInModeOffPlaysTheLastSecondsThenFallsSilent) {
    // Three seconds of tone reach the engine while the monitor is off: nothing plays.
    set_sound(SoundMode::Off);
    test::feed(engine, test::tone(700.0f, 0.3f, 3 * kSampleRateHz));
    engine.replay_last(10.0f);
    ASSERT_EQ(engine.replay_queue().size(), 3u * kSampleRateHz);

    // Then silence arrives in real time; the replay plays over it and ends.
    const std::vector<float> recorded =
        play_and_record(std::vector<float>(6 * kSampleRateHz, 0.0f));
    const size_t window = static_cast<size_t>(kDeviceRate / 10);
    size_t loud_windows = 0;
    size_t last_loud = 0;
    for (size_t start = 0; start + window <= recorded.size(); start += window) {
        if (test::rms(std::span(recorded).subspan(start, window)) > 0.1f) {
            ++loud_windows;
            last_loud = start + window;
        }
    }
    // About 30 windows of tone (the first and last may be cut), then silence to the end.
    EXPECT_GE(loud_windows, 25u);
    EXPECT_LE(loud_windows, 31u);
    ASSERT_GT(recorded.size(), last_loud + static_cast<size_t>(kDeviceRate));
    EXPECT_LT(test::rms(std::span(recorded).subspan(last_loud + window)), 0.001f);
    EXPECT_NEAR(test::loudest_tone(recorded, 700.0f, kDeviceRate), 0.3f, 0.05f);
}

} // namespace
} // namespace velkor
