// Real-time pacing of files and generators by the wall clock.
#include "sources/pacing.h"

#include "base/sample_count.h"
#include "base/sample_rate.h"

namespace velkor {

PacingStep pace(double elapsed_seconds, float speed, uint64_t samples_consumed, double rate_hz) {
    const uint64_t target =
        to_sample_count<uint64_t>(elapsed_seconds * rate_hz * static_cast<double>(speed));
    const uint64_t due = target > samples_consumed ? target - samples_consumed : 0;
    // kMaxBacklog and kCatchUpSamples at the engine's rate, at any rate.
    const auto max_backlog = to_sample_count<uint64_t>(rate_hz);
    const auto catch_up = to_sample_count<uint64_t>(rate_hz / 4.0);
    if (due > max_backlog) return {catch_up, target - catch_up};
    return {due, samples_consumed};
}

template <class Sample>
Result<SourceRead> take_due_samples(SampleSource<Sample>& source, PacingClock& clock,
                                    SteadyTime now, std::vector<Sample>& block) {
    if (source.is_live()) return source.read(block, kAnySamples);
    const double elapsed = std::chrono::duration<double>(now - clock.clock_start).count();
    const PacingStep step = pace(elapsed, clock.speed, clock.samples_consumed, source.rate_hz());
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

template Result<SourceRead> take_due_samples(AudioSource&, PacingClock&, SteadyTime,
                                             std::vector<float>&);
template Result<SourceRead> take_due_samples(IqSource&, PacingClock&, SteadyTime,
                                             std::vector<IqSample>&);

} // namespace velkor
