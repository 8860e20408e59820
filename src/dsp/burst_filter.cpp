// Two adjacent moving averages whose window follows the burst filter's speed.
#include "dsp/burst_filter.h"

#include <algorithm>
#include <cmath>

namespace velkor {

namespace {

// Two windows and the newest value must fit in the ring.
constexpr float kLongestTwoWindows = 8188.0f;

} // namespace

uint32_t burst_window_samples(uint32_t speed_lpm) {
    const float rounded =
        std::round(kTwoBurstWindowsPerLpm / static_cast<float>(std::max(speed_lpm, 1u)));
    // The cap comes before the cast and the halving rounds down, so both windows together span at
    // most 8188 of the 8192 slots.
    return std::max(static_cast<uint32_t>(std::min(rounded, kLongestTwoWindows)) / 2, 2u);
}

BurstFilter::BurstFilter() = default;

void BurstFilter::set_speed_lpm(uint32_t speed_lpm) {
    speed_lpm_ = speed_lpm;
    window_samples_ = burst_window_samples(speed_lpm);
    // The sums belong to spans of the old length; with a new length alone, later calls would
    // subtract values that were never added.
    reset();
}

void BurstFilter::reset() {
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    sum_current_ = 0.0;
    sum_previous_ = 0.0;
}

BurstAverages BurstFilter::process(float envelope) {
    constexpr uint32_t mask = kRingLength - 1;
    ring_index_ = (ring_index_ + 1) & mask;
    ring_[ring_index_] = envelope;
    // The unsigned subtraction may wrap below 0, and the mask brings it back because the ring
    // length is a power of two: slot 10 less 64 gives slot 8138.
    const float leaving_current = ring_[(ring_index_ - window_samples_) & mask];
    const float leaving_previous = ring_[(ring_index_ - 2 * window_samples_) & mask];
    sum_current_ += static_cast<double>(envelope) - leaving_current;
    sum_previous_ += static_cast<double>(leaving_current) - leaving_previous;
    const double window = window_samples_;
    // Rounding can leave a running sum slightly below 0, which an average of envelopes must not
    // be.
    return {static_cast<float>(std::max(sum_current_ / window, 0.0)),
            static_cast<float>(std::max(sum_previous_ / window, 0.0))};
}

} // namespace velkor
