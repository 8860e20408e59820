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

    LevelTracker levels;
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
};

} // namespace velkor
