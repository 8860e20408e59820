// How many samples a file or generator owes the engine, by the wall clock since it started.
#pragma once

#include <cstdint>

#include "base/sample_rate.h"

namespace velkor {

constexpr uint64_t kMaxBacklog = kSampleRateHz;         // one second
constexpr uint64_t kCatchUpSamples = kSampleRateHz / 4; // a quarter of it

struct PacingStep {
    uint64_t due = 0;              // samples to deliver now
    uint64_t samples_consumed = 0; // after any dropped backlog; the caller adds what it delivers
};

// More than a second behind (the window was blocked, say) drops the backlog and
// delivers a quarter of a second, so the decoder is not flooded with stale audio.
PacingStep pace(double elapsed_seconds, float speed, uint64_t samples_consumed);

} // namespace velkor
