// Stream conversion of any input rate to the engine rate: low-pass, then linear interpolation.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "base/sample_rate.h"
#include "dsp/biquad.h"

namespace velkor {

struct Resampler {
    double ratio = 1.0; // input rate / output rate
    double phase = 0.0; // next output instant, in input samples after the previous input sample
    std::array<Biquad, 4> sections{};
    float last = 0.0f; // previous input sample after filtering

    Resampler(float input_rate, float output_rate);

    // Consumes all of `input` and appends the outputs that fall due. The phase carries
    // over, so feeding a signal in blocks of any size gives the same output as one call.
    void process(std::span<const float> input, std::vector<float>& output);
};

} // namespace velkor
