// Stream conversion of any input rate to the engine rate: low-pass, then linear interpolation.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "base/sample_rate.h"
#include "dsp/biquad.h"

namespace velkor {

class Resampler {
public:
    Resampler(float input_rate_hz, float output_rate_hz);

    // Consumes all of `input` and appends the outputs that fall due. The phase carries
    // over, so feeding a signal in blocks of any size gives the same output as one call.
    void process(std::span<const float> input, std::vector<float>& output);
    // Starts again as new: the filter empty, the next output on the next input sample.
    void reset();

    // Input samples per output sample.
    double ratio() const { return ratio_; }

private:
    double ratio_ = 1.0;
    double phase_ = 0.0; // next output instant, in input samples after the previous input sample
    std::array<Biquad, 4> sections_{};
    float last_ = 0.0f; // previous input sample after filtering
};

} // namespace velkor
