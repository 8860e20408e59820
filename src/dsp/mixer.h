// Quadrature mixer: moves a tone at the channel frequency down to 0 Hz.
#pragma once

namespace velkor {

// One complex baseband sample: in-phase and quadrature parts.
struct ComplexSample {
    float in_phase = 0.0f;
    float quadrature = 0.0f;
};

class Mixer {
public:
    explicit Mixer(float frequency_hz);

    // Takes effect with the next sample; the phase runs on, so retuning makes no click.
    void set_frequency_hz(float frequency_hz);
    float frequency_hz() const { return frequency_hz_; }
    // Oscillator phase of the last sample, radians in [0, 2π].
    float phase() const { return phase_; }

    ComplexSample process(float sample);
    void reset() { phase_ = 0.0f; }

private:
    float frequency_hz_ = 0.0f;
    float phase_step_ = 0.0f; // radians per sample
    float phase_ = 0.0f;
};

} // namespace velkor
