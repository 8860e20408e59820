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

void LowPass::reset() {
    for (Biquad& section : sections_) section.z1 = section.z2 = 0.0f;
}

} // namespace velkor
