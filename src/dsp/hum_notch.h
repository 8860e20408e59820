// Removes steady mains-hum lines from a channel's baseband. Mains hum stands at multiples of
// 50 or 60 Hz and never keys: each such multiple within reach of the channel is watched, and
// only one whose level and phase have held steady for seconds, never dropping out for a
// moment, is subtracted, as a line of the amplitude and phase measured on it (its frequency
// followed as the mains frequency wanders). A keyed tone on a multiple is gone in its own
// gaps and is left alone; so is a steady carrier where the channel is tuned, unless another
// steady multiple shows it to be part of a hum comb. While no line is notched the baseband
// passes unchanged.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "dsp/mixer.h"

namespace velkor {

class HumNotch {
public:
    static constexpr size_t kMaxLines = 12;
    // The measured blocks a line must have held steady through (about 3 s).
    static constexpr size_t kSteadyBlocks = 16;

    HumNotch();

    // The frequency the channel's mixer brings to 0 Hz; the watched lines move with it.
    void set_channel_frequency_hz(float frequency_hz);
    // The channel's pass band: lines up to about this far from the channel frequency (and at
    // least two multiples of either mains frequency) are watched.
    void set_bandwidth_hz(float bandwidth_hz);

    // One baseband sample (the channel filter's output) without the steady lines.
    ComplexSample process(ComplexSample sample) {
        for (size_t n = 0; n < notched_count_; ++n)
            lines_[notched_[n]].rotation *= lines_[notched_[n]].step;
        if (++decimation_phase_ >= decimation_) {
            decimation_phase_ = 0;
            observe(sample);
        }
        for (size_t n = 0; n < notched_count_; ++n) {
            const Line& line = lines_[notched_[n]];
            const std::complex<float> hum = line.amplitude * line.rotation;
            sample.in_phase -= hum.real();
            sample.quadrature -= hum.imag();
        }
        return sample;
    }

    // Forgets every line measured; the channel frequency and bandwidth stay.
    void reset();

    // The multiples of 50 or 60 Hz being removed now, in Hz.
    size_t notched_count() const { return notched_count_; }
    float notched_hz(size_t n) const { return lines_[notched_[n]].frequency_hz; }

private:
    struct Line {
        float frequency_hz = 0.0f; // the multiple of the mains frequency
        float drift_hz = 0.0f;     // how far the line stands off it
        // The line's phase turn at the current sample, relative to the channel frequency.
        std::complex<float> rotation{1.0f, 0.0f};
        std::complex<float> step{1.0f, 0.0f};           // per sample
        std::complex<float> decimated_step{1.0f, 0.0f}; // per observed sample
        std::complex<float> part_sum{};                 // over the current part of a block
        std::complex<float> block_sum{};                // over the parts before it
        std::complex<float> amplitude{};                // of the line as it stands in the baseband
        std::complex<float> last_measure{};             // the last block's measure
        std::array<float, kSteadyBlocks> magnitudes{};
        size_t blocks_seen = 0;
        // The weakest part of the current stretch, as a share of the amplitude, and whether
        // the line held through the last two stretches.
        float weakest_part = 0.0f;
        std::array<bool, 2> held_in_stretch{};
        bool steady = false; // by its own measures
        bool notched = false;
    };

    void restart_blocks();
    uint32_t part_length() const; // observed samples
    void observe(ComplexSample sample);
    void end_part();
    void end_block();
    void end_stretch();
    void judge(Line& line);
    bool follows_drift(const Line& line, std::complex<float> measured, float channel_power) const;
    bool has_steady_sibling(size_t index) const;
    void list_notched();
    void choose_lines();
    void set_steps(Line& line) const;

    std::array<Line, kMaxLines> lines_{};
    size_t line_count_ = 0;
    std::array<size_t, kMaxLines> notched_{}; // indexes into lines_
    size_t notched_count_ = 0;
    float channel_hz_ = 0.0f;
    float bandwidth_hz_ = 140.0f;
    uint32_t decimation_ = 1;
    uint32_t decimation_phase_ = 0;
    uint32_t part_fill_ = 0; // observed samples in the current part of a block
    uint32_t parts_in_block_ = 0;
    uint32_t parts_in_stretch_ = 0;
    float block_power_ = 0.0f; // the channel's, summed over the current block
};

} // namespace velkor
