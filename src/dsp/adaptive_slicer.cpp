// Threshold and debounce of the adaptive decoder.
#include "dsp/adaptive_slicer.h"

#include <algorithm>
#include <cmath>

namespace velkor {

void AdaptiveSlicer::set_element_samples(int32_t samples) {
    key_limit = std::max(samples / 5, 1);
    integrator = std::min(integrator, key_limit);
}

KeyingDecision AdaptiveSlicer::process(float current, const DecoderParams& params,
                                       bool squelch_open) {
    if (++level_phase == static_cast<uint32_t>(LevelTracker::kSamplesPerUpdate)) {
        level_phase = 0;
        levels.process(current, key);
    }
    const float envelope = delayed[delay_index];
    delayed[delay_index] = current;
    delay_index = (delay_index + 1) % kDelaySamples;
    float noise = levels.noise_level();
    if (params.noise_limit) noise = std::max(noise, *params.noise_limit);
    const float signal = std::max(levels.signal_level(), noise);
    threshold = params.auto_threshold ? std::max(noise + kThresholdShare * (signal - noise),
                                                 kNoiseFloorFactor * noise)
                                      : params.manual_threshold;

    if (envelope > threshold && squelch_open)
        integrator = std::min(integrator + 1, key_limit);
    else
        integrator = std::max(integrator - 1, 0);
    if (key) {
        mark_sum += envelope;
        ++mark_samples;
    }
    if (integrator == key_limit) {
        key = true;
    } else if (integrator == 0 && key) {
        key = false;
        levels.add_mark(static_cast<float>(mark_sum / mark_samples));
        mark_sum = 0.0;
        mark_samples = 0;
    }
    return {envelope, threshold, key};
}

} // namespace velkor
