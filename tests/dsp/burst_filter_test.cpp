// The burst filter's window length by speed, its averages of a step, and emptying on a change.
#include "dsp/burst_filter.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Feeds a step of 1.0 from silence: the current average ramps up over one window, the
// previous one follows a window later.
void expect_step_response(BurstFilter& burst) {
    const uint32_t window = burst.window_samples();
    for (uint32_t n = 1; n <= 3 * window; ++n) {
        const BurstAverages averages = burst.process(1.0f);
        const auto ramp = [&](uint32_t filled) {
            return static_cast<float>(std::min(filled, window) / static_cast<double>(window));
        };
        ASSERT_EQ(averages.current, ramp(n)) << n;
        ASSERT_EQ(averages.previous, n <= window ? 0.0f : ramp(n - window)) << n;
    }
}

TEST(BurstFilter, WindowIsAboutFourTenthsOfADotWithinTheRing) {
    struct Case {
        uint32_t speed_lpm;
        uint32_t window;
    };
    // A dot is 66150 / L samples; the window is 0.4 of it, between 2 and 4094.
    const Case cases[] = {{200, 132}, {100, 264}, {20, 1323}, {1000, 26},
                          {1, 4094},  {0, 4094},  {30000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed_lpm);
        EXPECT_EQ(burst_window_samples(c.speed_lpm), c.window);
        BurstFilter burst;
        burst.set_speed_lpm(c.speed_lpm);
        EXPECT_EQ(burst.window_samples(), c.window);
        EXPECT_EQ(burst.speed_lpm(), c.speed_lpm);
    }
}

TEST(BurstFilter, AveragesOfAStepAndEmptyingOnASpeedChangeOrReset) {
    BurstFilter burst;
    EXPECT_EQ(burst.speed_lpm(), 0u); // so that the first speed always takes effect
    burst.set_speed_lpm(400);
    ASSERT_EQ(burst.window_samples(), 66u);
    expect_step_response(burst);

    // A new speed forgets the old envelope: the step starts again from silence.
    burst.set_speed_lpm(200);
    ASSERT_EQ(burst.window_samples(), 132u);
    expect_step_response(burst);

    burst.reset();
    EXPECT_EQ(burst.window_samples(), 132u);
    expect_step_response(burst);
}

} // namespace
} // namespace velkor
