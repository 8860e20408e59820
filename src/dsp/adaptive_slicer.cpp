// Threshold and debounce of the adaptive decoder.
#include "dsp/adaptive_slicer.h"

#include <algorithm>
#include <cmath>

namespace velkor {

void AdaptiveSlicer::set_element_samples(int32_t samples) {
    key_limit = std::max(samples / 5, 1);
    integrator = std::min(integrator, key_limit);
}

void AdaptiveSlicer::track_nearby_peak(float envelope) {
    block_peaks[peak_block] = std::max(block_peaks[peak_block], envelope);
    if (++peak_phase < kPeakBlockSamples) return;
    peak_phase = 0;
    nearby_peak = *std::max_element(block_peaks.begin(), block_peaks.end());
    nearby_noise = *std::max_element(block_noise.begin(), block_noise.end());
    peak_block = (peak_block + 1) % kPeakBlocks;
    block_peaks[peak_block] = 0.0f;
    block_noise[peak_block] = levels.noise_level();
}

float AdaptiveSlicer::signal_in_fade(float learned, float noise) const {
    // Only a signal already learned, and keyed within the last second, can fade: before its
    // first mark, or after it has stopped, what stands out of the noise is someone else.
    if (levels.mark_count == 0.0f) return learned;
    if (levels.key_up_samples >= kFadeHoldSamples) return learned;
    if (nearby_peak < kClearOfNoise * std::max(noise, nearby_noise)) return learned;
    // Deeper than a fade goes below the learned level: another station's skirt, not ours.
    if (nearby_peak < kDeepestFade * learned) return learned;
    return std::min(learned, nearby_peak);
}

KeyingDecision AdaptiveSlicer::process(float current, const DecoderParams& params,
                                       bool squelch_open) {
    track_nearby_peak(current);
    if (++level_phase == static_cast<uint32_t>(LevelTracker::kSamplesPerUpdate)) {
        level_phase = 0;
        const float faded = signal_in_fade(levels.signal_level(), levels.noise_level());
        levels.process(current, key, std::log(std::max(faded, 1e-9f)));
    }
    const float envelope = delayed[delay_index];
    delayed[delay_index] = current;
    delay_index = (delay_index + 1) % kDelaySamples;
    float noise = levels.noise_level();
    if (params.noise_limit) noise = std::max(noise, *params.noise_limit);
    const float signal = std::max(signal_in_fade(levels.signal_level(), noise), noise);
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
