// One decoded signal: mixer, low-pass, envelope, burst filter, delay, keying and timing in a chain.
#pragma once

#include <string>

#include "dsp/burst_filter.h"
#include "dsp/decoder_params.h"
#include "dsp/delay_line.h"
#include "dsp/keying_detector.h"
#include "dsp/low_pass.h"
#include "dsp/mixer.h"
#include "engine/adaptive_decoder.h"
#include "morse/element_timing.h"

namespace velkor {

// The averages are compared this many samples late, so that the threshold in force already
// reflects the envelope that followed them (0.743 s).
constexpr size_t kDecisionDelaySamples = 8192;

// What one input sample produced along the chain.
struct ChannelOutput {
    ComplexSample baseband;  // low-pass outputs
    BurstAverages averages;  // moving averages of the envelope (classic decoder only)
    KeyingDecision decision; // the decision signal compared, threshold and key
};

struct ChannelDecoder {
    Mixer mixer;
    LowPass in_phase_filter;
    LowPass quadrature_filter;
    BurstFilter burst;
    DelayLine decision_delay{kDecisionDelaySamples};
    KeyingDetector detector;
    ElementTiming timing;
    // Runs instead of the burst filter, detector and timing when the parameters ask for it;
    // the mixer and the low-pass (its widest pass band) are shared.
    AdaptiveDecoder adaptive;

    ChannelDecoder(float frequency_hz, const DecoderParams& params);

    // Takes over bandwidth, burst speed and speed lock; cheap when nothing changed.
    void apply_params(const DecoderParams& params);

    // One input sample through the whole chain; decoded text is appended to `text`.
    ChannelOutput process(float sample, const DecoderParams& params, std::string& text);
    // A signal already brought to 0 Hz (a wideband receiver's channel) skips the mixer; a
    // complex tone of amplitude a should come as a / 2, as the mixer makes of a sine.
    ChannelOutput process(ComplexSample mixed, const DecoderParams& params, std::string& text);

    void set_frequency_hz(float frequency_hz) { mixer.set_frequency_hz(frequency_hz); }
    float frequency_hz() const { return mixer.frequency_hz(); }
    // The bandwidth the low-pass filters were last designed for.
    float bandwidth_hz() const { return bandwidth_hz_; }
    // The state of whichever decoder ran last.
    float wpm() const { return adaptive_ ? adaptive.timing.wpm : timing.wpm; }
    bool key() const { return adaptive_ ? adaptive.slicer.key : detector.key; }
    float threshold() const { return adaptive_ ? adaptive.slicer.threshold : detector.threshold; }
    float silence_dots() const {
        return adaptive_ ? adaptive.timing.silence_dots : timing.silence_dots;
    }
    // Starts afresh on another signal: all that was learned from the old one goes, but the
    // squelch state and the length of the pause (`silence_dots`, nothing keyed since) stay.
    void restart(float frequency_hz, const DecoderParams& params, float silence_dots);
    // A new skimmer channel starts without the lock; the next settings sync applies it.
    void clear_speed_lock() {
        timing.speed_lock.reset();
        adaptive.timing.speed_lock.reset();
    }

private:
    void design_filters(float bandwidth_hz);
    void restart_decision_chain(bool adaptive_chain, const DecoderParams& params);

    float bandwidth_hz_ = 0.0f;
    bool adaptive_ = false;
};

} // namespace velkor
