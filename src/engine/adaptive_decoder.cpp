// Composing the adaptive decoder; the matched filter's length follows the learned speed.
#include "engine/adaptive_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/sample_rate.h"

namespace velkor {

namespace {

// The window is a little shorter than the dot: a dot still reaches full height when the
// speed rises before the estimate has followed.
constexpr float kWindowShare = 0.8f;
constexpr size_t kMarksBeforeWindow = 6;
// Changes of the learned speed below this share do not rebuild the window.
constexpr float kWindowTolerance = 0.04f;

} // namespace

AdaptiveDecoder::AdaptiveDecoder() {
    timing.key_step_samples = AdaptiveSlicer::kStepSamples;
    follow_speed();
}

AdaptiveDecoder::AdaptiveDecoder(const DecoderParams& params) : AdaptiveDecoder() {
    apply_params(params);
}

void AdaptiveDecoder::apply_params(const DecoderParams& params) {
    shortest_dot = dot_samples_at(params.burst_lpm);
    timing.speed_lock = speed_lock_of(params);
    follow_speed();
}

void AdaptiveDecoder::reset() {
    const int32_t dot = shortest_dot;
    const std::optional<SpeedLock> lock = timing.speed_lock;
    *this = AdaptiveDecoder{};
    shortest_dot = dot;
    timing.speed_lock = lock;
    follow_speed();
}

void AdaptiveDecoder::follow_speed() {
    // Until a few marks have shown the speed, the window is the shortest allowed: a window
    // longer than the gaps would merge elements and teach a speed that keeps them merged.
    const float dot = timing.mark_count >= kMarksBeforeWindow ? timing.dot_samples() : 0.0f;
    const float wanted = kWindowShare * std::max(dot, static_cast<float>(shortest_dot));
    const float current = static_cast<float>(matched_filter.length());
    if (std::fabs(wanted - current) <= kWindowTolerance * current) return;
    matched_filter.set_length(static_cast<size_t>(std::lround(wanted)));
    slicer.set_element_samples(static_cast<int32_t>(matched_filter.length()));
}

KeyingDecision AdaptiveDecoder::process(ComplexSample baseband, const DecoderParams& params,
                                        bool squelch_open, std::string& text) {
    const float envelope = matched_filter.process(tone_tracker.turn_back(baseband));
    // Only the full height of a mark: on its ramps, and in a clean signal's silence, the
    // phase of the sum is the rounding's.
    const bool strong = envelope > ToneTracker::kClearOfNoise * slicer.levels().noise_level() &&
                        envelope > ToneTracker::kShareOfSignal * slicer.levels().signal_level();
    tone_tracker.follow(matched_filter.sum(), strong);
    // Until the window has filled once, its sum is not yet a level to learn from.
    if (warm_up < matched_filter.length()) {
        ++warm_up;
        return {envelope, slicer.threshold(), false};
    }
    const KeyingDecision decision = slicer.process(envelope, params, squelch_open);
    const bool was_down = timing.was_down;
    // Only the marks' level matters to the timing: the noise's is not worked out for gaps.
    const float level = decision.key ? decision.level / slicer.levels().noise_level() : 0.0f;
    timing.process(decision.key, text, level);
    if (was_down && !decision.key) follow_speed(); // a mark ended: the speed may have moved
    return decision;
}

} // namespace velkor
