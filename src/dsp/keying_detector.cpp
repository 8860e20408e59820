// Noise and peak statistics, the threshold, the squelch and the key integrator.
#include "dsp/keying_detector.h"

#include <algorithm>

namespace velkor {

void KeyingDetector::set_key_limit(uint32_t burst_lpm) {
    // Adding half the divisor rounds to the nearest sample: at 160 LPM, 218.75 becomes 219. The
    // speed must not be 0, as this is an integer division.
    key_limit = static_cast<int32_t>(std::max((burst_lpm / 2 + 35000) / burst_lpm, 1u));
    // A count above a shortened limit would delay the next key-up by the excess.
    key_integrator = std::min(key_integrator, key_limit);
}

void KeyingDetector::end_statistics_block() {
    statistics_counter = 0;
    // A block without noise samples, such as one spent entirely inside a mark, keeps the previous
    // noise level.
    if (noise_count > 0) noise_level = static_cast<float>(noise_sum / noise_count) * 1.565f;
    noise_sum = 0.0;
    noise_count = 0;
    recent_index = (recent_index + 1) % 4;
    recent_maxima[recent_index] = block_max;
    block_max = 0.0f;
    recent_peak = 0.0f;
    for (float maximum : recent_maxima) recent_peak = std::max(recent_peak, maximum);
}

void KeyingDetector::update_threshold(const DecoderParams& params) {
    if (!params.auto_threshold) {
        threshold = params.manual_threshold;
        return;
    }
    float noise = noise_level;
    if (params.noise_limit) noise = std::max(noise, *params.noise_limit);
    // With noise 0.1 and peak 0.4 the threshold is 0.199. The noise limit can lift the noise above
    // the peak, and then the threshold rests on the noise itself.
    threshold = peak_level < noise ? noise : noise + 0.33f * (peak_level - noise);
}

KeyingDecision KeyingDetector::process(float average, float previous_average, float decision_level,
                                       const DecoderParams& params) {
    if (++statistics_counter > kStatisticsBlock) end_statistics_block();
    block_max = std::max(block_max, average);

    // Noise is sampled outside the spans from a sharp rise to the next sharp fall.
    bool noise_sample;
    if (average > 3.0f * previous_average) {
        signal_flag = true;
        noise_sample = false;
    } else if (previous_average > 3.0f * average) {
        signal_flag = false;
        noise_sample = true;
    } else {
        noise_sample = !signal_flag;
    }
    if (noise_sample) {
        noise_sum += average;
        ++noise_count;
    }

    // The unfinished block counts too, so a stronger signal raises the peak at once, while an old
    // maximum drops out only after four newer blocks have closed.
    peak_level = std::max(recent_peak, block_max);
    update_threshold(params);

    if (decision_level > threshold && squelch_open) {
        if (key_integrator < key_limit) ++key_integrator;
    } else if (key_integrator > 0) {
        --key_integrator;
    }
    // Between 0 and the limit the key keeps its last state, so a short dip or crest moves the
    // count without switching the key.
    if (key_integrator >= key_limit)
        key = true;
    else if (key_integrator == 0)
        key = false;

    return {decision_level, threshold, key};
}

} // namespace velkor
