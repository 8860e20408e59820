// Sample counts from seconds and rates: truncated, saturated and never overflowing.
#include "base/sample_count.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(SampleCount, TruncatesAndSaturatesWithoutOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction is cut, not rounded, while negative values and NaN give 0.
    EXPECT_EQ(to_sample_count<uint64_t>(2.99), 2u);
    EXPECT_EQ(to_sample_count<uint64_t>(0.0), 0u);
    EXPECT_EQ(to_sample_count<uint64_t>(-5.0), 0u);
    EXPECT_EQ(to_sample_count<uint64_t>(nan), 0u);
    // This is 2^64, the first double too large for the type. UINT64_MAX itself has no exact double
    // and rounds up to this value, so equality with the limit must already saturate.
    EXPECT_EQ(to_sample_count<uint64_t>(18446744073709551616.0), UINT64_MAX);
    EXPECT_EQ(to_sample_count<uint64_t>(1e300), UINT64_MAX);
    // 2^53 is in range and must come through exactly.
    EXPECT_EQ(to_sample_count<uint64_t>(9007199254740992.0), 9007199254740992u);

    EXPECT_EQ(to_sample_count<uint32_t>(1322.7f), 1322u);
    EXPECT_EQ(to_sample_count<uint32_t>(-0.5f), 0u);
    EXPECT_EQ(to_sample_count<uint32_t>(std::nanf("")), 0u);
    // 2^32, the same edge for float input and a 32-bit count.
    EXPECT_EQ(to_sample_count<uint32_t>(4294967296.0f), UINT32_MAX);
    EXPECT_EQ(to_sample_count<uint32_t>(std::numeric_limits<float>::infinity()), UINT32_MAX);
    EXPECT_EQ(to_sample_count<uint32_t>(4294967040.0f), 4294967040u); // largest float below 2^32
}

} // namespace
} // namespace velkor
