// Noise and peak tracking, threshold, squelch gate and the debouncing key integrator.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/decoder_params.h"

namespace velkor {

// What the detector decided for one sample: the decision signal it compared, the
// threshold in force and the resulting key state.
struct KeyingDecision {
    float level = 0.0f;
    float threshold = 0.0f;
    bool key = false;
};

class KeyingDetector {
public:
    static constexpr uint32_t kStatisticsBlock = 8192;
    // The noise level is the mean of the noise's averages raised by this factor. The mean
    // lies in the middle of the noise's own averages (about half stand above it); raised, it
    // stands above most of them (all but about a sixth through the usual 140 Hz filter), so
    // a threshold at or above it keys little on noise alone. The factor is near 1.96 / 1.25:
    // the mean of a noise envelope is 1.25 times its components' deviation.
    static constexpr float kNoiseLevelOverMean = 1.565f;

    // Closed, the key stays up whatever the level.
    void set_squelch_open(bool open) { squelch_open_ = open; }
    // Key limit for a burst speed in letters per minute: about 0.53 dot, rounded to whole
    // samples; a count already beyond it is brought down to it.
    void set_key_limit(uint32_t burst_lpm);
    // Forgets the levels and the key; the key limit and the squelch stay.
    void reset();

    // Runs one sample: `average` and `previous_average` are the burst filter's two moving
    // averages, `decision_level` the delayed previous average that is compared.
    KeyingDecision process(float average, float previous_average, float decision_level,
                           const DecoderParams& params);

    float noise_level() const { return noise_level_; }
    // The largest average of the last four statistics blocks and of the current one.
    float peak_level() const { return peak_level_; }
    float threshold() const { return threshold_; }
    bool key() const { return key_; }
    bool squelch_open() const { return squelch_open_; }
    // Samples the key state must hold before it changes.
    int32_t key_limit() const { return key_limit_; }
    // Counts up while the level stands above the threshold, down while it does not.
    int32_t key_integrator() const { return key_integrator_; }
    // Samples counted into the current statistics block, and the noise samples among them.
    uint32_t statistics_counter() const { return statistics_counter_; }
    uint32_t noise_count() const { return noise_count_; }
    // The largest average of the last four completed blocks.
    float recent_peak() const { return recent_peak_; }
    // Inside a span from a sharp rise to the next sharp fall: no noise sample.
    bool in_signal() const { return signal_flag_; }

private:
    void end_statistics_block();
    void update_threshold(const DecoderParams& params);

    uint32_t statistics_counter_ = 0;
    double noise_sum_ = 0.0;
    uint32_t noise_count_ = 0;
    float block_max_ = 0.0f;
    std::array<float, 4> recent_maxima_{};
    uint32_t recent_index_ = 0;
    float recent_peak_ = 0.0f;
    float noise_level_ = 0.0f;
    float peak_level_ = 0.0f;
    bool signal_flag_ = false;
    float threshold_ = 0.0f;
    bool squelch_open_ = true;
    int32_t key_integrator_ = 0;
    int32_t key_limit_ = 1;
    bool key_ = false;
};

} // namespace velkor
