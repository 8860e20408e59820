// The program's own path on a real sound server: the settings choose the devices, the card
// becomes the source, every frame drains and decodes it, and the monitor plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "sound_server.h"
#include "ui/headless.h"
#include "window/device_services.h"

namespace velkor {
namespace {

TEST(AppLive, CardChosenInTheSettingsIsDecodedAndTheMonitorPlaysTheFilteredSignal) {
    test::TempDir data;
    ::unsetenv("APPDATA");
    ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
    test::HeadlessApp headless(StartupOptions{}, install_device_services);
    AppState& app = *headless.app;

    app.settings.input_device = test::kTestSinkMonitorName;
    app.settings.output_device = test::kMonitorSinkName;
    start_card(app);
    ASSERT_TRUE(std::holds_alternative<LiveSource>(app.source)) << app.status_message->text;
    EXPECT_EQ(app.source_label, std::string(test::kTestSinkMonitorName) + " (48000 Hz)");
    app.settings.sound = SoundMode::Filtered;
    sync_settings(app); // the mode changed: the monitor output opens on the chosen device
    ASSERT_TRUE(app.engine->has_output());

    const std::string text = "CQ DE QQ0QQQ K";
    std::vector<float> audio(5512, 0.0f);
    const std::vector<float> keyed = test::keyed_text("VVV " + text, 25.0f, 700.0f);
    const std::vector<float> other = test::tone(1500.0f, 0.3f, keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) audio.push_back(keyed[i] + other[i]);
    audio.resize(audio.size() + kSampleRateHz, 0.0f);
    const auto wav = test::server_folder() / "app-live.wav";
    ASSERT_FALSE(write_wav_file(wav, audio));

    test::Recorder monitor(test::kMonitorSink, test::server_folder() / "app-monitor.raw");
    test::Child player(test::play_command(test::kTestSink, wav));
    const auto start = std::chrono::steady_clock::now();
    const double seconds = static_cast<double>(audio.size()) / kSampleRateHz + 20.0;
    while (app.engine->text().find(text) == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        headless.frame();
    }
    EXPECT_EQ(player.wait_exit(), 0);
    EXPECT_NE(app.engine->text().find(text), std::string::npos) << app.engine->text();

    const std::vector<float> played = monitor.finish();
    ASSERT_GT(played.size(), 48000u);
    // The loudest second of the monitor: the keyed tone is there, the 1500 Hz one is not.
    float best = 0.0f, other_level = 0.0f;
    for (size_t start_sample = 0; start_sample + 48000 <= played.size(); start_sample += 24000) {
        const std::span<const float> second(played.data() + start_sample, 48000);
        const float level = test::amplitude_at(second, 700.0f, 48000.0f);
        if (level > best) {
            best = level;
            other_level = test::amplitude_at(second, 1500.0f, 48000.0f);
        }
    }
    EXPECT_GT(best, 0.05f);
    EXPECT_LT(other_level, best / 20.0f);
}

} // namespace
} // namespace velkor
