// Any device or file rate to the processing rate: low-pass, then linear interpolation.
#include "dsp/resampler.h"

#include <algorithm>

#include "dsp/linear_interpolation.h"

namespace velkor {

namespace {

// Below this ratio aliasing is negligible and the filter would only colour the signal.
constexpr double kFilterAboveRatio = 1.01;

} // namespace

Resampler::Resampler(float input_rate, float output_rate)
    : ratio(static_cast<double>(input_rate) / static_cast<double>(output_rate)) {
    const float cutoff_hz = std::min(0.45f * input_rate, 0.42f * output_rate);
    const std::array<Biquad, 2> lowpass = design_butterworth_lowpass(cutoff_hz / input_rate);
    // The fourth-order Butterworth twice over: steep enough to keep 48 kHz aliases out.
    sections = {lowpass[0], lowpass[1], lowpass[0], lowpass[1]};
}

void Resampler::process(std::span<const float> input, std::vector<float>& output) {
    const bool filtering = ratio > kFilterAboveRatio;
    // Room for every output that can fall due, written by index: a file is converted block
    // after block, and a push per sample would cost more than the interpolation itself.
    size_t written = output.size();
    output.resize(written + static_cast<size_t>(static_cast<double>(input.size()) / ratio) + 2);
    for (const float x : input) {
        float v = x;
        if (filtering)
            for (Biquad& section : sections) v = section.process(v);
        while (phase <= 1.0) {
            if (written == output.size()) output.resize(written + 16);
            output[written++] = interpolate_linear(last, v, phase);
            phase += ratio;
        }
        phase -= 1.0;
        last = v;
    }
    output.resize(written);
}

} // namespace velkor
