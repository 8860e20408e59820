// Noise and peak tracking, threshold, squelch gate and the debouncing key integrator.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

#include "dsp/decoder_params.h"

namespace velkor {

// One oscillogram point: decision signal, threshold in force and key state.
struct ScopePoint {
    float level = 0.0f;
    float threshold = 0.0f;
    bool key = false;
};

// The last oscillogram points, oldest first, in a ring sized once.
struct ScopeTrace {
    static constexpr size_t kCapacity = 1200;
    std::array<ScopePoint, kCapacity> points{};
    size_t oldest = 0;
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const ScopePoint& operator[](size_t i) const { return points[(oldest + i) % kCapacity]; }
    const ScopePoint& front() const { return (*this)[0]; }
    const ScopePoint& back() const { return (*this)[count - 1]; }
    // Adds a point at the back; when full the oldest point goes.
    void push_back(const ScopePoint& point) {
        points[(oldest + count) % kCapacity] = point;
        if (count < kCapacity) ++count;
        else oldest = (oldest + 1) % kCapacity;
    }
};

struct KeyingDetector {
    static constexpr uint32_t kStatisticsBlock = 8192;
    static constexpr uint32_t kTraceSpacing = 111; // samples between oscillogram points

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
    bool keep_trace = false;
    uint32_t trace_counter = 0;
    ScopeTrace trace;

    // Key limit for burst speed `lpm`: about 0.53 dot, rounded to whole samples.
    void set_key_limit(uint32_t lpm);

    // Runs one sample; A and B are the two moving averages, d the delayed decision signal.
    bool process(float a, float b, float d, const DecoderParams& params);

private:
    void end_statistics_block();
    void update_threshold(const DecoderParams& params);
    void record_trace(float d);
};

} // namespace velkor
