// Running sums of the stepped baseband, the noise and local signal power, and the mark
// likelihood over a run of steps: a mixture of a steady carrier of the local amplitude
// (Rician) and a fading one of that mean power (Rayleigh), each coherent stretch apart.
#include "dsp/keying_evidence.h"

#include <algorithm>
#include <cmath>

#include "base/sample_rate.h"

namespace velkor {

namespace {

// The noise is read as this low quantile of the power over eight steps: with a signal
// keyed about half of the time, the quantile still lies within the noise's own spread.
constexpr float kNoiseQuantile = 0.1f;
constexpr float kQuantileStep = 0.03f; // natural log per step: follows a falling noise fast
// The tenth percentile of eight steps' mean power of noise alone, in units of its mean, a
// little raised by the marks that fall below it at low signal-to-noise ratios.
constexpr float kQuantileOfMean = 0.62f;
// Power below this is digital silence: the noise estimate does not learn from it.
constexpr double kSilentPower = 1e-24;
// The local signal power: the second strongest of the blocks nearby (the strongest may be a
// crest of noise on a mark). Where most of them are silence, a lower rank would read a new
// signal's first marks far below their height.
constexpr size_t kSignalRankFromTop = 2;
// No signal weaker than this (per step, over the noise: about -14 dB in 2500 Hz) is looked
// for; noise alone would otherwise teach a signal of its own crests.
constexpr float kWeakestSignal = 0.6f;
// The signal-to-noise ratio per step is taken as no better than 30 dB (+10 dB in 2500 Hz reads
// about 23 dB a step): a clean signal's gaps are digital silence, where the filters' ringing
// would read as marks, and the likelihoods stay where the length and character priors count.
constexpr float kHighestSignalToNoise = 1e-3f;
// Measured against the strongest signal of the last seconds, so the digital silence after a
// transmission keeps the noise it had (a time constant of 10 s).
constexpr float kStrongestDecayPerStep = 1.0f - 1.0f / 1720.0f;
// Nor is any noise weaker than this (a step's power, 120 dB below a full-scale tone's): in
// digital silence the filters' ringing and the rounding would otherwise read as marks.
constexpr float kLowestNoisePower = 1e-9f;
// The mark's amplitude as shares of the local one, equally likely: the local level is read
// from the strongest marks nearby, and a fade or a noisy reading moves it.
constexpr std::array<double, 5> kAmplitudeScales = {0.25, 0.4, 0.6, 0.8, 1.05};

// The tone's drift is followed from steps at half the signal's power or more while the signal
// stands this far above the noise (15 dB a step, about +2 dB in 2500 Hz), each moving the
// offset by this share of the turn it shows; the marks are summed coherently, so a tone a
// hertz off loses a dash at 12 WPM.
constexpr double kToneClearOfNoise = 30.0;
constexpr double kToneShareOfSignal = 0.5;
constexpr double kToneShare = 0.02;
// Half the widest channel (70 Hz) as a turn per step.
constexpr double kMostTurnPerStep =
    2.0 * M_PI * 70.0 * KeyingEvidence::kStepSamples / static_cast<double>(kSampleRateHz);

} // namespace

float log_bessel_i0(float x) {
    x = std::fabs(x);
    if (x < 3.75f) {
        const float t = (x / 3.75f) * (x / 3.75f);
        return std::log1p(
            t * (3.5156229f +
                 t * (3.0899424f +
                      t * (1.2067492f + t * (0.2659732f + t * (0.0360768f + t * 0.0045813f))))));
    }
    const float t = 3.75f / x;
    const float polynomial =
        0.39894228f +
        t * (0.01328592f +
             t * (0.00225319f +
                  t * (-0.00157565f +
                       t * (0.00916281f +
                            t * (-0.02057706f +
                                 t * (0.02635537f + t * (-0.01647633f + t * 0.00392377f)))))));
    return x - 0.5f * std::log(x) + std::log(polynomial);
}

bool KeyingEvidence::push(ComplexSample sample) {
    return push_step(sample, true);
}

bool KeyingEvidence::push_after_input(ComplexSample sample) {
    return push_step(sample, false);
}

bool KeyingEvidence::push_step(ComplexSample sample, bool input_heard) {
    step_sum_ += std::complex<double>(sample.in_phase, sample.quadrature) * rotation_;
    rotation_ *= turn_per_sample_;
    if (++step_phase_ < kStepSamples) return false;
    step_phase_ = 0;
    follow_tone();
    recent_power_[steps_ % recent_power_.size()] = static_cast<float>(std::norm(step_sum_));
    total_ += step_sum_;
    step_sum_ = {};
    ++steps_;
    prefix_[steps_ % kRingSteps] = total_;
    if (input_heard) learn_noise();
    update_block();
    return true;
}

void KeyingEvidence::follow_tone() {
    // Only full-height marks of a signal well clear of the noise: on weaker ones the turn
    // measured is mostly the noise's.
    const double clear = kToneShareOfSignal * signal_power_;
    const bool strong = signal_power_ > kToneClearOfNoise * noise_in_use_;
    if (strong && std::norm(step_sum_) > clear && std::norm(previous_step_) > clear) {
        const double turn = std::arg(step_sum_ * std::conj(previous_step_));
        set_tone_offset(offset_per_step_ + kToneShare * turn);
    }
    rotation_ /= std::abs(rotation_); // kept on the unit circle against rounding
    previous_step_ = step_sum_;
}

void KeyingEvidence::retuned_by(float shift_hz, float filter_delay_samples) {
    set_tone_offset(offset_per_step_ - 2.0 * M_PI * shift_hz * kStepSamples / kSampleRate);
    // The channel filter turns a tone f hertz off 0 Hz by about 2 pi f times its delay: the
    // change of that turn at the tone's new offset is taken out at once, or it would break the
    // coherent sum of a mark across the retune (70 degrees for an AFC step of 33 Hz onto a
    // signal, enough to lose a dash's evidence).
    rotation_ *= std::polar(1.0, -2.0 * M_PI * shift_hz * filter_delay_samples / kSampleRate);
}

void KeyingEvidence::set_tone_offset(double turn_per_step) {
    offset_per_step_ = std::clamp(turn_per_step, -kMostTurnPerStep, kMostTurnPerStep);
    turn_per_sample_ = std::polar(1.0, -offset_per_step_ / kStepSamples);
}

void KeyingEvidence::set_unit_steps(float unit_steps, int32_t coherent_steps) {
    unit_steps_ = std::max(unit_steps, 1.0f);
    coherent_steps_ = std::max(coherent_steps, 1);
}

std::complex<double> KeyingEvidence::sum_between(uint64_t from, uint64_t to) const {
    return prefix_[to % kRingSteps] - prefix_[from % kRingSteps];
}

void KeyingEvidence::learn_noise() {
    if (steps_ < recent_power_.size()) return;
    double mean = 0.0;
    for (const float power : recent_power_) mean += power;
    mean /= static_cast<double>(recent_power_.size());
    const float log_power = static_cast<float>(std::log(std::max(mean, kSilentPower)));
    if (!noise_started_) {
        log_quantile_ = log_power;
        noise_started_ = true;
    } else {
        log_quantile_ +=
            kQuantileStep * (kNoiseQuantile - (log_power < log_quantile_ ? 1.0f : 0.0f));
    }
    noise_power_ = std::exp(log_quantile_) / kQuantileOfMean;
}

void KeyingEvidence::update_block() {
    const int32_t unit = std::max(1, static_cast<int32_t>(std::lround(unit_steps_)));
    if (steps_ >= static_cast<uint64_t>(unit)) {
        const double length = unit;
        const double power = std::norm(sum_between(steps_ - static_cast<uint64_t>(unit), steps_));
        const float signal =
            static_cast<float>((power - length * noise_power_) / (length * length));
        current_block_max_ = std::max(current_block_max_, signal);
    }
    if (steps_ % kBlockSteps != 0) return;
    block_max_[(steps_ / kBlockSteps) % block_max_.size()] = current_block_max_;
    current_block_max_ = 0.0f;
}

void KeyingEvidence::prepare(uint64_t end) {
    // Blocks ending within kAheadSteps of `end` either side, all completed.
    std::array<float, kBlocks> nearby{};
    const uint64_t last_block = (end + kAheadSteps) / kBlockSteps;
    size_t count = 0;
    for (uint64_t block = last_block; block > 0 && count < kBlocks; --block, ++count)
        nearby[count] = block_max_[block % block_max_.size()];
    const size_t rank = count > kSignalRankFromTop ? count - kSignalRankFromTop : 0;
    float signal = 0.0f;
    if (count > 0) {
        std::nth_element(nearby.begin(), nearby.begin() + static_cast<std::ptrdiff_t>(rank),
                         nearby.begin() + static_cast<std::ptrdiff_t>(count));
        signal = nearby[std::min(rank, count - 1)];
    }
    strongest_recent_ = std::max(signal, strongest_recent_ * kStrongestDecayPerStep);
    noise_in_use_ =
        std::max({noise_power_, kHighestSignalToNoise * strongest_recent_, kLowestNoisePower});
    signal_power_ = std::max(signal, kWeakestSignal * noise_in_use_);
}

float KeyingEvidence::mark_log_ratio(uint64_t end, int32_t length) const {
    const int32_t pieces = (length + coherent_steps_ - 1) / coherent_steps_;
    const double noise = noise_in_use_;
    const double amplitude = std::sqrt(static_cast<double>(signal_power_));
    // One carrier over the whole mark whose amplitude is the local one or a fade's share of
    // it; the phase is free from one coherent piece to the next.
    std::array<double, kAmplitudeScales.size()> scores{};
    uint64_t from = end - static_cast<uint64_t>(length);
    for (int32_t piece = 0; piece < pieces; ++piece) {
        const uint64_t to = from + static_cast<uint64_t>((length * (piece + 1)) / pieces) -
                            static_cast<uint64_t>((length * piece) / pieces);
        const double steps = static_cast<double>(to - from);
        const double magnitude = std::abs(sum_between(from, to));
        for (size_t k = 0; k < kAmplitudeScales.size(); ++k) {
            const double scaled = kAmplitudeScales[k] * amplitude;
            scores[k] += -steps * scaled * scaled / noise +
                         log_bessel_i0(static_cast<float>(2.0 * scaled * magnitude / noise));
        }
        from = to;
    }
    const double high = *std::max_element(scores.begin(), scores.end());
    double total = 0.0;
    for (const double score : scores) total += std::exp(score - high);
    return static_cast<float>(high + std::log(total / static_cast<double>(scores.size())));
}

} // namespace velkor
