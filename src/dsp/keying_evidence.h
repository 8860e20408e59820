// Soft evidence for a search over keying: the baseband summed over short steps and kept as
// running sums, the noise power per step, the signal's local amplitude (read a little ahead
// as well as behind, so a fade is followed as it happens), and from them the log-likelihood
// ratio that any run of steps is one mark rather than noise.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "dsp/mixer.h"

namespace velkor {

class KeyingEvidence {
public:
    // 5.8 ms: a dot is 4 steps at 50 WPM, 41 at 5 WPM.
    static constexpr int32_t kStepSamples = 64;
    static constexpr size_t kRingSteps = 2048; // 12 s of running sums
    // The local amplitude is read from the steps this far either side (0.74 s).
    static constexpr int32_t kAheadSteps = 128;
    static constexpr int32_t kBlockSteps = 16; // the local amplitude keeps maxima of blocks
    static constexpr size_t kBlocks = 2 * kAheadSteps / kBlockSteps;

    // One baseband sample; true when it completed a step.
    bool push(ComplexSample sample);
    // A sample of the silence run after the input has ended (the channel filter's ring-down,
    // then zero): a step like any other, but the noise stays as the input left it. No input
    // says nothing of the band's noise, and a noise learned down in it would make marks of the
    // input's last noise, which the evidence reads kAheadSteps behind the newest step.
    bool push_after_input(ComplexSample sample);
    // Steps completed so far.
    uint64_t steps() const { return steps_; }

    // Sets the unit (dot length, in steps) the local amplitude is measured over and the
    // longest stretch summed coherently inside a mark (the phase of a fluttering signal
    // turns within a dash).
    void set_unit_steps(float unit_steps, int32_t coherent_steps);
    // The baseband's tone moved by -shift_hz (the channel was retuned), behind a channel
    // filter that delays it by `filter_delay_samples`: the followed offset moves with it, and
    // the phase the filter gives the tone at its new offset is taken out.
    void retuned_by(float shift_hz, float filter_delay_samples);

    // Log-likelihood ratio of "steps [end - length, end) are one mark" over "noise alone",
    // with the local amplitude and noise at `end`. `end` must lie at least kAheadSteps
    // behind steps() and `length` within the stored steps.
    float mark_log_ratio(uint64_t end, int32_t length) const;

    // Per-step noise power and the signal's per-step power near `end` (as used above).
    float noise_power() const { return noise_in_use_; }
    float signal_power() const { return signal_power_; }
    // The newest step's power.
    float last_step_power() const { return recent_power_[(steps_ + 7) % recent_power_.size()]; }
    // Fixes the local signal power for the next calls of mark_log_ratio at `end`.
    void prepare(uint64_t end);

private:
    bool push_step(ComplexSample sample, bool input_heard);
    std::complex<double> sum_between(uint64_t from, uint64_t to) const;
    void learn_noise();
    void update_block();
    void follow_tone();
    void set_tone_offset(double turn_per_step);

    std::array<std::complex<double>, kRingSteps> prefix_{}; // sum of steps before index
    std::complex<double> total_{};
    std::complex<double> step_sum_{};
    // The tone's offset inside the channel, followed on strong marks and turned back.
    std::complex<double> rotation_{1.0, 0.0};
    std::complex<double> turn_per_sample_{1.0, 0.0};
    std::complex<double> previous_step_{};
    double offset_per_step_ = 0.0; // radians
    int32_t step_phase_ = 0;
    uint64_t steps_ = 0;

    // Noise: a low quantile of the power over kNoiseSteps steps, on a log scale.
    std::array<float, 8> recent_power_{};
    float log_quantile_ = 0.0f;
    bool noise_started_ = false;
    float noise_power_ = 1e-12f;
    float noise_in_use_ = 1e-12f; // not below the signal's share

    float unit_steps_ = 10.0f;
    int32_t coherent_steps_ = 10;
    // Block maxima of the unit-long coherent power (signal part), ring by block index.
    std::array<float, kBlocks + 2> block_max_{};
    float current_block_max_ = 0.0f;
    float signal_power_ = 0.0f;
    float strongest_recent_ = 0.0f;
};

// log of the modified Bessel function I0, within 1e-4 of it over the whole range.
float log_bessel_i0(float x);

} // namespace velkor
