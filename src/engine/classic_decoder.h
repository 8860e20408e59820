// The classic decoder: the burst filter's two moving averages of the envelope, compared a
// fixed delay late against a threshold between the tracked noise and peak, then the
// fixed-ratio element timing.
#pragma once

#include "dsp/burst_filter.h"
#include "dsp/delay_line.h"
#include "dsp/envelope.h"
#include "dsp/keying_detector.h"
#include "engine/decoder.h"
#include "morse/element_timing.h"

namespace velkor {

// The averages are compared this many samples late, so that the threshold in force already
// reflects the envelope that followed them (0.743 s).
constexpr size_t kDecisionDelaySamples = 8192;

struct ClassicDecoder {
    static constexpr DecoderKindRow kRow{
        DecoderKind::Classic, "classic", {"Classico", "Classic"}, {}};

    BurstFilter burst;
    DelayLine decision_delay{kDecisionDelaySamples};
    KeyingDetector detector;
    ElementTiming timing;
    BurstAverages averages; // the burst filter's two averages last compared

    explicit ClassicDecoder(const DecoderParams& params) { apply_params(params); }

    void apply_params(const DecoderParams& params);
    // Defined here: every sample of the channel comes through it.
    KeyingDecision process(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                           std::string& text) {
        averages = burst.process(envelope_of(baseband));
        const float decision_level = decision_delay.process(averages.previous);
        detector.set_squelch_open(squelch_open);
        const KeyingDecision decision =
            detector.process(averages.current, averages.previous, decision_level, params);
        timing.process(decision.key, text);
        return decision;
    }
    // Its levels follow silence as they do in any pause.
    KeyingDecision flush(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                         std::string& text) {
        return process(baseband, params, squelch_open, text);
    }
    void reset();

    float wpm() const { return timing.wpm; }
    bool key() const { return detector.key(); }
    float threshold() const { return detector.threshold(); }
    float silence_dots() const { return timing.silence_dots; }
    void continue_pause(float silence_dots) { timing.silence_dots = silence_dots; }
    void clear_speed_lock() { timing.speed_lock.reset(); }
    void retuned_by(float, float) {}
};

} // namespace velkor
