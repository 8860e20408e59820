// Live reception: a keyed WAV file played into the test sink is captured from its monitor
// by device name and decoded through the resampler and the engine, as the frame cycle does.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "audio/generator.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "card_pump.h"
#include "devices/audio_devices.h"
#include "sound_server.h"

namespace velkor {
namespace {

using Clock = std::chrono::steady_clock;

TEST(LiveDecode, TextPlayedIntoTheTestSinkIsDecodedFromItsMonitor) {
    // A few letters first, so that the speed estimate has settled when the text starts.
    const std::string text = "CQ DE IZ0XYZ K";
    std::vector<float> audio(5512, 0.0f); // half a second of silence first
    const std::vector<float> keyed = test::keyed_text("VVV " + text, 22.0f, 700.0f);
    audio.insert(audio.end(), keyed.begin(), keyed.end());
    size_t last_tone = audio.size();
    while (last_tone > 0 && std::fabs(audio[last_tone - 1]) < 0.01f) --last_tone;
    audio.resize(audio.size() + kSampleRateHz,
                 0.0f); // the decoder needs the gap after the last letter
    const auto wav = test::server_folder() / "keyed.wav";
    ASSERT_FALSE(write_wav_file(wav, audio));

    Result<CardInput> input = open_input(test::kTestSinkMonitorName, InputChannel::Mono);
    ASSERT_TRUE(input.ok()) << input.error;
    EXPECT_EQ(input.value->name, test::kTestSinkMonitorName);
    EXPECT_EQ(input.value->rate, 48000.0f);

    Engine engine(DecoderParams{}, 700.0f);
    CardSource card(std::move(*input.value));
    const Clock::time_point played = Clock::now();
    test::Child player(test::play_command(test::kTestSink, wav));

    // Frames every 30 ms until the text is there, or the file has long ended.
    const double file_seconds = static_cast<double>(audio.size()) / kSampleRateHz;
    Clock::time_point decoded{};
    while (Clock::now() - played < std::chrono::duration<double>(file_seconds + 20.0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        test::pump_card(card, engine);
        if (engine.text().find(text) != std::string::npos) {
            decoded = Clock::now();
            break;
        }
    }
    EXPECT_EQ(player.wait_exit(), 0);
    ASSERT_NE(engine.text().find(text), std::string::npos) << engine.text();
    EXPECT_EQ(card.card().blocks().dropped_samples(), 0u);

    // From the end of the last tone in the file to the last letter on the screen: the
    // sound server's buffering, the capture buffer, the frame and the decoder's letter gap.
    const double tone_end = static_cast<double>(last_tone) / kSampleRateHz;
    const double latency = std::chrono::duration<double>(decoded - played).count() - tone_end;
    std::printf("[ latency  ] end of the last tone to its letter: %.0f ms\n", latency * 1000.0);
}

} // namespace
} // namespace velkor
