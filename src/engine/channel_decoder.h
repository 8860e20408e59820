// One decoded signal: the mixer and the channel filter in front of the chosen decoder.
#pragma once

#include <string>
#include <variant>

#include "dsp/decoder_params.h"
#include "dsp/hum_notch.h"
#include "dsp/keying_detector.h"
#include "dsp/low_pass.h"
#include "dsp/mixer.h"
#include "engine/decoder_kinds.h"

namespace velkor {

// What one input sample produced along the chain.
struct ChannelOutput {
    ComplexSample baseband;  // low-pass outputs
    KeyingDecision decision; // the decision signal compared, threshold and key
};

struct ChannelDecoder {
    Mixer mixer;
    LowPass in_phase_filter;
    LowPass quadrature_filter;
    // Audio from a sound card or a file may carry mains hum; a wideband receiver's channel
    // cannot.
    HumNotch hum_notch;

    // Runs the decoder that `params.decoder` names.
    ChannelDecoder(float frequency_hz, const DecoderParams& params);

    // Takes over bandwidth, burst speed and speed lock; cheap when nothing changed.
    void apply_params(const DecoderParams& params);

    // One input sample through the whole chain; decoded text is appended to `text`. Another
    // decoder asked for by `params` starts afresh, on this sample.
    ChannelOutput process(float sample, const DecoderParams& params, std::string& text);
    // A signal already brought to 0 Hz (a wideband receiver's channel) skips the mixer; a
    // complex tone of amplitude a should come as a / 2, as the mixer makes of a sine.
    ChannelOutput process(ComplexSample mixed, const DecoderParams& params, std::string& text);
    // A sample of the silence run through once the input has ended, to bring out the text the
    // decoder holds: zero through the chain, and the decoder told it is no input.
    ChannelOutput flush(const DecoderParams& params, std::string& text);

    // The decoder hears of the shift, to move what it follows of the tone with it.
    void set_frequency_hz(float frequency_hz);
    float frequency_hz() const { return mixer.frequency_hz(); }
    // The bandwidth the low-pass filters were last designed for.
    float bandwidth_hz() const { return bandwidth_hz_; }
    // Closed, the decoder keys nothing; the engine opens it by the level at the frequency.
    void set_squelch_open(bool open) { squelch_open_ = open; }
    bool squelch_open() const { return squelch_open_; }

    AnyDecoder& decoder() { return decoder_; }
    const AnyDecoder& decoder() const { return decoder_; }
    float wpm() const {
        return std::visit([](const auto& decoder) { return decoder.wpm(); }, decoder_);
    }
    bool key() const {
        return std::visit([](const auto& decoder) { return decoder.key(); }, decoder_);
    }
    float threshold() const {
        return std::visit([](const auto& decoder) { return decoder.threshold(); }, decoder_);
    }
    float silence_dots() const {
        return std::visit([](const auto& decoder) { return decoder.silence_dots(); }, decoder_);
    }

    // Starts afresh on another signal: all that was learned from the old one goes, but the
    // squelch state and the length of the pause (`silence_dots`, nothing keyed since) stay.
    void restart(float frequency_hz, const DecoderParams& params, float silence_dots);
    // A new skimmer channel starts without the lock; the next settings sync applies it.
    void clear_speed_lock() {
        std::visit([](auto& decoder) { decoder.clear_speed_lock(); }, decoder_);
    }

private:
    void design_filters(float bandwidth_hz);
    // The low-pass outputs of a mixed sample, with the decoder `params` asks for made ready.
    ComplexSample filter_for(ComplexSample mixed, const DecoderParams& params);
    // The decoder's step on a baseband sample; once the input has ended, its flush.
    enum class InputEnded : bool { No, Yes };
    ChannelOutput decide(ComplexSample baseband, const DecoderParams& params, InputEnded ended,
                         std::string& text);

    AnyDecoder decoder_;
    float bandwidth_hz_ = 0.0f;
    bool squelch_open_ = true;
};

} // namespace velkor
