// Watching the mains multiples near the channel, and judging which of them hold steady.
#include "dsp/hum_notch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sample_rate.h"
#include "dsp/biquad.h"

namespace velkor {

namespace {

constexpr std::array<float, 2> kMainsHz = {50.0f, 60.0f};
// Lines are measured over blocks of about 0.19 s: fine enough in frequency that a keyed tone
// 11 Hz away leaks little into a line's measure, short enough that a word space of keying
// on a multiple leaves a block nearly empty.
constexpr uint32_t kBlockSamples = 2048;
// Each block is measured in parts of 46 ms too: shorter than half a letter gap up to 40 WPM,
// so a keyed tone leaves some part of each stretch of 1.5 s (a letter at 12 WPM) empty.
constexpr uint32_t kPartsInBlock = 4;
constexpr uint32_t kPartsInStretch = 32;
// A line is steady when its weakest block of the last kSteadyBlocks is at least this share
// of its strongest: noise alone drops far below it. Once notched, a line stays until its
// weakest block falls below the second share.
constexpr float kSteadyShare = 0.3f;
constexpr float kUnsteadyShare = 0.2f;
// A line holds when no part of a stretch measures less than this share of its amplitude, in
// phase with it: a keyed tone on a multiple measures about nothing in its gaps. A keyed tone
// beside a line leaks into the parts' measure of it, but takes that much away only when
// stronger than the line, which then matters less.
constexpr float kHeldShare = 0.15f;
// A notched line is let through again the moment a part measures less than this share.
constexpr float kDroppedShare = 0.05f;
// A line keeps its phase: the amplitude, averaged over blocks with the phase, stays at least
// this share of the blocks' mean magnitude; noise and the leakage of keying turn at random.
constexpr float kCoherentShare = 0.7f;
// A line this near the channel frequency may be the tuned carrier itself.
constexpr float kTunedCarrierHz = 8.0f;
// Mains frequency is off its nominal by up to a few hundredths of a hertz, its harmonics by as
// many times more: each line follows its own, taking this share of each block's turn.
constexpr float kDriftLearnShare = 0.03f;
constexpr float kMaxDriftHz = 1.5f;
// Lines weaker than this share of the channel's power (20 dB below it) are left in.
constexpr float kLeastShareOfChannel = 0.01f;
// Share of each block's measure taken into the amplitude removed (about 0.6 s).
constexpr float kAmplitudeLearnShare = 0.3f;
// Lines are watched no nearer than this, however narrow the channel, and no farther than
// the second bound, however wide.
constexpr float kMinReachHz = 130.0f;
constexpr float kMaxReachHz = 300.0f;
// The lines are measured on every n-th sample, with the sampled rate four times the reach:
// the channel filter has removed what would fold onto them.
constexpr uint32_t kMaxDecimation = 16;

} // namespace

HumNotch::HumNotch() {
    restart_blocks();
    choose_lines();
}

uint32_t HumNotch::part_length() const {
    return kBlockSamples / kPartsInBlock / decimation_;
}

void HumNotch::set_channel_frequency_hz(float frequency_hz) {
    if (frequency_hz == channel_hz_) return;
    channel_hz_ = frequency_hz;
    choose_lines();
}

void HumNotch::set_bandwidth_hz(float bandwidth_hz) {
    if (bandwidth_hz == bandwidth_hz_) return;
    bandwidth_hz_ = bandwidth_hz;
    choose_lines();
}

void HumNotch::reset() {
    for (size_t i = 0; i < line_count_; ++i) {
        const float frequency_hz = lines_[i].frequency_hz;
        lines_[i] = Line{};
        lines_[i].frequency_hz = frequency_hz;
        set_steps(lines_[i]);
    }
    notched_count_ = 0;
    decimation_phase_ = 0;
    restart_blocks();
}

void HumNotch::restart_blocks() {
    part_fill_ = 0;
    parts_in_block_ = 0;
    parts_in_stretch_ = 0;
    block_power_ = 0.0f;
    for (size_t i = 0; i < line_count_; ++i) {
        lines_[i].part_sum = lines_[i].block_sum = {};
        lines_[i].weakest_part = std::numeric_limits<float>::infinity();
    }
}

void HumNotch::set_steps(Line& line) const {
    const float radians_per_sample =
        kTwoPi * (line.frequency_hz + line.drift_hz - channel_hz_) / kSampleRate;
    line.step = std::polar(1.0f, radians_per_sample);
    line.decimated_step = std::polar(1.0f, radians_per_sample * static_cast<float>(decimation_));
}

void HumNotch::choose_lines() {
    const float reach_hz = std::clamp(bandwidth_hz_, kMinReachHz, kMaxReachHz);
    const auto decimation = static_cast<uint32_t>(kSampleRate / (4.0f * reach_hz));
    const uint32_t new_decimation = std::clamp(decimation, 1u, kMaxDecimation);
    if (new_decimation != decimation_) {
        // The blocks under way were measured at the old pace: start them again.
        decimation_ = new_decimation;
        decimation_phase_ = 0;
        restart_blocks();
    }

    // Every multiple within reach, nearest first; 300 Hz is a multiple of both.
    std::array<float, 2 * kMaxLines> wanted{};
    size_t wanted_count = 0;
    for (const float mains_hz : kMainsHz) {
        const float lowest = std::max(1.0f, std::ceil((channel_hz_ - reach_hz) / mains_hz));
        for (float order = lowest; order * mains_hz <= channel_hz_ + reach_hz; ++order) {
            const float line_hz = order * mains_hz;
            const bool twice = std::find(wanted.begin(), wanted.begin() + wanted_count, line_hz) !=
                               wanted.begin() + wanted_count;
            if (!twice && wanted_count < wanted.size()) wanted[wanted_count++] = line_hz;
        }
    }
    std::sort(wanted.begin(), wanted.begin() + wanted_count, [&](float a, float b) {
        return std::fabs(a - channel_hz_) < std::fabs(b - channel_hz_);
    });
    wanted_count = std::min(wanted_count, kMaxLines);

    // A line still within reach keeps what was measured on it: its phase runs on with the
    // mixer's, so only its step changes.
    std::array<Line, kMaxLines> kept{};
    for (size_t w = 0; w < wanted_count; ++w) {
        const auto old =
            std::find_if(lines_.begin(), lines_.begin() + line_count_,
                         [&](const Line& line) { return line.frequency_hz == wanted[w]; });
        if (old != lines_.begin() + line_count_) kept[w] = *old;
        kept[w].frequency_hz = wanted[w];
        set_steps(kept[w]);
    }
    lines_ = kept;
    line_count_ = wanted_count;
    list_notched();
}

void HumNotch::observe(ComplexSample sample) {
    const std::complex<float> value(sample.in_phase, sample.quadrature);
    for (size_t i = 0; i < line_count_; ++i) {
        Line& line = lines_[i];
        // A notched line's rotation moves every sample already.
        if (!line.notched) line.rotation *= line.decimated_step;
        line.part_sum += value * std::conj(line.rotation);
    }
    block_power_ += std::norm(value);
    if (++part_fill_ >= part_length()) end_part();
}

void HumNotch::end_part() {
    const float part_length = static_cast<float>(part_fill_);
    bool dropped = false;
    for (size_t i = 0; i < line_count_; ++i) {
        Line& line = lines_[i];
        const float power = std::norm(line.amplitude);
        const float in_phase = (line.part_sum * std::conj(line.amplitude)).real() / part_length;
        const float share = power > 0.0f ? in_phase / power : 0.0f;
        line.weakest_part = std::min(line.weakest_part, share);
        // A notched line that drops out is keying after all (a carrier that starts to send):
        // it is let through at once.
        if (line.notched && share < kDroppedShare) {
            line.notched = line.steady = false;
            dropped = true;
        }
        line.block_sum += line.part_sum;
        line.part_sum = {};
    }
    if (dropped) list_notched();
    part_fill_ = 0;
    if (++parts_in_stretch_ >= kPartsInStretch) end_stretch();
    if (++parts_in_block_ >= kPartsInBlock) end_block();
}

void HumNotch::end_stretch() {
    for (size_t i = 0; i < line_count_; ++i) {
        Line& line = lines_[i];
        line.held_in_stretch = {line.held_in_stretch[1], line.weakest_part >= kHeldShare};
        line.weakest_part = std::numeric_limits<float>::infinity();
    }
    parts_in_stretch_ = 0;
}

void HumNotch::end_block() {
    const float block_length = static_cast<float>(parts_in_block_ * part_length());
    const float channel_power = block_power_ / block_length;
    block_power_ = 0.0f;
    parts_in_block_ = 0;
    for (size_t i = 0; i < line_count_; ++i) {
        Line& line = lines_[i];
        const std::complex<float> measured = line.block_sum / block_length;
        line.block_sum = {};
        if (line.blocks_seen > 0 && follows_drift(line, measured, channel_power)) {
            // The turn from the last block's measure is what the mains frequency is off.
            const float turn = std::arg(measured * std::conj(line.last_measure));
            const float block_seconds =
                block_length * static_cast<float>(decimation_) / kSampleRate;
            line.drift_hz =
                std::clamp(line.drift_hz + kDriftLearnShare * turn / (kTwoPi * block_seconds),
                           -kMaxDriftHz, kMaxDriftHz);
            set_steps(line);
        }
        line.last_measure = measured;
        line.magnitudes[line.blocks_seen % kSteadyBlocks] = std::abs(measured);
        line.amplitude = line.blocks_seen == 0
                             ? measured
                             : line.amplitude + kAmplitudeLearnShare * (measured - line.amplitude);
        ++line.blocks_seen;
        // Kept on the unit circle against the rounding of the repeated products.
        line.rotation /= std::abs(line.rotation);
        judge(line);
    }
    // A steady line where the channel is tuned is the carrier the operator tuned to, unless
    // another steady multiple of the same mains frequency shows it to be part of a hum comb.
    for (size_t i = 0; i < line_count_; ++i) {
        Line& line = lines_[i];
        const bool loud = std::norm(line.amplitude) >= kLeastShareOfChannel * channel_power;
        const bool tuned = std::fabs(line.frequency_hz - channel_hz_) <= kTunedCarrierHz;
        line.notched = line.steady && loud && (!tuned || has_steady_sibling(i));
    }
    list_notched();
}

bool HumNotch::follows_drift(const Line& line, std::complex<float> measured,
                             float channel_power) const {
    // Only a line that stands clear, measured alike in both blocks: keying leaks in at random.
    const float magnitude = std::abs(measured);
    const float last = std::abs(line.last_measure);
    return std::norm(line.amplitude) >= kLeastShareOfChannel * channel_power &&
           magnitude >= kSteadyShare * last && last >= kSteadyShare * magnitude;
}

bool HumNotch::has_steady_sibling(size_t index) const {
    const auto multiple_of = [](float line_hz, float mains_hz) {
        return std::fmod(line_hz, mains_hz) == 0.0f;
    };
    for (size_t j = 0; j < line_count_; ++j) {
        if (j == index || !lines_[j].steady) continue;
        for (const float mains_hz : kMainsHz)
            if (multiple_of(lines_[index].frequency_hz, mains_hz) &&
                multiple_of(lines_[j].frequency_hz, mains_hz))
                return true;
    }
    return false;
}

void HumNotch::list_notched() {
    notched_count_ = 0;
    for (size_t i = 0; i < line_count_; ++i)
        if (lines_[i].notched) notched_[notched_count_++] = i;
}

void HumNotch::judge(Line& line) {
    if (line.blocks_seen < kSteadyBlocks) return;
    const auto [weakest, strongest] =
        std::minmax_element(line.magnitudes.begin(), line.magnitudes.end());
    if (!(*strongest > 0.0f)) {
        line.steady = false;
        return;
    }
    const float share = *weakest / *strongest;
    float magnitude_sum = 0.0f;
    for (const float magnitude : line.magnitudes) magnitude_sum += magnitude;
    const bool coherent = std::abs(line.amplitude) >=
                          kCoherentShare * magnitude_sum / static_cast<float>(kSteadyBlocks);
    const bool holds = line.held_in_stretch[0] && line.held_in_stretch[1];
    const bool held = line.held_in_stretch[0] || line.held_in_stretch[1];
    line.steady = coherent &&
                  (line.steady ? share >= kUnsteadyShare && held : share >= kSteadyShare && holds);
}

} // namespace velkor
