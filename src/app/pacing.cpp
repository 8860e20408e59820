// Real-time pacing of files and generators by the wall clock.
#include "app/pacing.h"

#include <limits>

#include "dsp/resampler.h"

namespace velkor {

namespace {

constexpr uint64_t kMaxBacklog = static_cast<uint64_t>(kSampleRate); // one second
constexpr uint64_t kCatchUpSamples = 2756;                           // a quarter of it

// Truncates; negative and NaN give 0 and values too large saturate.
uint64_t to_sample_count(double value) {
    constexpr double kLimit = 18446744073709551616.0; // 2^64
    if (!(value > 0.0)) return 0;
    if (value >= kLimit) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

} // namespace

PacingStep pace(double elapsed_seconds, float speed, uint64_t samples_consumed) {
    const uint64_t target =
        to_sample_count(elapsed_seconds * kSampleRate * static_cast<double>(speed));
    const uint64_t due = target > samples_consumed ? target - samples_consumed : 0;
    if (due > kMaxBacklog) return {kCatchUpSamples, target - kCatchUpSamples};
    return {due, samples_consumed};
}

} // namespace velkor
