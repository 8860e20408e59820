// Any device or file rate to the processing rate: low-pass, then linear interpolation.
#include "dsp/resampler.h"

#include <algorithm>

#include "dsp/linear_interpolation.h"

namespace velkor {

namespace {

// Below this ratio aliasing is negligible and the filter would only colour the signal.
constexpr double kFilterAboveRatio = 1.01;

} // namespace

Resampler::Resampler(float input_rate_hz, float output_rate_hz)
    : ratio_(static_cast<double>(input_rate_hz) / static_cast<double>(output_rate_hz)) {
    const float cutoff_hz = std::min(0.45f * input_rate_hz, 0.42f * output_rate_hz);
    const std::array<Biquad, 2> lowpass = design_butterworth_lowpass(cutoff_hz / input_rate_hz);
    // The fourth-order Butterworth twice over: steep enough to keep 48 kHz aliases out.
    sections_ = {lowpass[0], lowpass[1], lowpass[0], lowpass[1]};
}

void Resampler::reset() {
    phase_ = 0.0;
    last_ = 0.0f;
    for (Biquad& section : sections_) section.z1 = section.z2 = 0.0f;
}

void Resampler::process(std::span<const float> input, std::vector<float>& output) {
    const bool filtering = ratio_ > kFilterAboveRatio;
    // Room for every output that can fall due, written by index: a file is converted block
    // after block, and a push per sample would cost more than the interpolation itself.
    size_t written = output.size();
    output.resize(written + static_cast<size_t>(static_cast<double>(input.size()) / ratio_) + 2);
    for (const float x : input) {
        float v = x;
        if (filtering)
            for (Biquad& section : sections_) v = section.process(v);
        while (phase_ <= 1.0) {
            if (written == output.size()) output.resize(written + 16);
            output[written++] = interpolate_linear(last_, v, phase_);
            phase_ += ratio_;
        }
        phase_ -= 1.0;
        last_ = v;
    }
    output.resize(written);
}

} // namespace velkor
