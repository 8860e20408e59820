// The classic decoder's settings and restart.
#include "engine/classic_decoder.h"

#include <algorithm>

namespace velkor {

void ClassicDecoder::apply_params(const DecoderParams& params) {
    // The burst filter never runs slower than the fastest speed the lock allows.
    uint32_t burst_lpm = std::max(params.burst_lpm, 1u);
    if (params.lock) burst_lpm = std::min(burst_lpm, std::max(params.lock_max_lpm, 1u));
    if (burst_lpm != burst.speed_lpm()) {
        burst.set_speed_lpm(burst_lpm);
        detector.set_key_limit(burst_lpm);
    }
    timing.speed_lock = speed_lock_of(params);
}

void ClassicDecoder::reset() {
    burst.reset();
    decision_delay.reset();
    averages = {};
    detector.reset();
    const std::optional<SpeedLock> lock = timing.speed_lock;
    timing = ElementTiming{};
    timing.speed_lock = lock;
}

} // namespace velkor
