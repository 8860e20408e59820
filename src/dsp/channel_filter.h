// Mixer, channel low-pass, envelope and burst filter of one decoded signal.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/biquad.h"

namespace velkor {

// What the filter hands on for one input sample.
struct ChannelSample {
    float in_phase;         // low-pass output I
    float quadrature;       // low-pass output Q
    float average;          // A: mean envelope of the last window_len samples
    float previous_average; // B: mean envelope of the window before that
    float decision;         // B as it was 8192 samples ago
};

struct ChannelFilter {
    static constexpr uint32_t kRingLength = 8192;

    float frequency = 0.0f; // Hz; written directly by tuning, AFC and skimmer tracking
    float phase = 0.0f;     // mixer phase, radians in [0, 2π]
    std::array<Biquad, 2> in_phase_sections{};
    std::array<Biquad, 2> quadrature_sections{};
    float bandwidth_applied = 0.0f;
    uint32_t burst_lpm_applied = 0; // 0 so the first settings always compute the window
    std::vector<float> envelope_ring = std::vector<float>(kRingLength, 0.0f);
    uint32_t ring_index = 0;
    uint32_t window_len = 64;
    double sum_current = 0.0;
    double sum_previous = 0.0;
    float envelope = 0.0f; // A of the last sample
    std::vector<float> delay_line = std::vector<float>(kRingLength, 0.0f);
    uint32_t delay_index = 0;

    ChannelFilter(float frequency_hz, float bandwidth_hz);

    // Redesigns the low-pass for a bandwidth (states restart at 0).
    void design(float bandwidth_hz);
    // Sets the moving-average length for burst speed `lpm` and empties the averages.
    void set_burst_window(uint32_t lpm);

    ChannelSample process(float x);
};

} // namespace velkor
