// Turns the matched filter's envelope into a key state: a threshold between the tracked
// signal and noise levels and a short debounce (the matched filter already smooths the
// noise; a hysteresis band would lengthen every mark by its width on the ramps).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/decoder_params.h"
#include "dsp/keying_detector.h"
#include "dsp/level_tracker.h"

namespace velkor {

struct AdaptiveSlicer {
    // The envelope is compared this late (186 ms), so the levels have seen each mark's full
    // height before its delayed start is judged. The delay is fixed: changing it would
    // judge some samples twice or never.
    static constexpr size_t kDelaySamples = 2048;
    // The threshold's place between the noise and the signal level: halfway, where the
    // matched filter's ramps cross it one half window after each edge.
    static constexpr float kThresholdShare = 0.5f;
    // The threshold never drops below this many times the noise's root mean square: noise
    // alone crosses it in under 1 % of the independent samples.
    static constexpr float kNoiseFloorFactor = 2.3f;

    // The marks' height near the sample judged: the largest envelope within the delay either
    // side of it, kept as maxima of blocks. In a fade the marks sink below the learned signal
    // level faster than whole marks can teach it; while they stand clear of the noise, the
    // threshold is set from their height instead.
    static constexpr size_t kPeakBlockSamples = 256;
    static constexpr size_t kPeakBlocks = 2 * kDelaySamples / kPeakBlockSamples;
    // Noise alone seldom reaches 3 times its root mean square within the window.
    static constexpr float kClearOfNoise = 3.0f;
    static constexpr float kDeepestFade = 0.25f;
    // Longer than a word space at 12 WPM, shorter than the tail of a neighbour's keying.
    static constexpr float kFadeHoldSamples = 11025.0f;

    LevelTracker levels;
    std::array<float, kPeakBlocks> block_peaks{};
    // The noise level as each block began: marks must stand clear of the highest of them, or
    // the old noise still in the window would pass for marks after the noise has dropped.
    std::array<float, kPeakBlocks> block_noise{};
    float nearby_noise = 0.0f;
    size_t peak_block = 0;
    uint32_t peak_phase = 0;
    float nearby_peak = 0.0f;
    bool above = false;     // the envelope's side of the hysteresis band
    int32_t integrator = 0; // counts towards key-down while above, back while below
    int32_t key_limit = 1;  // samples of agreement that change the key
    bool key = false;
    float threshold = 0.0f;
    uint32_t level_phase = 0; // samples since the levels last learned
    std::array<float, kDelaySamples> delayed{};
    size_t delay_index = 0;
    double mark_sum = 0.0; // envelope summed over the current key-down
    uint32_t mark_samples = 0;

    // The debounce follows the matched filter: a fifth of its length.
    void set_element_samples(int32_t samples);

    KeyingDecision process(float envelope, const DecoderParams& params, bool squelch_open);

private:
    void track_nearby_peak(float envelope);
    // The signal level the threshold is set from: the learned one, or the nearby marks'
    // height where a fade has taken them below it.
    float signal_in_fade(float learned, float noise) const;
};

} // namespace velkor
