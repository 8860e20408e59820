// Samples from outside the program (files, sound cards) can hold anything a float can.
#pragma once

#include <algorithm>
#include <cmath>

namespace velkor {

// Far beyond full scale (±1.0), so every real recording passes unchanged, yet small enough
// that squares and running sums inside the receive side stay finite.
constexpr float kSampleLimit = 1000.0f;

// What is not a number becomes silence; the rest is limited to ±kSampleLimit.
inline float guard_sample(float x) {
    return std::isfinite(x) ? std::clamp(x, -kSampleLimit, kSampleLimit) : 0.0f;
}

} // namespace velkor
