// A fixed delay, so the decision compares a sample with what came after it.
#include "dsp/delay_line.h"

#include <algorithm>

namespace velkor {

DelayLine::DelayLine(size_t length_samples) : buffer_(std::max<size_t>(length_samples, 1), 0.0f) {}

void DelayLine::reset() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    position_ = 0;
}

} // namespace velkor
