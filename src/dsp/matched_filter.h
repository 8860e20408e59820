// A running complex sum over about one dot of baseband: the matched filter for a
// rectangular keying element. Its nulls, 1/length apart, also reject close neighbours.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>

#include "dsp/mixer.h"

namespace velkor {

class MatchedFilter {
public:
    static constexpr size_t kRingSize = 4096;
    // A dot at about 3.2 WPM; the ring keeps one sample more than the longest window.
    static constexpr size_t kMaxLength = kRingSize - 1;

    // Takes a new window length (held within 1..kMaxLength). The sums are rebuilt from the
    // stored samples, so the output carries on without a gap.
    void set_length(size_t length);
    size_t length() const { return length_; }

    // The envelope of the mean over the last `length` samples: a steady sine of amplitude a
    // at the channel frequency reads a, the same units as the classic envelope.
    float process(ComplexSample sample) {
        ring_[index_] = sample;
        const ComplexSample& leaving = ring_[(index_ + kRingSize - length_) % kRingSize];
        sum_in_phase_ += static_cast<double>(sample.in_phase) - leaving.in_phase;
        sum_quadrature_ += static_cast<double>(sample.quadrature) - leaving.quadrature;
        index_ = (index_ + 1) % kRingSize;
        const double magnitude_squared =
            sum_in_phase_ * sum_in_phase_ + sum_quadrature_ * sum_quadrature_;
        return static_cast<float>(scale_ * std::sqrt(magnitude_squared));
    }

    // The complex sum over the window (unscaled): its phase follows the tone's.
    std::complex<float> sum() const {
        return {static_cast<float>(sum_in_phase_), static_cast<float>(sum_quadrature_)};
    }

private:
    std::array<ComplexSample, kRingSize> ring_{};
    size_t index_ = 0; // the slot the next sample goes to
    size_t length_ = 1;
    double sum_in_phase_ = 0.0;
    double sum_quadrature_ = 0.0;
    double scale_ = 2.0; // twice the mean's magnitude, as for the classic envelope
};

} // namespace velkor
