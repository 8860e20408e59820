// Threshold, step evidence and trellis of the adaptive decoder.
#include "dsp/adaptive_slicer.h"

#include <algorithm>
#include <cmath>

namespace velkor {

void AdaptiveSlicer::set_element_samples(int32_t samples) {
    element_samples = static_cast<uint32_t>(std::max(samples, 1));
    evidence_per_step =
        std::min(static_cast<float>(kStepSamples) / static_cast<float>(std::max(samples, 1)), 1.0f);
}

void AdaptiveSlicer::reset() {
    const float evidence = evidence_per_step;
    const uint32_t element = element_samples;
    *this = AdaptiveSlicer{};
    evidence_per_step = evidence;
    element_samples = element;
}

float AdaptiveSlicer::envelope_before(size_t samples) const {
    return history[(history_index + kHistorySamples - samples) % kHistorySamples];
}

// For an envelope r around the threshold t, between a noise of root mean square n and a
// signal of height s, the log-likelihood ratio is nearly 2 s (r - t) / n^2.
float AdaptiveSlicer::mark_log_ratio(float step_mean, float signal, float noise) const {
    const float slope = 2.0f * signal / (noise * noise);
    return evidence_per_step * slope * (step_mean - threshold_);
}

float threshold_share(float separation) {
    const float along = std::log(separation / kLowShareSeparation) /
                        std::log(kHalfShareSeparation / kLowShareSeparation);
    return kLowThresholdShare + (0.5f - kLowThresholdShare) * std::clamp(along, 0.0f, 1.0f);
}

void AdaptiveSlicer::track_nearby_peak(float envelope) {
    block_peaks[peak_block] = std::max(block_peaks[peak_block], envelope);
    if (++peak_phase < kPeakBlockSamples) return;
    peak_phase = 0;
    nearby_peak = *std::max_element(block_peaks.begin(), block_peaks.end());
    nearby_noise = *std::max_element(block_noise.begin(), block_noise.end());
    peak_block = (peak_block + 1) % kPeakBlocks;
    block_peaks[peak_block] = 0.0f;
    block_noise[peak_block] = levels_.noise_level();
    stranger_marks = marks_of_a_stranger();
}

void AdaptiveSlicer::track_background(float decided) {
    if (key_) {
        // The blocks next to a mark hold its ramps.
        space_samples = 0;
        space_block_peak = 0.0f;
        last_block_peak = 0.0f;
        return;
    }
    if (++space_samples <= element_samples) return;
    space_block_peak = std::max(space_block_peak, decided);
    if ((space_samples - element_samples) % element_samples != 0) return;
    if (last_block_peak > 0.0f) {
        background_peak = std::max(background_peak, last_block_peak);
        background_blocks = std::min(background_blocks + 1, kBackgroundBlocksNeeded);
    }
    last_block_peak = space_block_peak;
    space_block_peak = 0.0f;
}

bool AdaptiveSlicer::marks_of_a_stranger() const {
    if (background_blocks < kBackgroundBlocksNeeded) return false;
    if (nearby_peak > kStrangerShare * levels_.signal_level()) return false;
    const float level =
        std::max(kOverBackground * background_peak,
                 kStrangerOverNoise * std::max(levels_.noise_level(), nearby_noise));
    const auto marked =
        std::ranges::count_if(block_peaks, [&](float peak) { return peak >= level; });
    const uint32_t needed =
        std::min(kStrangerMarkElements * element_samples / static_cast<uint32_t>(kPeakBlockSamples),
                 kStrangerMostBlocks);
    return static_cast<uint32_t>(marked) >= std::max(needed, 1u);
}

float AdaptiveSlicer::signal_in_fade(float learned, float noise) const {
    // Only a signal already learned, and keyed within the last second, can fade: before its
    // first mark, or after it has stopped, what stands out of the noise is someone else,
    // taken for a station only when it stands over the background.
    if (levels_.before_first_mark()) return learned;
    const float window_noise = std::max(noise, nearby_noise);
    if (nearby_peak < kClearOfNoise * window_noise) return learned;
    if (!stranger_marks && levels_.key_up_samples() >= kFadeHoldSamples) return learned;
    // Deeper than a fade goes below the learned level: another station's skirt, not ours.
    if (!stranger_marks && nearby_peak < kDeepestFade * learned) return learned;
    // Above the trough the crest is a small part of the peak, and a threshold lowered by it
    // would let a close neighbour's skirt in.
    if (nearby_peak > kTroughPeak * window_noise) return std::min(learned, nearby_peak);
    return std::min(learned, nearby_peak - kNoiseCrestOnPeak * window_noise);
}

KeyingDecision AdaptiveSlicer::process(float current, const DecoderParams& params,
                                       bool squelch_open) {
    track_nearby_peak(current);
    if (++level_phase == static_cast<uint32_t>(LevelTracker::kSamplesPerUpdate)) {
        level_phase = 0;
        const float faded = signal_in_fade(levels_.signal_level(), levels_.noise_level());
        levels_.process(current, key_, std::log(std::max(faded, 1e-9f)));
        background_peak *= kBackgroundDecay;
    }
    history[history_index] = current;
    history_index = (history_index + 1) % kHistorySamples;
    const float envelope = envelope_before(kDelaySamples);
    float noise = levels_.noise_level();
    if (params.noise_limit) noise = std::max(noise, *params.noise_limit);
    const float signal = std::max(signal_in_fade(levels_.signal_level(), noise), noise);
    // Before the first mark there is no signal to weigh a crest of noise against.
    const float floor = levels_.before_first_mark() ? kFirstNoiseFloorFactor : kNoiseFloorFactor;
    // The separation moves only when the levels or the nearby peak are updated: the share,
    // which costs a logarithm, is recomputed only then.
    const float separation = signal / noise;
    if (separation != share_separation) {
        share_separation = separation;
        share = threshold_share(separation);
    }
    threshold_ = params.auto_threshold ? std::max(noise + share * (signal - noise), floor * noise)
                                       : params.manual_threshold;

    step_sum += envelope;
    if (++step_phase == kStepSamples) {
        const float mean = static_cast<float>(step_sum / step_phase);
        // A closed squelch is certain key-up.
        const float ratio = squelch_open ? mark_log_ratio(mean, signal, noise) : -1e6f;
        key_ = trellis.push(ratio);
        step_phase = 0;
        step_sum = 0.0;
    }
    // The key comes out late by the trellis's lag: the level shown and learned from is the
    // one it was decided on.
    const float decided = envelope_before(kDecisionDelay);
    track_background(decided);
    if (key_) {
        mark_sum += decided;
        ++mark_samples;
    } else if (mark_samples > 0) {
        levels_.add_mark(static_cast<float>(mark_sum / mark_samples));
        mark_sum = 0.0;
        mark_samples = 0;
    }
    return {decided, threshold_, key_};
}

} // namespace velkor
