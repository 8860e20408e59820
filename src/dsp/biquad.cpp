// One second-order section in direct form, and the Butterworth low-pass design.
#include "dsp/biquad.h"

#include <algorithm>
#include <cmath>

namespace velkor {

namespace {

// `s` and `c` are the sine and cosine of the cutoff angle. Everything is divided by a0, so the
// section needs no leading coefficient, and its gain at zero frequency is exactly one.
Biquad lowpass_section(float s, float c, float two_q) {
    const float alpha = s / two_q;
    const float a0 = 1.0f + alpha;
    Biquad section;
    section.b0 = (1.0f - c) / 2.0f / a0;
    section.b1 = (1.0f - c) / a0;
    section.b2 = section.b0;
    section.a1 = -2.0f * c / a0;
    section.a2 = (1.0f - alpha) / a0;
    return section;
}

} // namespace

std::array<Biquad, 2> design_butterworth_lowpass(float normalized_cutoff) {
    // The cutoff is a fraction of the sample rate, kept below one half, the Nyquist limit.
    const float f = std::clamp(normalized_cutoff, 0.0001f, 0.49f);
    const float w = kTwoPi * f;
    const float s = std::sin(w);
    const float c = std::cos(w);
    // The two values are 2Q for Q of 0.5412 and 1.3066, the pair that makes two cascaded sections
    // a fourth-order Butterworth.
    return {lowpass_section(s, c, 1.0824f), lowpass_section(s, c, 2.6132f)};
}

} // namespace velkor
