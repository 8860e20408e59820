// What the decoders share of the settings: the speed lock as dot lengths.
#include "engine/decoder.h"

#include <algorithm>

#include "base/sample_rate.h"

namespace velkor {

int32_t dot_samples_at(uint32_t lpm) {
    return static_cast<int32_t>(kDotSamplesPerLpm / static_cast<float>(std::max(lpm, 1u)));
}

std::optional<SpeedLock> speed_lock_of(const DecoderParams& params) {
    if (!params.lock) return std::nullopt;
    return SpeedLock{dot_samples_at(params.lock_max_lpm), dot_samples_at(params.lock_min_lpm)};
}

} // namespace velkor
