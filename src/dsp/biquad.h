// Second-order filter section and the fourth-order Butterworth low-pass built from two.
#pragma once

#include <array>

namespace velkor {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Transposed direct form II: cheap, and well behaved in single precision.
struct Biquad {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    float process(float input) {
        const float output = b0 * input + z1;
        z1 = b1 * input - a1 * output + z2;
        z2 = b2 * input - a2 * output;
        return output;
    }
};

// Two low-pass sections with the pole quality factors of a fourth-order Butterworth
// (0.5412 and 1.3066); `normalized_cutoff` is cutoff / sample rate, clamped to
// [0.0001, 0.49]. States start at 0.
std::array<Biquad, 2> design_butterworth_lowpass(float normalized_cutoff);

} // namespace velkor
