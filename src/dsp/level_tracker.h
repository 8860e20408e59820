// Signal and noise levels of a keyed carrier on a log scale. The noise is the class of the
// samples nearer to it than to the signal (a running two-means fit); the signal is learned
// from the mean level of each mark, since the matched filter's ramps lie between the two.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/sample_rate.h"

namespace velkor {

class LevelTracker {
public:
    // The matched filter's envelope changes slowly: the levels learn from every fourth
    // sample, which keeps the logarithm off most samples.
    static constexpr float kSamplesPerUpdate = 4.0f;
    // Share of the way a new mark moves the signal level: a few marks follow 20 dB of
    // fading within a second.
    static constexpr float kMarkWeight = 0.3f;
    // A mark's mean level lies below its full height by the ramps of the matched filter
    // that fall inside it (about 0.87 of it, 1.2 dB, over dots and dashes).
    static constexpr float kHeightPerMean = 0.14f; // natural log
    static constexpr float kNewSignalStep = 0.69f;
    static constexpr float kAttackMargin = 0.69f; // 6 dB
    // Before the first mark the threshold must already split the elements of the first
    // character: the level follows to within 3 dB.
    static constexpr float kFirstAttackMargin = 0.35f;
    // Even a silent input has some noise: the threshold stays above rounding residues.
    static constexpr float kLowestNoise = 1e-5f;
    // Weight of the noise class per update (0.2268 s of memory, 2500 samples): the matched
    // filter's noise changes slowly.
    static constexpr uint32_t kNoiseMemorySamples = kSampleRateHz * 2268 / 10000;
    static constexpr float kNoiseWeight =
        kSamplesPerUpdate / static_cast<float>(kNoiseMemorySamples);
    // After two seconds of key-up the signal level sinks by 2 dB a second (in natural log
    // units per sample), so a signal that faded or stopped cannot hold the threshold above
    // a weaker one that follows. Shorter gaps leave it alone: a level that sagged between
    // marks would put the threshold low on the ramps and lengthen every mark.
    static constexpr float kDecayHoldSamples = 2.0f * kSampleRate;
    static constexpr float kSignalDecay = 0.23f / kSampleRate;
    // The levels never come closer than 9.5 dB: on noise alone the signal level sits in the
    // noise's upper tail instead of on the noise itself.
    static constexpr float kMinSeparation = 1.1f; // natural log of an amplitude ratio of 3
    // The noise class takes only levels below this many times the noise's root mean square:
    // in a fade, the marks sink towards the noise and their lower halves would otherwise
    // pass for noise and raise it.
    static constexpr float kNoiseClassTopLog = 0.405f; // natural log of 1.5
    // The cut waits for a noise level from a few hundred updates: cut at a first level that
    // came out low, the class would take only the lowest noise and stay low.
    static constexpr float kSettledNoiseUpdates = 250.0f;
    // The mean log of a Rayleigh-distributed noise envelope, taken below 1.5 times
    // its root mean square, lies this far below the log of that root mean square (before the
    // cut the level reads about 1 dB high, on the safe side).
    static constexpr float kRayleighLogBias = 0.398f;

    // Keying from the very first sample starts the noise class on a mark. Before any mark is
    // learned, a run of levels this far below the class (9.5 dB, for 22 ms: far longer than
    // the noise's own dips through the matched filter) is the real noise: the class starts
    // again from it, and what it held is taken for the signal.
    static constexpr float kRestartBelowLog = 1.1f;
    static constexpr float kRestartUpdates = 60.0f;
    // Only in the first seconds: later, a long dip is a receiver's AGC pulling the noise down
    // after a crash, and the noise that comes back up would pass for a signal.
    static constexpr float kRestartWithinUpdates = 3.0f * kSampleRate / kSamplesPerUpdate;

    // Every fourth sample: the noise class, and while the key is up the signal level's decay.
    // `faded_log` is the log of the marks' height nearby when they stand clear of the noise
    // but below the signal level (a fade): the noise class ends halfway up to them.
    void process(float envelope, bool key, float faded_log) {
        const float level = std::log(std::fmax(envelope, 1e-9f));
        if (updates_seen < kRestartWithinUpdates) {
            updates_seen += 1.0f;
            if (mark_count == 0.0f && noise_count > 0.0f) restart_below(level);
        }
        if (noise_count == 0.0f) signal_log = level + kMinSeparation;
        // A level far above the signal's is a new or stronger signal: the level follows at
        // once, so the threshold is in place before the delayed envelope reaches it.
        const float margin = mark_count > 0.0f ? kAttackMargin : kFirstAttackMargin;
        signal_log = std::fmax(signal_log, level - margin);
        float class_top = 0.5f * (std::fmin(signal_log, faded_log) + noise_log);
        if (noise_count >= kSettledNoiseUpdates)
            class_top = std::fmin(class_top, noise_log + kRayleighLogBias + kNoiseClassTopLog);
        if (noise_count == 0.0f || level < class_top) {
            noise_count = std::fmin(noise_count + 1.0f, 1.0f / kNoiseWeight);
            noise_log += (level - noise_log) / noise_count;
        }
        key_up_samples_ =
            key ? 0.0f : std::fmin(key_up_samples_ + kSamplesPerUpdate, kDecayHoldSamples);
        if (key_up_samples_ >= kDecayHoldSamples) signal_log -= kSamplesPerUpdate * kSignalDecay;
        signal_log = std::fmax(signal_log, noise_log + kMinSeparation);
        refresh_levels();
    }

    // The mean level of a mark that has just ended.
    void add_mark(float mean_level) {
        const float height = std::log(std::fmax(mean_level, 1e-9f)) + kHeightPerMean;
        // A mark 6 dB above the level is a new signal (or the first after the noise alone
        // keyed): it is taken as it is.
        if (height > signal_log + kNewSignalStep) mark_count = 0.0f;
        mark_count = std::fmin(mark_count + 1.0f, 1.0f / kMarkWeight);
        signal_log += (height - signal_log) / mark_count;
        signal_log = std::fmax(signal_log, noise_log + kMinSeparation);
        refresh_levels();
    }

    // Forgets both levels: the next envelope starts them again.
    void reset() { *this = LevelTracker{}; }

    float signal_level() const { return signal_amplitude; }
    // Root mean square of the noise envelope.
    float noise_level() const { return noise_rms; }
    // No mark has been learned yet: the levels stand on the noise alone.
    bool before_first_mark() const { return mark_count == 0.0f; }
    // Samples since the last key-down, counted up to the hold before the signal level decays.
    float key_up_samples() const { return key_up_samples_; }

private:
    float signal_log = 0.0f;
    float noise_log = 0.0f;
    // Until a class has taken as many values as its average spans, it is their plain mean,
    // so the first levels are right from the start.
    float mark_count = 0.0f;
    float noise_count = 0.0f;
    float key_up_samples_ = 0.0f;     // since the last key-down, counted up to the hold
    float updates_below_noise = 0.0f; // in a row, before the first mark
    float updates_seen = 0.0f;        // counted up to kRestartWithinUpdates

    void restart_below(float level) {
        updates_below_noise =
            level < noise_log - kRestartBelowLog ? updates_below_noise + 1.0f : 0.0f;
        if (updates_below_noise < kRestartUpdates) return;
        updates_below_noise = 0.0f;
        const float held = noise_log;
        noise_log = level;
        noise_count = 1.0f;
        signal_log = std::fmax(held + kHeightPerMean, level + kMinSeparation);
    }

    // The levels as amplitudes, kept from the last update: the slicer reads them every
    // sample, the logs change only every fourth.
    void refresh_levels() {
        signal_amplitude = std::exp(signal_log);
        noise_rms = std::fmax(std::exp(noise_log + kRayleighLogBias), kLowestNoise);
    }

    float signal_amplitude = 1.0f; // the amplitude of a log of 0
    float noise_rms = std::fmax(std::exp(kRayleighLogBias), kLowestNoise);
};

} // namespace velkor
