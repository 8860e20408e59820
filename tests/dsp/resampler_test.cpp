// The resampler: output counts, settling, the CW band passed and aliases rejected, block sizes.
#include "base/sample_rate.h"
#include "dsp/resampler.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

std::vector<float> run(float input_rate, const std::vector<float>& input) {
    Resampler resampler(input_rate, kSampleRate);
    std::vector<float> output;
    resampler.process(input, output);
    return output;
}

std::vector<float> tone(float frequency, float rate, size_t count) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return samples;
}

// Leaves out the first `from` samples so that the filter's settling does not count. `from` must be
// below the sample count, because the difference is the divisor.
float rms(const std::vector<float>& samples, size_t from) {
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i) sum += samples[i] * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size() - from)));
}

TEST(Resampler, SameRateDelaysByOneLeadingZero) {
    const std::vector<float> input = {0.5f, -0.25f, 0.75f, 1.0f, -1.0f, 0.125f};
    const std::vector<float> output = run(kSampleRate, input);
    ASSERT_EQ(output.size(), input.size() + 1);
    EXPECT_EQ(output[0], 0.0f);
    for (size_t i = 0; i < input.size(); ++i) EXPECT_FLOAT_EQ(output[i + 1], input[i]) << i;
}

// Without the filter a ramp comes out as a ramp sampled every `ratio` inputs; any
// filtering would delay and bend it. The input ramp starts at 1 so that the implicit
// previous sample 0 lies on it too.
TEST(Resampler, UnfilteredRatesInterpolateLinearly) {
    for (const float rate : {8000.0f, kSampleRate, 11100.0f}) {
        SCOPED_TRACE(rate);
        std::vector<float> ramp(2000);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1);
        const std::vector<float> output = run(rate, ramp);
        const double ratio = rate / kSampleRateHz;
        EXPECT_EQ(output.size(), static_cast<size_t>(ramp.size() / ratio) + 1);
        for (size_t k = 0; k < output.size(); ++k) ASSERT_NEAR(output[k], k * ratio, 1e-3) << k;
    }
}

TEST(Resampler, DownsamplingGivesInputCountOverRatio) {
    const std::vector<float> output = run(48000.0f, std::vector<float>(480000, 0.0f));
    EXPECT_NEAR(static_cast<double>(output.size()), 480000 / (48000.0 / kSampleRateHz), 1.0);
}

TEST(Resampler, ConstantInputRisesFromZeroAndSettlesAtUnity) {
    const std::vector<float> output = run(48000.0f, std::vector<float>(48000, 1.0f));
    EXPECT_EQ(output[0], 0.0f);
    // Output 1 lies about 4.35 inputs in, where plain interpolation would already read 1, so a
    // value below 0.5 shows the filter at work.
    EXPECT_LT(output[1], 0.5f);
    for (size_t k = output.size() - 100; k < output.size(); ++k) ASSERT_NEAR(output[k], 1.0f, 1e-4);
}

// 10 kHz at 48 kHz would fold back to 1025 Hz without the anti-alias filter.
TEST(Resampler, PassesTheCwBandAndRejectsWhatWouldAlias) {
    struct Case {
        float frequency;
        float min_rms, max_rms;
    };
    // A unit sine has an rms of 0.707, so the 0.001 limit at 10 kHz asks for about 57 dB of
    // rejection.
    for (const Case c : {Case{1000.0f, 0.69f, 0.72f}, Case{10000.0f, 0.0f, 0.001f}}) {
        SCOPED_TRACE(c.frequency);
        const float level = rms(run(48000.0f, tone(c.frequency, 48000.0f, 48000)), 1000);
        EXPECT_GE(level, c.min_rms);
        EXPECT_LE(level, c.max_rms);
    }
}

TEST(Resampler, BlockSizesDoNotChangeTheOutput) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> input(30000);
    for (float& x : input) x = value(random);
    for (const float rate : {8000.0f, 44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        Resampler blockwise(rate, kSampleRate);
        std::vector<float> pieces;
        std::uniform_int_distribution<size_t> block_size(0, 700);
        for (size_t start = 0; start < input.size();) {
            const size_t count = std::min(block_size(random), input.size() - start);
            blockwise.process(std::span(input).subspan(start, count), pieces);
            start += count;
        }
        EXPECT_EQ(pieces, run(rate, input));
    }
}

// After a reset, the same input gives what a new resampler gives: nothing of the filter's
// state or the phase carries over.
TEST(Resampler, ResetStartsAsNew) {
    const std::vector<float> first = tone(1000.0f, 48000.0f, 4801);
    const std::vector<float> second = tone(700.0f, 48000.0f, 9600);
    Resampler reused(48000.0f, kSampleRate);
    std::vector<float> discarded;
    reused.process(first, discarded);
    reused.reset();
    std::vector<float> after_reset;
    reused.process(second, after_reset);
    EXPECT_EQ(after_reset, run(48000.0f, second));
}

} // namespace
} // namespace velkor
