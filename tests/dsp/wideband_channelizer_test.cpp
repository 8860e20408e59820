// The wideband channelizer: a tone through its channel, rejection of neighbours, channels
// changing mid-stream, no allocation once settled.
#include "base/sample_rate.h"
#include "dsp/wideband_channelizer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"

namespace velkor {
namespace {

using Sample = WidebandChannelizer::Sample;

// A sum of complex tones, generated a block at a time so that long runs need little memory.
struct Band {
    float rate_hz;
    std::vector<std::pair<float, float>> tones; // frequency (Hz from the centre), amplitude
    uint64_t next = 0;

    void fill(std::vector<Sample>& block) {
        for (Sample& sample : block) {
            sample = {};
            const double t = static_cast<double>(next++) / rate_hz;
            for (const auto& [hz, amplitude] : tones) {
                const double phase =
                    std::fmod(2.0 * std::numbers::pi * hz * t, 2.0 * std::numbers::pi);
                sample += std::polar(amplitude, static_cast<float>(phase));
            }
        }
    }
};

// Runs `seconds` of the band through the channelizer and collects one channel's output.
std::vector<Sample> run(WidebandChannelizer& channelizer, Band& band,
                        WidebandChannelizer::ChannelId id, float seconds) {
    std::vector<Sample> block(4096), out;
    const auto blocks = static_cast<size_t>(seconds * band.rate_hz / block.size());
    for (size_t i = 0; i < blocks; ++i) {
        band.fill(block);
        channelizer.process(block);
        const std::span<const Sample> produced = channelizer.output(id);
        out.insert(out.end(), produced.begin(), produced.end());
    }
    return out;
}

double rms(std::span<const Sample> samples) {
    double sum = 0.0;
    for (const Sample& s : samples) sum += std::norm(s);
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Outputs before the filter has seen a whole length of input.
size_t settled_outputs(const WidebandChannelizer& channelizer) {
    return static_cast<size_t>(static_cast<float>(channelizer.filter_taps()) *
                               channelizer.output_rate_hz() / channelizer.input_rate_hz());
}

struct ToneCase {
    float rate_hz;
    float channel_hz;
    float tone_from_channel_hz; // inside the pass band
};

class ChannelizerTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ChannelizerTone, BringsATonePastTheChannelDownWithItsAmplitudeAndFrequency) {
    const ToneCase& c = GetParam();
    WidebandChannelizer channelizer(c.rate_hz);
    EXPECT_EQ(channelizer.output_rate_hz(), std::min(c.rate_hz, kSampleRate));
    const auto id = channelizer.add_channel(c.channel_hz);
    Band band{c.rate_hz, {{c.channel_hz + c.tone_from_channel_hz, 0.3f}}};
    const std::vector<Sample> out = run(channelizer, band, id, 3.0f);
    ASSERT_GT(out.size(), static_cast<size_t>(2.5f * channelizer.output_rate_hz()));

    // Past the filter's delay, every sample turns by the same step: no jump between blocks.
    const size_t settled = settled_outputs(channelizer);
    const double expected_step =
        2.0 * std::numbers::pi * c.tone_from_channel_hz / channelizer.output_rate_hz();
    double worst_step_error = 0.0, step_sum = 0.0;
    for (size_t n = settled + 1; n < out.size(); ++n) {
        const double step = std::arg(out[n] * std::conj(out[n - 1]));
        worst_step_error = std::max(worst_step_error, std::abs(step - expected_step));
        step_sum += step;
    }
    const double measured_hz = step_sum / static_cast<double>(out.size() - settled - 1) *
                               channelizer.output_rate_hz() / (2.0 * std::numbers::pi);
    EXPECT_NEAR(measured_hz, c.tone_from_channel_hz, 0.01);
    EXPECT_LT(worst_step_error, 1e-3);
    const std::span<const Sample> tail = std::span(out).subspan(settled);
    EXPECT_NEAR(20.0 * std::log10(rms(tail) / 0.3), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndOffsets, ChannelizerTone,
    ::testing::Values(ToneCase{192000.0f, 14321.7f, 0.0f}, ToneCase{192000.0f, -71234.4f, 150.0f},
                      ToneCase{192000.0f, 90000.0f, -195.0f}, ToneCase{48000.0f, -2001.3f, 37.5f},
                      ToneCase{24000.0f, 10500.0f, -120.0f}, ToneCase{44100.0f, 700.0f, 0.0f},
                      ToneCase{250000.0f, 100000.0f, 80.0f}, ToneCase{8000.0f, 1000.0f, 50.0f}));

class ChannelizerNeighbour : public ::testing::TestWithParam<float> {};

// A station just past the pass band, or far off, leaves nothing a decoder would notice.
TEST_P(ChannelizerNeighbour, RejectsSignalsBeyondTheStopEdgeByTheStatedFigure) {
    const float rate_hz = GetParam();
    for (const float distance_hz : {250.0f, -250.0f, 300.0f, -300.0f, 2000.0f, 40000.0f}) {
        if (std::abs(distance_hz) > 0.4f * rate_hz) continue;
        WidebandChannelizer channelizer(rate_hz);
        const float channel_hz = 3007.0f;
        const auto id = channelizer.add_channel(channel_hz);
        Band band{rate_hz, {{channel_hz + distance_hz, 1.0f}}};
        const std::vector<Sample> out = run(channelizer, band, id, 2.0f);
        const size_t settled = settled_outputs(channelizer);
        const double level_db = 20.0 * std::log10(rms(std::span(out).subspan(settled)));
        EXPECT_LT(level_db, -kChannelRejectionDb) << distance_hz << " Hz away";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ChannelizerNeighbour, ::testing::Values(192000.0f, 48000.0f));

TEST(Channelizer, ChannelsComeAndGoMidStream) {
    const float rate_hz = 96000.0f;
    WidebandChannelizer channelizer(rate_hz);
    Band band{rate_hz, {{-5000.0f, 0.2f}, {12000.0f, 0.5f}}};
    const auto first = channelizer.add_channel(-5000.0f);
    const std::vector<Sample> before = run(channelizer, band, first, 1.0f);
    EXPECT_NEAR(rms(std::span(before).subspan(before.size() / 2)), 0.2, 0.002);

    // A channel added now starts settled: the input history is already there.
    const auto second = channelizer.add_channel(12000.0f);
    const std::vector<Sample> added = run(channelizer, band, second, 1.0f);
    ASSERT_FALSE(added.empty());
    EXPECT_NEAR(std::abs(added.front()), 0.5, 0.005);
    EXPECT_NEAR(rms(added), 0.5, 0.005);

    channelizer.remove_channel(first);
    EXPECT_FALSE(channelizer.has_channel(first));
    EXPECT_TRUE(run(channelizer, band, first, 0.5f).empty());
    EXPECT_NEAR(rms(run(channelizer, band, second, 0.5f)), 0.5, 0.005);

    // The freed id serves the next channel; retuning moves a channel between the tones.
    const auto third = channelizer.add_channel(12000.0f);
    EXPECT_EQ(third, first);
    channelizer.set_offset_hz(third, -5000.0f);
    const std::vector<Sample> retuned = run(channelizer, band, third, 1.0f);
    EXPECT_NEAR(rms(std::span(retuned).subspan(retuned.size() / 2)), 0.2, 0.002);
}

TEST(Channelizer, SettledProcessingAllocatesNothing) {
    const float rate_hz = 192000.0f;
    WidebandChannelizer channelizer(rate_hz);
    Band band{rate_hz, {}};
    for (int i = 0; i < 100; ++i) {
        const float hz = -90000.0f + 1800.0f * static_cast<float>(i);
        channelizer.add_channel(hz);
        if (i % 10 == 0) band.tones.emplace_back(hz, 0.01f);
    }
    std::vector<Sample> block(8192);
    for (int i = 0; i < 20; ++i) {
        band.fill(block);
        channelizer.process(block);
    }
    // A channel leaving and others arriving is routine while skimming; the second takes a
    // new place.
    channelizer.remove_channel(5);
    channelizer.add_channel(1234.0f);
    channelizer.add_channel(-4321.0f);
    const long before = test::allocations_so_far();
    double level = 0.0;
    for (int i = 0; i < 50; ++i) {
        band.fill(block);
        channelizer.process(block);
        if (!channelizer.output(0).empty()) level = rms(channelizer.output(0));
    }
    EXPECT_EQ(test::allocations_so_far() - before, 0);
    EXPECT_NEAR(level, 0.01, 0.001);
}

// A block at a time, with the band's FFT and the filters on a pool's threads, the channels
// and the band's spectrum come out exactly as from process() on the caller's thread alone;
// a channel the caller leaves out is filtered when the block ends.
TEST(Channelizer, BlockAtATimeOnThreadsGivesWhatProcessGives) {
    const float rate_hz = 192000.0f;
    WidebandChannelizer alone(rate_hz);
    WidebandChannelizer split(rate_hz);
    WorkerPool pool(3);
    Band band{rate_hz, {{-40000.0f, 0.2f}, {700.0f, 0.05f}, {61000.0f, 0.5f}}};
    std::vector<WidebandChannelizer::ChannelId> ids;
    for (const float hz : {-40000.0f, 700.0f, 61000.0f, 5000.0f}) {
        ids.push_back(alone.add_channel(hz));
        EXPECT_EQ(split.add_channel(hz), ids.back());
    }
    std::vector<Sample> block(alone.block_samples());
    for (int i = 0; i < 6; ++i) {
        band.fill(block);
        alone.process(block);
        split.begin_block(block, &pool);
        auto filter = [&](size_t k) { split.filter(ids[k]); };
        pool.run(ids.size() - 1, filter);
        split.end_block();
        const auto same = [](std::span<const Sample> a, std::span<const Sample> b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        };
        EXPECT_TRUE(same(alone.band_spectrum(), split.band_spectrum())) << "block " << i;
        for (const auto id : ids) {
            EXPECT_FALSE(split.output(id).empty());
            EXPECT_TRUE(same(alone.output(id), split.output(id))) << "block " << i << " id " << id;
        }
    }
}

} // namespace
} // namespace velkor
