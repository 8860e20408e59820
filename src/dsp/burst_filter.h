// Burst filter: two adjacent moving averages of the envelope, their length set by a speed.
#pragma once

#include <cstdint>
#include <vector>

#include "base/sample_rate.h"

namespace velkor {

// Both windows together at 1 LPM: 0.8 dot, that is 4.8 s of samples.
constexpr float kTwoBurstWindowsPerLpm = 4.8f * kSampleRate;

// Means of the last window of envelope values and of the window just before it.
struct BurstAverages {
    float current = 0.0f;
    float previous = 0.0f;
};

class BurstFilter {
public:
    static constexpr uint32_t kRingLength = 8192;

    BurstFilter();

    // Window of about 0.4 dot at `speed_lpm` letters per minute (at least 2 samples, at most
    // what keeps both windows inside the ring); empties both averages.
    void set_speed_lpm(uint32_t speed_lpm);
    // 0 until the first speed is set.
    uint32_t speed_lpm() const { return speed_lpm_; }
    uint32_t window_samples() const { return window_samples_; }

    BurstAverages process(float envelope);
    // Empties both averages; the window stays.
    void reset();

private:
    std::vector<float> ring_ = std::vector<float>(kRingLength, 0.0f);
    uint32_t ring_index_ = 0;
    uint32_t speed_lpm_ = 0;
    uint32_t window_samples_ = 64;
    // Running sums in double, so that a day of additions and subtractions does not drift.
    double sum_current_ = 0.0;
    double sum_previous_ = 0.0;
};

// Window length in samples for a burst speed in letters per minute (0 counts as 1).
uint32_t burst_window_samples(uint32_t speed_lpm);

} // namespace velkor
