// A local oscillator that mixes the receive frequency down to 0 Hz.
#include "dsp/mixer.h"

#include <cmath>

#include "base/sample_rate.h"
#include "dsp/biquad.h"

namespace velkor {

Mixer::Mixer(float frequency_hz) {
    set_frequency_hz(frequency_hz);
}

void Mixer::set_frequency_hz(float frequency_hz) {
    frequency_hz_ = frequency_hz;
    phase_step_ = frequency_hz * kTwoPi / kSampleRate;
}

ComplexSample Mixer::process(float sample) {
    phase_ += phase_step_;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return {sample * std::cos(phase_), -sample * std::sin(phase_)};
}

} // namespace velkor
