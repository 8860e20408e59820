// One decoded signal: mixer, filters, then the decoder of the kind the settings choose.
#include "engine/channel_decoder.h"

#include <cmath>

namespace velkor {

namespace {

// Bandwidth changes this small are not worth the click of restarting the filters.
constexpr float kBandwidthToleranceHz = 0.5f;

} // namespace

ChannelDecoder::ChannelDecoder(float frequency_hz, const DecoderParams& params)
    : mixer(frequency_hz), in_phase_filter(0.0f), quadrature_filter(0.0f),
      decoder_(make_decoder(params)) {
    design_filters(params.bandwidth_hz);
    hum_notch.set_channel_frequency_hz(frequency_hz);
}

void ChannelDecoder::design_filters(float bandwidth_hz) {
    bandwidth_hz_ = bandwidth_hz;
    // The cut-off is half the bandwidth: the pass band around the tone is bandwidth_hz wide.
    const float cutoff_hz = 0.5f * bandwidth_hz;
    in_phase_filter.set_cutoff_hz(cutoff_hz);
    quadrature_filter.set_cutoff_hz(cutoff_hz);
    hum_notch.set_bandwidth_hz(bandwidth_hz);
}

void ChannelDecoder::apply_params(const DecoderParams& params) {
    if (std::fabs(params.bandwidth_hz - bandwidth_hz_) > kBandwidthToleranceHz)
        design_filters(params.bandwidth_hz);
    std::visit([&](auto& decoder) { decoder.apply_params(params); }, decoder_);
}

void ChannelDecoder::set_frequency_hz(float frequency_hz) {
    const float shift_hz = frequency_hz - mixer.frequency_hz();
    mixer.set_frequency_hz(frequency_hz);
    hum_notch.set_channel_frequency_hz(frequency_hz);
    if (shift_hz != 0.0f)
        std::visit(
            [&](auto& decoder) { decoder.retuned_by(shift_hz, in_phase_filter.delay_samples()); },
            decoder_);
}

void ChannelDecoder::restart(float frequency_hz, const DecoderParams& params, float silence_dots) {
    mixer = Mixer(frequency_hz);
    design_filters(params.bandwidth_hz);
    hum_notch.reset();
    hum_notch.set_channel_frequency_hz(frequency_hz);
    if (static_cast<size_t>(params.decoder) == decoder_.index()) {
        std::visit(
            [&](auto& decoder) {
                decoder.reset();
                decoder.apply_params(params);
            },
            decoder_);
    } else {
        decoder_ = make_decoder(params);
    }
    std::visit([&](auto& decoder) { decoder.continue_pause(silence_dots); }, decoder_);
}

ChannelOutput ChannelDecoder::process(float sample, const DecoderParams& params,
                                      std::string& text) {
    return decide(hum_notch.process(filter_for(mixer.process(sample), params)), params,
                  InputEnded::No, text);
}

ComplexSample ChannelDecoder::filter_for(ComplexSample mixed, const DecoderParams& params) {
    const ComplexSample baseband{in_phase_filter.process(mixed.in_phase),
                                 quadrature_filter.process(mixed.quadrature)};
    // The decoder that did not run has nothing to finish: switched to, one starts afresh.
    if (static_cast<size_t>(params.decoder) != decoder_.index()) decoder_ = make_decoder(params);
    return baseband;
}

ChannelOutput ChannelDecoder::process(ComplexSample mixed, const DecoderParams& params,
                                      std::string& text) {
    return decide(filter_for(mixed, params), params, InputEnded::No, text);
}

ChannelOutput ChannelDecoder::decide(ComplexSample baseband, const DecoderParams& params,
                                     InputEnded ended, std::string& text) {
    return std::visit(
        [&](auto& decoder) {
            return ChannelOutput{baseband,
                                 ended == InputEnded::Yes
                                     ? decoder.flush(baseband, params, squelch_open_, text)
                                     : decoder.process(baseband, params, squelch_open_, text)};
        },
        decoder_);
}

// The silence after the input has no hum to take out: it passes the notch by.
ChannelOutput ChannelDecoder::flush(const DecoderParams& params, std::string& text) {
    return decide(filter_for(mixer.process(0.0f), params), params, InputEnded::Yes, text);
}

} // namespace velkor
