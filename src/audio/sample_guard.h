// Samples from outside the program (files, sound cards) can hold anything a float can.
#pragma once

#include <cmath>

namespace velkor {

// Float audio has its full scale at ±1.0 and a recording may run somewhat over it, but a value
// this far out is no sound at all: a fault of the file or of the driver.
constexpr float kSampleLimit = 8.0f;

// A sample that is not audio (not a number, infinite, or beyond ±kSampleLimit) becomes
// silence: one missing sample leaves the text as it was, where a huge click would hold the
// detector's peak memory, and so garble the text, for seconds.
inline float guard_sample(float x) {
    return std::fabs(x) <= kSampleLimit ? x : 0.0f; // false for NaN as well
}

} // namespace velkor
