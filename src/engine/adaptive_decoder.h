// The adaptive decoder's chain after the channel filter: a matched filter as long as the
// measured dot, the two-level slicer, and the timing classes that spell the characters.
#pragma once

#include <cstdint>
#include <string>

#include "base/sample_rate.h"

#include "dsp/adaptive_slicer.h"
#include "dsp/decoder_params.h"
#include "dsp/matched_filter.h"
#include "dsp/tone_tracker.h"
#include "engine/decoder.h"
#include "morse/adaptive_timing.h"

namespace velkor {

struct AdaptiveDecoder {
    static constexpr DecoderKindRow kRow{DecoderKind::Adaptive,
                                         "adaptive",
                                         {"Adattivo", "Adaptive"},
                                         {"Decoder: adattivo", "Decoder: adaptive"}};

    ToneTracker tone_tracker{kSampleRate};
    MatchedFilter matched_filter;
    AdaptiveSlicer slicer;
    AdaptiveTiming timing;
    // The shortest dot the matched filter assumes: the burst filter speed caps its speed.
    int32_t shortest_dot = 330;
    size_t warm_up = 0; // samples seen, counted up to the first full window

    explicit AdaptiveDecoder(const DecoderParams& params);

    // Takes over the burst filter speed (as the matched filter's fastest speed) and the
    // speed lock (as bounds of the learned speed).
    void apply_params(const DecoderParams& params);
    KeyingDecision process(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                           std::string& text);
    // Its levels follow silence as they do in any pause.
    KeyingDecision flush(ComplexSample baseband, const DecoderParams& params, bool squelch_open,
                         std::string& text) {
        return process(baseband, params, squelch_open, text);
    }
    void reset();

    float wpm() const { return timing.wpm; }
    bool key() const { return slicer.key(); }
    float threshold() const { return slicer.threshold(); }
    float silence_dots() const { return timing.silence_dots; }
    void continue_pause(float silence_dots) { timing.silence_dots = silence_dots; }
    void clear_speed_lock() { timing.speed_lock.reset(); }
    // Its tone tracker sums the envelope without the phase, so a retune costs it little.
    void retuned_by(float, float) {}

private:
    AdaptiveDecoder();
    void follow_speed();
};

} // namespace velkor
