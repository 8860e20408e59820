// Real-time pacing of files and generators by the wall clock.
#include "sources/pacing.h"

#include "base/sample_count.h"
#include "base/sample_rate.h"

namespace velkor {

PacingStep pace(double elapsed_seconds, float speed, uint64_t samples_consumed) {
    const uint64_t target =
        to_sample_count<uint64_t>(elapsed_seconds * kSampleRate * static_cast<double>(speed));
    const uint64_t due = target > samples_consumed ? target - samples_consumed : 0;
    if (due > kMaxBacklog) return {kCatchUpSamples, target - kCatchUpSamples};
    return {due, samples_consumed};
}

} // namespace velkor
