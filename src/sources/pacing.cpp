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

Result<SourceRead> take_due_samples(AudioSource& source, PacingClock& clock, SteadyTime now,
                                    std::vector<float>& block) {
    if (source.is_live()) return source.read(block, kAnySamples);
    const double elapsed = std::chrono::duration<double>(now - clock.clock_start).count();
    const PacingStep step = pace(elapsed, clock.speed, clock.samples_consumed);
    clock.samples_consumed = step.samples_consumed;
    // Read at least once even when nothing is due, so an empty file ends at its first frame.
    SourceRead taken;
    do {
        const Result<SourceRead> read =
            source.read(block, static_cast<size_t>(step.due - taken.samples));
        if (!read.ok()) return read;
        taken.samples += read.value->samples;
        taken.ended = read.value->ended;
        if (read.value->samples == 0) break;
    } while (taken.samples < step.due && !taken.ended);
    clock.samples_consumed += taken.samples;
    return Result<SourceRead>::success(taken);
}

} // namespace velkor
