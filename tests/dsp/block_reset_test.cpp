// The blocks' reset: after it, the same input gives what a new block gives.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/sample_rate.h"
#include "dsp/adaptive_slicer.h"
#include "dsp/hum_notch.h"
#include "dsp/keying_detector.h"
#include "dsp/level_tracker.h"

namespace velkor {
namespace {

// A keyed envelope over noise: marks of 400 samples, gaps of 400, from `seed`.
std::vector<float> keyed_envelope(uint32_t seed, size_t count) {
    // The seed alone fixes the noise, so calls with one seed and count give the same envelope.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> envelope(count);
    // Sample 0 starts a mark, 400 the first gap, 800 the next mark. The absolute value keeps gap
    // noise from going negative, as an envelope cannot.
    for (size_t i = 0; i < count; ++i)
        envelope[i] = std::fabs((i / 400) % 2 == 0 ? 0.5f + noise(random) : noise(random));
    return envelope;
}

// The reused slicer hears another envelope first, so state surviving the reset would show as a
// differing key or threshold. The comparison is exact because equal state and input must give
// equal floats. The element length is not set again after the reset, which has to keep it.
TEST(BlockReset, AdaptiveSlicerStartsAsNew) {
    const std::vector<float> before = keyed_envelope(1, 30000);
    const std::vector<float> after = keyed_envelope(2, 30000);
    AdaptiveSlicer reused;
    AdaptiveSlicer fresh;
    reused.set_element_samples(300);
    fresh.set_element_samples(300);
    for (const float x : before) reused.process(x, DecoderParams{}, true);
    reused.reset();
    for (size_t i = 0; i < after.size(); ++i) {
        const KeyingDecision a = reused.process(after[i], DecoderParams{}, true);
        const KeyingDecision b = fresh.process(after[i], DecoderParams{}, true);
        ASSERT_EQ(a.key, b.key) << i;
        ASSERT_EQ(a.threshold, b.threshold) << i;
    }
}

TEST(BlockReset, LevelTrackerStartsAsNew) {
    const std::vector<float> before = keyed_envelope(3, 20000);
    LevelTracker reused;
    // The key flips at 0.25, midway between gap and mark and 12.5 noise deviations from either, so
    // noise does not flip it.
    for (const float x : before) reused.process(x, x > 0.25f, 0.0f);
    // The fresh tracker is never handed a mark this way, so `before_first_mark` agrees at the end
    // only if the reset undoes this call too.
    reused.add_mark(0.5f);
    reused.reset();
    LevelTracker fresh;
    for (const float x : keyed_envelope(4, 20000)) {
        reused.process(x, x > 0.25f, 0.0f);
        fresh.process(x, x > 0.25f, 0.0f);
    }
    EXPECT_EQ(reused.noise_level(), fresh.noise_level());
    EXPECT_EQ(reused.signal_level(), fresh.signal_level());
    EXPECT_EQ(reused.before_first_mark(), fresh.before_first_mark());
}

TEST(BlockReset, KeyingDetectorKeepsItsKeyLimitAndSquelch) {
    KeyingDetector detector;
    detector.set_key_limit(400);
    detector.set_squelch_open(false);
    // 10000 samples pass one statistics block of 8193 and leave the counter at 1807, so noise
    // level, peak and counter are all nonzero before the reset.
    for (int i = 0; i < 10000; ++i) detector.process(0.3f, 0.3f, 0.3f, DecoderParams{});
    detector.reset();
    EXPECT_EQ(detector.noise_level(), 0.0f);
    EXPECT_EQ(detector.peak_level(), 0.0f);
    EXPECT_EQ(detector.statistics_counter(), 0u);
    // 88 samples is the limit for speed 400. It and the closed squelch are settings, not signal
    // history, so they outlive the reset.
    EXPECT_EQ(detector.key_limit(), 88);
    EXPECT_FALSE(detector.squelch_open());
}

TEST(BlockReset, HumNotchForgetsItsLines) {
    // Two hum lines (400 and 450 Hz) in the baseband of a channel at 424 Hz, over noise.
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    // Each call draws fresh noise from the shared generator, so two calls with the same `i` give
    // different samples.
    const auto hum = [&](size_t i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The baseband is relative to 424 Hz: the 400 Hz line turns backwards at 24 Hz, the 450 Hz
        // line forwards at 26 Hz.
        const double below = -2.0 * M_PI * 24.0 * t;
        const double above = 2.0 * M_PI * 26.0 * t;
        return ComplexSample{
            static_cast<float>(0.2 * std::cos(below) + 0.1 * std::cos(above)) + noise(random),
            static_cast<float>(0.2 * std::sin(below) + 0.1 * std::sin(above)) + noise(random)};
    };
    HumNotch reused;
    reused.set_channel_frequency_hz(424.0f);
    for (size_t i = 0; i < 8 * kSampleRateHz; ++i) reused.process(hum(i));
    // Without both notches in place the reset would have nothing to forget.
    ASSERT_EQ(reused.notched_count(), 2u);
    reused.reset();
    EXPECT_EQ(reused.notched_count(), 0u);
    HumNotch fresh;
    fresh.set_channel_frequency_hz(424.0f);
    for (size_t i = 0; i < 8 * kSampleRateHz; ++i) {
        // Drawn once and given to both notches; a second call would feed them different noise.
        const ComplexSample x = hum(i);
        const ComplexSample a = reused.process(x);
        const ComplexSample b = fresh.process(x);
        ASSERT_EQ(a.in_phase, b.in_phase) << i;
        ASSERT_EQ(a.quadrature, b.quadrature) << i;
    }
    // Equal outputs alone would also hold if neither notch found anything; this shows that the
    // lines are found anew.
    EXPECT_EQ(reused.notched_count(), 2u);
}

} // namespace
} // namespace velkor
