// The oscillogram's ring keeps one decision every 111 samples and drops the oldest when full.
#include "app/scope_trace.h"

#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(ScopeTrace, OnePointEvery111SamplesAtMost1200) {
    KeyingDetector detector;
    detector.set_key_limit(200);
    DecoderParams params;
    params.auto_threshold = false;
    params.manual_threshold = 0.05f;
    ScopeTrace trace;
    int sample = 0;
    // Decisions arrive in blocks of any size; the spacing runs on across them.
    auto run = [&](int count) {
        std::vector<KeyingDecision> block;
        for (int i = 0; i < count; ++i, ++sample)
            block.push_back(detector.process(0, 0, static_cast<float>(sample) * 1e-6f, params));
        trace.record(block);
    };
    run(110);
    EXPECT_TRUE(trace.empty());
    run(1);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_FLOAT_EQ(trace.back().level, 110e-6f);
    EXPECT_FLOAT_EQ(trace.back().threshold, 0.05f);
    EXPECT_FALSE(trace.back().key);

    for (int block = 0; block < 111 * 1199 / 2048; ++block) run(2048);
    run(111 * 1199 % 2048);
    ASSERT_EQ(trace.size(), 1200u);
    EXPECT_FLOAT_EQ(trace.front().level, 110e-6f);
    run(111);
    ASSERT_EQ(trace.size(), 1200u);
    EXPECT_FLOAT_EQ(trace.front().level, 221e-6f); // the oldest point is gone
    EXPECT_FLOAT_EQ(trace.back().level, static_cast<float>(111 * 1201 - 1) * 1e-6f);
    EXPECT_TRUE(trace.back().key);
    // The oscillogram reads them all at once, oldest first, across the ring's wrap.
    const std::span<const ScopePoint> points = trace.points();
    ASSERT_EQ(points.size(), 1200u);
    EXPECT_FLOAT_EQ(points.front().level, 221e-6f);
    EXPECT_FLOAT_EQ(points[600].level, trace[600].level);
    EXPECT_FLOAT_EQ(points.back().level, trace.back().level);
}

} // namespace
} // namespace velkor
