// The channel's fourth-order Butterworth low-pass on one baseband component.
#include "dsp/low_pass.h"

#include "base/sample_rate.h"

namespace velkor {

LowPass::LowPass(float cutoff_hz) {
    set_cutoff_hz(cutoff_hz);
}

void LowPass::set_cutoff_hz(float cutoff_hz) {
    cutoff_hz_ = cutoff_hz;
    sections_ = design_butterworth_lowpass(cutoff_hz / kSampleRate);
}

float LowPass::delay_samples() const {
    // Each section's B(z) / A(z) at 0 Hz: the mean lag of its feed-forward taps less that of
    // its feedback taps.
    float delay = 0.0f;
    for (const Biquad& section : sections_)
        delay += (section.b1 + 2.0f * section.b2) / (section.b0 + section.b1 + section.b2) -
                 (section.a1 + 2.0f * section.a2) / (1.0f + section.a1 + section.a2);
    return delay;
}

void LowPass::reset() {
    for (Biquad& section : sections_) section.z1 = section.z2 = 0.0f;
}

} // namespace velkor
