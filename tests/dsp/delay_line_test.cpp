// The delay line hands each value back exactly its length later.
#include "dsp/delay_line.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(DelayLine, HandsEachValueBackExactlyItsLengthLater) {
    for (const size_t length : {size_t{1}, size_t{5}, size_t{8192}}) {
        SCOPED_TRACE(length);
        DelayLine delay(length);
        EXPECT_EQ(delay.length_samples(), length);
        for (size_t n = 0; n < 3 * length; ++n) {
            const float out = delay.process(static_cast<float>(n + 1));
            ASSERT_EQ(out, n < length ? 0.0f : static_cast<float>(n + 1 - length)) << n;
        }
        // After a reset the line is silent again for a whole length.
        delay.reset();
        for (size_t n = 0; n < length; ++n) ASSERT_EQ(delay.process(7.0f), 0.0f) << n;
        EXPECT_EQ(delay.process(0.0f), 7.0f);
    }
}

} // namespace
} // namespace velkor
