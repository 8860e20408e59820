// Rebuilding the matched filter's sums when the measured speed gives it a new length.
#include "dsp/matched_filter.h"

#include <algorithm>

namespace velkor {

void MatchedFilter::set_length(size_t length) {
    length_ = std::clamp<size_t>(length, 1, kMaxLength);
    scale_ = 2.0 / static_cast<double>(length_);
    sum_in_phase_ = 0.0;
    sum_quadrature_ = 0.0;
    // The samples that entered the window last: the slots just before the next one.
    for (size_t back = 1; back <= length_; ++back) {
        const ComplexSample& stored = ring_[(index_ + kRingSize - back) % kRingSize];
        sum_in_phase_ += stored.in_phase;
        sum_quadrature_ += stored.quadrature;
    }
}

} // namespace velkor
