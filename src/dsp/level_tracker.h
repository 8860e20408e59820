// Signal and noise levels of a keyed carrier on a log scale. The noise is the class of the
// samples nearer to it than to the signal (a running two-means fit); the signal is learned
// from the peak of each mark, since the matched filter's ramps lie between the two.
#pragma once

#include <cmath>

namespace velkor {

struct LevelTracker {
    // Share of the way a new mark peak moves the signal level: a few marks follow 20 dB
    // of fading within a second.
    static constexpr float kPeakWeight = 0.3f;
    // Per-sample weight of the noise class: the matched filter's noise changes slowly.
    static constexpr float kNoiseWeight = 1.0f / 2500.0f;
    // While the key is up the signal level sinks by 6 dB a second (in natural log units per
    // sample), so a signal that faded or stopped cannot hold the threshold above a weaker
    // one that follows.
    static constexpr float kSignalDecay = 0.69f / 11025.0f;
    // The levels never come closer than 9.5 dB: on noise alone the signal level sits in the
    // noise's upper tail instead of on the noise itself.
    static constexpr float kMinSeparation = 1.1f; // natural log of an amplitude ratio of 3
    // The mean log of a Rayleigh-distributed noise envelope lies this far below the log of
    // its root mean square (Euler's constant / 2).
    static constexpr float kRayleighLogBias = 0.2886f;

    float signal_log = 0.0f;
    float noise_log = 0.0f;
    // Until a class has taken as many values as its average spans, it is their plain mean,
    // so the first levels are right from the start.
    float peak_count = 0.0f;
    float noise_count = 0.0f;

    // Every sample: the noise class, and while the key is up the signal level's decay.
    void process(float envelope, bool key) {
        const float level = std::log(std::fmax(envelope, 1e-9f));
        if (noise_count == 0.0f || level < 0.5f * (signal_log + noise_log)) {
            noise_count = std::fmin(noise_count + 1.0f, 1.0f / kNoiseWeight);
            noise_log += (level - noise_log) / noise_count;
        }
        if (!key) signal_log -= kSignalDecay;
        signal_log = std::fmax(signal_log, noise_log + kMinSeparation);
    }

    // The highest level of a mark that has just ended.
    void add_mark_peak(float peak) {
        peak_count = std::fmin(peak_count + 1.0f, 1.0f / kPeakWeight);
        signal_log += (std::log(std::fmax(peak, 1e-9f)) - signal_log) / peak_count;
        signal_log = std::fmax(signal_log, noise_log + kMinSeparation);
    }

    float signal_level() const { return std::exp(signal_log); }
    // Root mean square of the noise envelope.
    float noise_level() const { return std::exp(noise_log + kRayleighLogBias); }
};

} // namespace velkor
