// How many samples a file or generator owes the reader by the wall clock since it started,
// and taking them from the source: a live source gives what arrived instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/sample_rate.h"
#include "sources/sample_source.h"

namespace velkor {

constexpr uint64_t kMaxBacklog = kSampleRateHz;         // one second
constexpr uint64_t kCatchUpSamples = kSampleRateHz / 4; // a quarter of it

struct PacingStep {
    uint64_t due = 0;              // samples to deliver now
    uint64_t samples_consumed = 0; // after any dropped backlog; the caller adds what it delivers
};

// More than a second behind (the window was blocked, say) drops the backlog and
// delivers a quarter of a second, so the decoder is not flooded with stale audio. Counts are
// of samples at `rate_hz`: the engine's for audio, the recording's own for I/Q.
PacingStep pace(double elapsed_seconds, float speed, uint64_t samples_consumed,
                double rate_hz = kSampleRate);

using SteadyTime = std::chrono::steady_clock::time_point;

// Paces files and generators by the wall clock, `speed` times real time.
struct PacingClock {
    SteadyTime clock_start{};
    uint64_t samples_consumed = 0;
    float speed = 1.0f;
    bool running = true;

    void restart(SteadyTime now) {
        clock_start = now;
        samples_consumed = 0;
    }
};

// Appends the samples due at `now` to `block`: what the clock says for files and generators
// (fewer where a file ends), everything that arrived for a live source. `ended` once a file
// gave its last sample. Audio and I/Q sources alike, each at its own rate.
template <class Sample>
Result<SourceRead> take_due_samples(SampleSource<Sample>& source, PacingClock& clock,
                                    SteadyTime now, std::vector<Sample>& block);

} // namespace velkor
