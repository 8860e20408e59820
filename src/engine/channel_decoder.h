// One decoded signal: channel filter, keying detector and element timing in a chain.
#pragma once

#include <string>

#include "dsp/channel_filter.h"
#include "dsp/decoder_params.h"
#include "dsp/keying_detector.h"
#include "morse/element_timing.h"

namespace velkor {

struct BasebandPair {
    float in_phase = 0.0f;
    float quadrature = 0.0f;
};

struct ChannelDecoder {
    ChannelFilter filter;
    KeyingDetector detector;
    ElementTiming timing;

    ChannelDecoder(float frequency, const DecoderParams& params, bool keep_trace);

    // Takes over bandwidth, burst speed and speed lock; cheap when nothing changed.
    void apply_params(const DecoderParams& params);

    // One input sample through the whole chain; decoded text is appended to `text`.
    BasebandPair process(float x, const DecoderParams& params, std::string& text);

    float frequency() const { return filter.frequency; }
    float wpm() const { return timing.wpm; }
};

} // namespace velkor
