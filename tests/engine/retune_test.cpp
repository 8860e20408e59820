// Tuning away to another station and the end of a recording: what the decoders still hold
// comes out, and only the decoders hear the silence that brings it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/offline_decode.h"
#include "engine_access.h"
#include "test_support.h"

namespace velkor {
namespace {

using test::feed;
using test::keyed_text;

// Two stations keying at once; `b` repeats until `a` has ended.
std::vector<float> two_stations(const std::vector<float>& a, std::vector<float> b) {
    std::vector<float> mixed = a;
    const std::vector<float> one_b = b;
    while (b.size() < a.size()) b.insert(b.end(), one_b.begin(), one_b.end());
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] += b[i];
    return mixed;
}

std::span<const float> part(const std::vector<float>& samples, size_t from, size_t to) {
    return std::span<const float>(samples).subspan(from, std::min(to, samples.size()) - from);
}

void feed_span(Engine& engine, std::span<const float> samples) {
    feed_in_slices(engine, samples);
}

struct RetuneTest : ::testing::TestWithParam<DecoderKind> {
    Engine engine{DecoderParams{}, 700.0f};

    void SetUp() override {
        EngineSettings settings = engine.settings();
        settings.params.decoder = GetParam();
        settings.skimmer = false;
        engine.apply_settings(settings);
    }
};

// A 40 WPM station at 700 Hz, a 28 WPM one at 1100 Hz; the click comes in the middle of a
// word of the first.
TEST_P(RetuneTest, AJumpToAnotherStationEndsTheWordAndLearnsItsSpeedAfresh) {
    const std::vector<float> band = two_stations(
        keyed_text("VVV CQ CQ DE IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ "
                   "IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ IZ0XYZ",
                   40.0f),
        keyed_text("TEST DE DL1ABC DL1ABC ", 28.0f, 1100.0f));
    size_t click = 0;
    for (; click < band.size(); click += 256) {
        feed_span(engine, part(band, click, click + 256));
        const size_t last_blank = engine.text().rfind(' ');
        // Three letters into a word of the call.
        if (last_blank != std::string::npos && engine.text().size() - last_blank == 4 &&
            engine.text().find("IZ0") != std::string::npos)
            break;
    }
    ASSERT_LT(click, band.size()) << engine.text();
    click += 256;
    engine.set_rx_freq(1100.0f, true);
    EXPECT_TRUE(engine.text().ends_with(' ')) << engine.text();
    EXPECT_EQ(engine.main_decoder().wpm(), 0.0f); // unknown until the new station has keyed
    const size_t jumped_at = engine.text().size();

    feed_span(engine, part(band, click, band.size()));
    const std::string after = engine.text().substr(jumped_at);
    EXPECT_NE(after.find("DL1ABC DL1ABC"), std::string::npos) << after;
    EXPECT_EQ(after.find("EEE"), std::string::npos) << after;
    EXPECT_EQ(after.find("IZ0"), std::string::npos) << after;
    EXPECT_NEAR(engine.main_decoder().wpm(), 28.0f, 1.5f) << after;
}

// AFC-sized steps and a drag within the pass band go on with the same word and speed: the
// text is the one decoded without them.
TEST_P(RetuneTest, StepsWithinThePassBandKeepTheWordAndTheTiming) {
    const std::vector<float> station = keyed_text("VVV CQ DE IZ0XYZ IZ0XYZ K", 30.0f);
    Engine steady{DecoderParams{}, 700.0f};
    steady.apply_settings(engine.settings());
    feed_span(steady, station);
    run_trailing_silence(steady);

    const size_t third = station.size() / 3;
    feed_span(engine, part(station, 0, third));
    engine.set_rx_freq(715.0f, true); // a drag of 15 Hz
    feed_span(engine, part(station, third, 2 * third));
    engine.set_rx_freq(704.0f, false); // an AFC step back
    feed_span(engine, part(station, 2 * third, station.size()));
    run_trailing_silence(engine);
    EXPECT_TRUE(engine.text().ends_with("IZ0XYZ IZ0XYZ K ")) << engine.text();
    EXPECT_EQ(engine.text(), steady.text());
}

INSTANTIATE_TEST_SUITE_P(BothDecoders, RetuneTest,
                         ::testing::Values(DecoderKind::Classic, DecoderKind::Adaptive),
                         [](const auto& param_info) {
                             return param_info.param == DecoderKind::Classic ? "Classic"
                                                                             : "Adaptive";
                         });

// The silence after a recording: the last word comes out, and neither the input history, the
// spectrum, the skimmer search, the recording nor the monitor sees it.
TEST(TrailingSilence, ReachesOnlyTheDecoders) {
    test::TempDir dir;
    Engine engine{DecoderParams{}, 700.0f};
    const std::vector<float> station = keyed_text("VVV TEST DE IZ0XYZ", 30.0f);
    std::vector<std::vector<float>> monitor;
    struct Sink : OutputSink {
        std::vector<std::vector<float>>* blocks;
        explicit Sink(std::vector<std::vector<float>>* b) : blocks(b) {}
        void push_monitor(std::span<const float> samples) override {
            blocks->emplace_back(samples.begin(), samples.end());
        }
    };
    engine.set_output_sink(std::make_unique<Sink>(&monitor));
    EngineSettings settings = engine.settings();
    settings.sound = SoundMode::Raw;
    engine.apply_settings(settings);
    ASSERT_FALSE(engine.start_recording(dir / "r.wav"));
    feed(engine, station);
    const size_t history = EngineTestAccess::history_count(engine);
    const uint64_t rows = engine.spectrum().rows_made();
    const uint64_t steps = engine.analysis_steps();
    const size_t monitor_blocks = monitor.size();
    const std::vector<uint64_t> channels = [&] {
        std::vector<uint64_t> ids;
        for (const SkimmerChannel& channel : engine.skimmer_channels()) ids.push_back(channel.id);
        return ids;
    }();
    ASSERT_FALSE(channels.empty());

    run_trailing_silence(engine);
    EXPECT_EQ(engine.text(), "VVV TEST DE IZ0XYZ ");
    EXPECT_TRUE(engine.heard().contains("IZ0XYZ"));
    EXPECT_EQ(engine.samples_written(), station.size());
    EXPECT_EQ(EngineTestAccess::history_count(engine), history);
    EXPECT_EQ(engine.spectrum().rows_made(), rows);
    EXPECT_EQ(engine.analysis_steps(), steps);
    EXPECT_EQ(monitor.size(), monitor_blocks);
    ASSERT_EQ(engine.skimmer_channels().size(), channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const SkimmerChannel& channel = engine.skimmer_channels()[i];
        EXPECT_EQ(channel.id, channels[i]);
        if (std::fabs(channel.decoder.frequency_hz() - 700.0f) < 10.0f) {
            EXPECT_TRUE(channel.text.ends_with("IZ0XYZ ")) << channel.text;
        }
    }
}

} // namespace
} // namespace velkor
