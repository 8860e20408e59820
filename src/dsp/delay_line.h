// Fixed delay: hands back each value a set number of samples after it went in.
#pragma once

#include <cstddef>
#include <vector>

namespace velkor {

class DelayLine {
public:
    // Sized once; the first `length_samples` outputs are 0.
    explicit DelayLine(size_t length_samples);

    // Stores `sample` and returns the one stored `length_samples` calls earlier.
    float process(float sample) {
        position_ = position_ + 1 == buffer_.size() ? 0 : position_ + 1;
        const float delayed = buffer_[position_];
        buffer_[position_] = sample;
        return delayed;
    }
    void reset();

    size_t length_samples() const { return buffer_.size(); }

private:
    std::vector<float> buffer_;
    size_t position_ = 0;
};

} // namespace velkor
