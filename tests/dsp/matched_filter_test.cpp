// The matched filter reads a carrier's amplitude and follows changes of its length.
#include "dsp/matched_filter.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Twice the magnitude of the mean of the last `length` samples, summed afresh.
float brute_force(const std::vector<ComplexSample>& samples, size_t length) {
    double in_phase = 0.0, quadrature = 0.0;
    for (size_t i = samples.size() - length; i < samples.size(); ++i) {
        in_phase += samples[i].in_phase;
        quadrature += samples[i].quadrature;
    }
    return static_cast<float>(2.0 * std::hypot(in_phase, quadrature) / static_cast<double>(length));
}

TEST(MatchedFilter, SteadyCarrierReadsItsAmplitude) {
    MatchedFilter filter;
    filter.set_length(500);
    float out = 0.0f;
    for (int i = 0; i < 600; ++i) out = filter.process({0.25f, 0.0f}); // a sine of amplitude 0.5
    EXPECT_NEAR(out, 0.5f, 1e-6f);
}

// Lengths change while samples flow, as the learned speed moves: the window must always be
// exactly the last `length` samples, including the longest one the ring allows.
TEST(MatchedFilter, WindowIsTheLastSamplesThroughLengthChanges) {
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    MatchedFilter filter;
    std::vector<ComplexSample> fed;
    for (const size_t length : {size_t{1}, size_t{37}, size_t{661}, MatchedFilter::kMaxLength,
                                size_t{200}, size_t{5000}}) {
        filter.set_length(length);
        const size_t expected_length = std::min(length, MatchedFilter::kMaxLength);
        ASSERT_EQ(filter.length(), expected_length);
        for (int i = 0; i < 5000; ++i) {
            const ComplexSample sample{noise(random), noise(random)};
            fed.push_back(sample);
            const float out = filter.process(sample);
            if (i % 997 == 0 && fed.size() >= expected_length) {
                EXPECT_NEAR(out, brute_force(fed, expected_length), 1e-4f)
                    << "length " << length << " sample " << i;
            }
        }
    }
}

} // namespace
} // namespace velkor
