/*
 * Mixes one signal down to 0 Hz, low-passes both components and turns them into an envelope with
 * two adjacent moving averages. Each sample runs through the whole chain in one process call,
 * which also hands back an older average from a delay line. The envelope ring and its running sums
 * must agree, so a new window length clears them together.
 */
#include "dsp/channel_filter.h"

#include <algorithm>
#include <cmath>

#include "dsp/spectrum_analyzer.h"

namespace velkor {

ChannelFilter::ChannelFilter(float frequency_hz, float bandwidth_hz) : frequency(frequency_hz) {
    design(bandwidth_hz);
}

void ChannelFilter::design(float bandwidth_hz) {
    bandwidth_applied = bandwidth_hz;
    // The low-pass cut-off is half the bandwidth: the pass band around the tone is B wide.
    const auto sections = design_butterworth_lowpass(0.5f * bandwidth_hz / kSampleRate);
    in_phase_sections = sections;
    quadrature_sections = sections;
}

void ChannelFilter::set_burst_window(uint32_t lpm) {
    burst_lpm_applied = lpm;
    const float rounded = std::round(52920.004f / static_cast<float>(lpm));
    // At 200 LPM, 264.6 rounds to 265 and halves to 132 samples; at 6 LPM and below the cap holds
    // the window at 4094.
    window_len = std::max(static_cast<uint32_t>(std::min(rounded, 8188.0f)) / 2, 2u);
    std::fill(envelope_ring.begin(), envelope_ring.end(), 0.0f);
    sum_current = 0.0;
    sum_previous = 0.0;
}

ChannelSample ChannelFilter::process(float x) {
    phase += frequency * kTwoPi / kSampleRate;
    if (phase > kTwoPi) phase -= kTwoPi;
    const float s = std::sin(phase);
    const float c = std::cos(phase);

    float i = x * c;
    float q = -x * s;
    for (Biquad& section : in_phase_sections) i = section.process(i);
    for (Biquad& section : quadrature_sections) q = section.process(q);

    // A tone of amplitude a at the mixer frequency leaves a magnitude of a/2 in the pass band, so
    // doubling reads a.
    const float e = 2.0f * std::sqrt(i * i + q * q);

    constexpr uint32_t mask = kRingLength - 1;
    ring_index = (ring_index + 1) & mask;
    envelope_ring[ring_index] = e;
    const float leaving_current = envelope_ring[(ring_index - window_len) & mask];
    const float leaving_previous = envelope_ring[(ring_index - 2 * window_len) & mask];
    sum_current += static_cast<double>(e) - leaving_current;
    sum_previous += static_cast<double>(leaving_current) - leaving_previous;
    const double g = window_len;
    const float a = static_cast<float>(std::max(sum_current / g, 0.0));
    const float b = static_cast<float>(std::max(sum_previous / g, 0.0));
    envelope = a;

    delay_index = (delay_index + 1) & mask;
    // Read before the slot is overwritten: it still holds the value stored 8192 calls ago.
    const float decision = delay_line[delay_index];
    delay_line[delay_index] = b;

    return {i, q, a, b, decision};
}

} // namespace velkor
