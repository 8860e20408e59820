// The value a fraction of the way from one sample to the next.
#pragma once

namespace velkor {

// `fraction` 0 gives `from`, 1 gives `to`; computed in single precision as every
// rate converter here does.
inline float interpolate_linear(float from, float to, double fraction) {
    return from + static_cast<float>(fraction) * (to - from);
}

} // namespace velkor
