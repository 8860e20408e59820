// The fourth-order Butterworth low pass: its response, and a reset that keeps the design.
#include "base/sample_rate.h"
#include "dsp/low_pass.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace velkor {
namespace {

constexpr double kRate = kSampleRateHz;

// Steady-state gain in dB, measured by running a sine through the filter and reading the
// peak after it has settled.
double measured_gain_db(float cutoff_hz, double tone_hz) {
    LowPass filter(cutoff_hz);
    const uint32_t settle = kSampleRateHz;
    float peak = 0.0f;
    for (uint32_t n = 0; n < settle + kSampleRateHz; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const float x =
            tone_hz == 0.0 ? 1.0f : static_cast<float>(std::sin(2.0 * M_PI * tone_hz * t));
        const float y = filter.process(x);
        if (n >= settle) peak = std::max(peak, std::fabs(y));
    }
    return 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-12));
}

// A ramp comes out of the filter as the same ramp, late by the filter's delay at 0 Hz.
TEST(LowPass, DelayIsHowLateARampComesOut) {
    for (const float cutoff_hz : {35.0f, 70.0f, 250.0f}) {
        SCOPED_TRACE(cutoff_hz);
        LowPass filter(cutoff_hz);
        const int samples = 2 * static_cast<int>(kSampleRateHz);
        const double slope = 1e-4;
        float output = 0.0f;
        for (int n = 0; n < samples; ++n) output = filter.process(static_cast<float>(slope * n));
        const double lag = (samples - 1) - output / slope;
        EXPECT_NEAR(filter.delay_samples(), lag, 0.03 * lag); // the sections run in floats
        EXPECT_GT(filter.delay_samples(), 1.0f);
    }
}

TEST(LowPass, FourthOrderButterworthResponse) {
    struct Case {
        float cutoff_hz;
        double tone_hz;
        double min_db;
        double max_db;
    };
    const Case cases[] = {
        {70.0f, 0.0, -0.05, 0.05},    // DC passes unchanged
        {70.0f, 20.0, -0.1, 0.05},    // flat pass band
        {70.0f, 70.0, -3.3, -2.7},    // 3 dB down at the corner
        {70.0f, 140.0, -60.0, -22.0}, // an octave up: about 24 dB
        {70.0f, 300.0, -90.0, -48.0}, // 80 dB per decade
        {250.0f, 250.0, -3.3, -2.7},  {1000.0f, 500.0, -0.3, 0.05}, {1000.0f, 3000.0, -90.0, -40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoff_hz << " Hz filter, " << c.tone_hz << " Hz");
        const double gain = measured_gain_db(c.cutoff_hz, c.tone_hz);
        EXPECT_GE(gain, c.min_db);
        EXPECT_LE(gain, c.max_db);
    }
}

TEST(LowPass, ResetSilencesTheStatesAndKeepsTheDesign) {
    LowPass filter(70.0f);
    for (int n = 0; n < 500; ++n) filter.process(n % 50 < 25 ? 1.0f : -1.0f);
    ASSERT_NE(filter.process(0.0f), 0.0f); // still ringing
    filter.reset();
    EXPECT_EQ(filter.process(0.0f), 0.0f);
    EXPECT_EQ(filter.process(0.0f), 0.0f);
    EXPECT_EQ(filter.cutoff_hz(), 70.0f);

    // A new design starts from silence too.
    for (int n = 0; n < 500; ++n) filter.process(1.0f);
    filter.set_cutoff_hz(100.0f);
    EXPECT_EQ(filter.cutoff_hz(), 100.0f);
    EXPECT_EQ(filter.process(0.0f), 0.0f);
    EXPECT_EQ(filter.process(0.0f), 0.0f);
}

} // namespace
} // namespace velkor
