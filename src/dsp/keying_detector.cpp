// Noise and peak statistics, the threshold, the squelch and the key integrator.
#include "dsp/keying_detector.h"

#include <algorithm>

namespace velkor {

void KeyingDetector::set_key_limit(uint32_t burst_lpm) {
    // Adding half the divisor rounds the division to nearest: 90 gives 35045 / 90 = 389, not 388.
    // The floor of 1 matters: at a limit of 0 the key would stay down for good.
    key_limit_ = static_cast<int32_t>(std::max((burst_lpm / 2 + 35000) / burst_lpm, 1u));
    key_integrator_ = std::min(key_integrator_, key_limit_);
}

void KeyingDetector::reset() {
    // Saved first, because the assignment below puts every field back to its default.
    const int32_t limit = key_limit_;
    const bool open = squelch_open_;
    *this = KeyingDetector{};
    key_limit_ = limit;
    squelch_open_ = open;
}

void KeyingDetector::end_statistics_block() {
    statistics_counter_ = 0;
    // A block without noise samples keeps the last level.
    if (noise_count_ > 0)
        noise_level_ = static_cast<float>(noise_sum_ / noise_count_) * kNoiseLevelOverMean;
    noise_sum_ = 0.0;
    noise_count_ = 0;
    recent_index_ = (recent_index_ + 1) % 4;
    recent_maxima_[recent_index_] = block_max_;
    block_max_ = 0.0f;
    // Rebuilt from the ring, so a loud block stops counting once four newer ones have ended.
    recent_peak_ = 0.0f;
    for (float maximum : recent_maxima_) recent_peak_ = std::max(recent_peak_, maximum);
}

void KeyingDetector::update_threshold(const DecoderParams& params) {
    if (!params.auto_threshold) {
        threshold_ = params.manual_threshold;
        return;
    }
    float noise = noise_level_;
    if (params.noise_limit) noise = std::max(noise, *params.noise_limit);
    // Noise 0.1 and peak 0.4 give 0.199; the threshold never falls below the noise.
    threshold_ = peak_level_ < noise ? noise : noise + 0.33f * (peak_level_ - noise);
}

KeyingDecision KeyingDetector::process(float average, float previous_average, float decision_level,
                                       const DecoderParams& params) {
    // Runs before this sample is counted, so the sample falls into the new block.
    if (++statistics_counter_ > kStatisticsBlock) end_statistics_block();
    block_max_ = std::max(block_max_, average);

    // Noise is sampled outside the spans from a sharp rise to the next sharp fall.
    bool noise_sample;
    if (average > 3.0f * previous_average) {
        signal_flag_ = true;
        noise_sample = false;
    } else if (previous_average > 3.0f * average) {
        signal_flag_ = false;
        noise_sample = true;
    } else {
        noise_sample = !signal_flag_;
    }
    if (noise_sample) {
        noise_sum_ += average;
        ++noise_count_;
    }

    peak_level_ = std::max(recent_peak_, block_max_);
    update_threshold(params);

    if (decision_level > threshold_ && squelch_open_) {
        if (key_integrator_ < key_limit_) ++key_integrator_;
    } else if (key_integrator_ > 0) {
        --key_integrator_;
    }
    // Between 0 and the limit the key keeps its state, so a short dip or crest only moves the
    // count.
    if (key_integrator_ >= key_limit_)
        key_ = true;
    else if (key_integrator_ == 0)
        key_ = false;

    return {decision_level, threshold_, key_};
}

} // namespace velkor
