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

struct KeyingDetector {
    static constexpr uint32_t kStatisticsBlock = 8192;

    uint32_t statistics_counter = 0;
    double noise_sum = 0.0;
    uint32_t noise_count = 0;
    float block_max = 0.0f;
    std::array<float, 4> recent_maxima{};
    uint32_t recent_index = 0;
    float recent_peak = 0.0f;
    float noise_level = 0.0f;
    float peak_level = 0.0f;
    bool signal_flag = false;
    float threshold = 0.0f;
    bool squelch_open = true;
    int32_t key_integrator = 0;
    int32_t key_limit = 1;
    bool key = false;

    // Closed, the key stays up whatever the level.
    void set_squelch_open(bool open) { squelch_open = open; }
    // Key limit for a burst speed: about 0.53 dot, rounded to whole samples.
    void set_key_limit(uint32_t burst_lpm);

    // Runs one sample: `average` and `previous_average` are the burst filter's two moving
    // averages, `decision_level` the delayed previous average that is compared.
    KeyingDecision process(float average, float previous_average, float decision_level,
                           const DecoderParams& params);

private:
    void end_statistics_block();
    void update_threshold(const DecoderParams& params);
};

} // namespace velkor
