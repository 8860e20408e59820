// Fourth-order Butterworth low-pass at the engine rate, as two second-order sections.
#pragma once

#include <array>

#include "dsp/biquad.h"

namespace velkor {

class LowPass {
public:
    explicit LowPass(float cutoff_hz);

    // Redesigns the sections; their states restart at 0. The cut-off is held between
    // 0.0001 and 0.49 of the sample rate.
    void set_cutoff_hz(float cutoff_hz);
    float cutoff_hz() const { return cutoff_hz_; }

    float process(float sample) {
        for (Biquad& section : sections_) sample = section.process(sample);
        return sample;
    }
    // Clears the states, keeps the design.
    void reset();

    const std::array<Biquad, 2>& sections() const { return sections_; }
    // How late a slowly varying signal comes out (the group delay at 0 Hz), in samples: a
    // tone a few hertz off 0 Hz leaves turned by that delay times its frequency.
    float delay_samples() const;

private:
    float cutoff_hz_ = 0.0f;
    std::array<Biquad, 2> sections_{};
};

} // namespace velkor
