// The wall-clock pacing of files and generators: what is due per frame, and the backlog dropped.
#include "base/sample_rate.h"
#include "sources/pacing.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(Pacing, OneStep) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        const char* name;
        double elapsed;
        float speed;
        uint64_t consumed;
        // consumed_after leaves out this step's due samples, which the caller adds itself; it
        // differs from consumed only when backlog is dropped.
        uint64_t due, consumed_after;
    };
    // Blocked until 3.03 s, the clock stands at 33405 samples with 330 consumed: 33075 wait, more
    // than the 11025 of one second, so only the last 2756 come due and the position jumps to
    // 30649. The limit does not grow with speed, so x8 drops too.
    const Case cases[] = {
        {"first frame truncates", 0.03, 1.0f, 0, 330, 0},
        {"second frame", 0.06, 1.0f, 330, 331, 330},
        {"blocked three seconds", 3.03, 1.0f, 330, 2756, 33405 - 2756},
        {"one second of backlog is kept", 1.0, 1.0f, 0, kSampleRateHz, 0},
        {"a long frame at x8 drops too", 1.0, 8.0f, 0, 2756, 88200 - 2756},
        {"ahead of the clock", 0.5, 1.0f, 10000, 0, 10000},
        {"clock before start", -1.0, 1.0f, 0, 0, 0},
        {"not a number", std::nan(""), 1.0f, 0, 0, 0},
        {"saturates", 1e30, 1.0f, 0, 2756, kMax - 2756},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PacingStep step = pace(c.elapsed, c.speed, c.consumed);
        EXPECT_EQ(step.due, c.due);
        EXPECT_EQ(step.samples_consumed, c.consumed_after);
    }
}

// An I/Q recording is paced at its own rate, its backlog a second and a quarter of it too.
TEST(Pacing, AtARecordingsOwnRate) {
    struct Case {
        const char* name;
        double elapsed;
        uint64_t consumed;
        uint64_t due, consumed_after;
    };
    // After three seconds 576000 samples wait, above the 192000 limit, so 48000 come due from
    // position 528000.
    const Case cases[] = {
        {"a frame", 0.03, 0, 5760, 0},
        {"one second of backlog is kept", 1.0, 0, 192000, 0},
        {"blocked three seconds", 3.0, 0, 48000, 576000 - 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PacingStep step = pace(c.elapsed, 1.0f, c.consumed, 192000.0);
        EXPECT_EQ(step.due, c.due);
        EXPECT_EQ(step.samples_consumed, c.consumed_after);
    }
}

uint64_t delivered_in_one_second(float speed, double frame_seconds) {
    uint64_t consumed = 0, delivered = 0;
    // Rounded, so that a quotient just below 40 does not lose a frame.
    const int frames = static_cast<int>(std::lround(1.0 / frame_seconds));
    for (int frame = 1; frame <= frames; ++frame) {
        // Time counts from the start, so the fraction cut from 275.625 samples a frame is made up
        // later.
        const PacingStep step = pace(frame * frame_seconds, speed, consumed);
        consumed = step.samples_consumed + step.due;
        // Dropped samples are not counted here and would show as a shortfall.
        delivered += step.due;
    }
    return delivered;
}

TEST(Pacing, FramesAddUpToTheRateTimesSpeed) {
    EXPECT_EQ(delivered_in_one_second(1.0f, 0.025), kSampleRateHz);
    // A frame brings 2205 samples, well under the backlog limit.
    EXPECT_EQ(delivered_in_one_second(8.0f, 0.025), 88200u);
}

} // namespace
} // namespace velkor
