#include "engine/channel_decoder.h"

#include <algorithm>
#include <cmath>

namespace velkor {

ChannelDecoder::ChannelDecoder(float frequency, const DecoderParams& params, bool keep_trace)
    : filter(frequency, params.bandwidth) {
    detector.keep_trace = keep_trace;
    apply_params(params);
}

void ChannelDecoder::apply_params(const DecoderParams& params) {
    if (std::fabs(params.bandwidth - filter.bandwidth_applied) > 0.5f)
        filter.design(params.bandwidth);

    // The burst filter never runs slower than the fastest speed the lock allows.
    uint32_t lpm = std::max(params.burst_lpm, 1u);
    if (params.lock) lpm = std::min(lpm, std::max(params.lock_max, 1u));
    if (lpm != filter.burst_lpm_applied) {
        filter.set_burst_window(lpm);
        detector.set_key_limit(lpm);
    }

    if (params.lock) {
        timing.speed_lock = SpeedLock{
            static_cast<int32_t>(66150.0f / static_cast<float>(std::max(params.lock_max, 1u))),
            static_cast<int32_t>(66150.0f / static_cast<float>(std::max(params.lock_min, 1u)))};
    } else {
        timing.speed_lock.reset();
    }
}

BasebandPair ChannelDecoder::process(float x, const DecoderParams& params, std::string& text) {
    const ChannelSample sample = filter.process(x);
    const bool key =
        detector.process(sample.average, sample.previous_average, sample.decision, params);
    timing.process(key, text);
    return {sample.in_phase, sample.quadrature};
}

} // namespace velkor
