// One decoded signal: mixer, filters, then the classic or the adaptive decision chain.
#include "engine/channel_decoder.h"

#include <algorithm>
#include <cmath>

#include "base/sample_rate.h"
#include "dsp/envelope.h"

namespace velkor {

namespace {

// Bandwidth changes this small are not worth the click of restarting the filters.
constexpr float kBandwidthToleranceHz = 0.5f;

int32_t dot_samples_at(uint32_t lpm) {
    return static_cast<int32_t>(kDotSamplesPerLpm / static_cast<float>(std::max(lpm, 1u)));
}

} // namespace

ChannelDecoder::ChannelDecoder(float frequency_hz, const DecoderParams& params)
    : mixer(frequency_hz), in_phase_filter(0.0f), quadrature_filter(0.0f) {
    design_filters(params.bandwidth_hz);
    apply_params(params);
}

void ChannelDecoder::design_filters(float bandwidth_hz) {
    bandwidth_hz_ = bandwidth_hz;
    // The cut-off is half the bandwidth: the pass band around the tone is bandwidth_hz wide.
    const float cutoff_hz = 0.5f * bandwidth_hz;
    in_phase_filter.set_cutoff_hz(cutoff_hz);
    quadrature_filter.set_cutoff_hz(cutoff_hz);
}

void ChannelDecoder::apply_params(const DecoderParams& params) {
    if (std::fabs(params.bandwidth_hz - bandwidth_hz_) > kBandwidthToleranceHz)
        design_filters(params.bandwidth_hz);

    // The burst filter never runs slower than the fastest speed the lock allows.
    uint32_t burst_lpm = std::max(params.burst_lpm, 1u);
    if (params.lock) burst_lpm = std::min(burst_lpm, std::max(params.lock_max_lpm, 1u));
    if (burst_lpm != burst.speed_lpm()) {
        burst.set_speed_lpm(burst_lpm);
        detector.set_key_limit(burst_lpm);
    }

    adaptive.apply_params(params);
    if (params.lock)
        timing.speed_lock =
            SpeedLock{dot_samples_at(params.lock_max_lpm), dot_samples_at(params.lock_min_lpm)};
    else
        timing.speed_lock.reset();
}

void ChannelDecoder::restart(float frequency_hz, const DecoderParams& params, float silence_dots) {
    const bool squelch_open = detector.squelch_open;
    *this = ChannelDecoder(frequency_hz, params);
    detector.squelch_open = squelch_open;
    timing.silence_dots = silence_dots;
    adaptive.timing.silence_dots = silence_dots;
}

// The chain that did not run still holds what it had when it stopped (the classic one its
// delayed envelope too): switched to, it starts afresh instead of finishing that text.
void ChannelDecoder::restart_decision_chain(bool adaptive_chain, const DecoderParams& params) {
    if (adaptive_chain) {
        adaptive = AdaptiveDecoder{};
        adaptive.apply_params(params);
        return;
    }
    burst.reset();
    decision_delay.reset();
    const bool squelch_open = detector.squelch_open;
    detector = KeyingDetector{};
    detector.squelch_open = squelch_open;
    detector.set_key_limit(burst.speed_lpm());
    const std::optional<SpeedLock> lock = timing.speed_lock;
    timing = ElementTiming{};
    timing.speed_lock = lock;
}

ChannelOutput ChannelDecoder::process(float sample, const DecoderParams& params,
                                      std::string& text) {
    return process(mixer.process(sample), params, text);
}

ChannelOutput ChannelDecoder::process(ComplexSample mixed, const DecoderParams& params,
                                      std::string& text) {
    const ComplexSample baseband{in_phase_filter.process(mixed.in_phase),
                                 quadrature_filter.process(mixed.quadrature)};
    const bool use_adaptive = params.decoder == DecoderKind::Adaptive;
    if (use_adaptive != adaptive_) restart_decision_chain(use_adaptive, params);
    adaptive_ = use_adaptive;
    if (adaptive_)
        return {baseband, {}, adaptive.process(baseband, params, detector.squelch_open, text)};
    const BurstAverages averages = burst.process(envelope_of(baseband));
    const float decision_level = decision_delay.process(averages.previous);
    const KeyingDecision decision =
        detector.process(averages.current, averages.previous, decision_level, params);
    timing.process(decision.key, text);
    return {baseband, averages, decision};
}

} // namespace velkor
