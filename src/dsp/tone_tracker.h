// Follows a slow drift of the wanted tone inside the channel: the baseband is turned back by
// the tracked offset before the matched filter, and the offset learns from the phase the
// matched filter's sum turns through over a step while a strong mark is on.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include "dsp/mixer.h"

namespace velkor {

class ToneTracker {
public:
    static constexpr int32_t kStepSamples = 32;
    // Only marks this far above the noise's root mean square (18 dB) teach: the noise alone
    // never reaches it through the matched filter, and the turn measured on weaker marks is
    // noisy enough to walk the offset away in a fade or towards a neighbour.
    static constexpr float kClearOfNoise = 8.0f;
    // and above this share of the signal level.
    static constexpr float kShareOfSignal = 0.5f;
    // Share of each step's measured turn taken over: a second of keying at 20 WPM moves the
    // offset most of the way, far faster than any drift.
    static constexpr float kLearnShare = 0.01f;
    // Half the widest channel: beyond it the tone has left the channel.
    static constexpr float kMaxOffsetHz = 70.0f;

    explicit ToneTracker(float sample_rate) : sample_rate_(sample_rate) {}

    // The baseband turned back by the offset tracked so far.
    ComplexSample turn_back(ComplexSample sample) {
        const std::complex<float> turned =
            std::complex<float>(sample.in_phase, sample.quadrature) * std::conj(rotation_);
        rotation_ *= step_;
        return {turned.real(), turned.imag()};
    }

    // The matched filter's sum after the turned-back sample, and whether it stands clear
    // of the noise.
    void follow(std::complex<float> sum, bool strong) {
        if (++phase_ < kStepSamples) return;
        phase_ = 0;
        if (strong && previous_strong_) {
            const float turn = std::arg(sum * std::conj(previous_sum_));
            offset_hz_ += kLearnShare * turn * sample_rate_ /
                          (2.0f * static_cast<float>(M_PI) * static_cast<float>(kStepSamples));
            offset_hz_ = std::clamp(offset_hz_, -kMaxOffsetHz, kMaxOffsetHz);
            step_ = std::polar(1.0f, 2.0f * static_cast<float>(M_PI) * offset_hz_ / sample_rate_);
        }
        // Kept on the unit circle against the rounding of the repeated products.
        rotation_ /= std::abs(rotation_);
        previous_sum_ = sum;
        previous_strong_ = strong;
    }

    float offset_hz() const { return offset_hz_; }

private:
    float sample_rate_;
    float offset_hz_ = 0.0f;
    std::complex<float> rotation_{1.0f, 0.0f};
    std::complex<float> step_{1.0f, 0.0f};
    std::complex<float> previous_sum_{};
    bool previous_strong_ = false;
    int32_t phase_ = 0;
};

} // namespace velkor
