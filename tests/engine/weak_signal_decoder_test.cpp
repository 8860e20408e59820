// The weak-signal decoder through a channel decoder: clean keying at the speeds its searches
// start from and between them, a short transmission, and switching to it and away.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/channel_decoder.h"
#include "test_support.h"

namespace velkor {
namespace {

constexpr float kTone = 700.0f;

DecoderParams weak_params() {
    DecoderParams params;
    params.decoder = DecoderKind::WeakSignal;
    return params;
}

// Clean keying, one second of silence before it and four after, so the search's delay has
// passed when the last word comes out.
std::vector<float> keyed_then_silent(const std::string& text, float wpm) {
    std::vector<float> signal = test::keyed_signal(text, wpm, 200.0f);
    signal.insert(signal.end(), 2 * kSampleRateHz, 0.0f);
    return signal;
}

std::string decode(ChannelDecoder& decoder, const std::vector<float>& signal,
                   const DecoderParams& params) {
    std::string text;
    for (const float x : signal) decoder.process(x, params, text);
    return text;
}

TEST(WeakSignalDecoder, CopiesCleanKeyingAtAnySpeed) {
    for (const float wpm : {10.0f, 16.0f, 25.0f, 40.0f}) {
        SCOPED_TRACE(wpm);
        ChannelDecoder decoder(kTone, weak_params());
        EXPECT_EQ(
            decode(decoder, keyed_then_silent("CQ CQ DE IZ0XYZ IZ0XYZ K", wpm), weak_params()),
            "CQ CQ DE IZ0XYZ IZ0XYZ K ");
        EXPECT_NEAR(decoder.wpm(), wpm, 0.1f * wpm);
    }
}

// Fewer marks than the speeds are chosen on: written once the pause after them shows it
// ended.
TEST(WeakSignalDecoder, WritesAShortTransmission) {
    ChannelDecoder decoder(kTone, weak_params());
    EXPECT_EQ(decode(decoder, keyed_then_silent("TEST", 20.0f), weak_params()), "TEST ");
}

// The searches are made when the decoder is asked for, and made afresh when it is switched
// back to: nothing held from before the switch comes out.
TEST(WeakSignalDecoder, SwitchingAwayAndBackPrintsNothingStale) {
    DecoderParams adaptive;
    adaptive.decoder = DecoderKind::Adaptive;
    ChannelDecoder decoder(kTone, adaptive);
    EXPECT_FALSE(std::holds_alternative<WeakSignalDecoder>(decoder.decoder()));
    std::vector<float> cut = test::keyed_signal("CQ CQ DE IZ0XYZ", 20.0f, 200.0f);
    cut.resize(cut.size() - 2 * kSampleRateHz); // just after the last mark
    decode(decoder, cut, weak_params());
    ASSERT_TRUE(std::holds_alternative<WeakSignalDecoder>(decoder.decoder()));
    const std::vector<float> silence(4 * kSampleRateHz, 0.0f);
    decode(decoder, silence, adaptive);
    EXPECT_EQ(decode(decoder, silence, weak_params()), "");
    EXPECT_EQ(decode(decoder, keyed_then_silent("TEST TEST", 20.0f), weak_params()), "TEST TEST ");
}

// The AFC steps the channel to and fro across a tone, about a bin of the spectrum: the
// tone moves inside the channel at each step, by the step, and the text still comes out.
TEST(WeakSignalDecoder, CopiesThroughRetunesOfTheChannel) {
    const std::string sent = "CQ CQ DE IZ0XYZ IZ0XYZ K";
    const std::vector<float> signal = keyed_then_silent(sent, 20.0f);
    ChannelDecoder decoder(kTone, weak_params());
    std::string text;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (i % (kSampleRateHz / 2) == 0)
            decoder.set_frequency_hz((i / (kSampleRateHz / 2)) % 2 == 0 ? kTone - 3.0f
                                                                        : kTone + 3.0f);
        decoder.process(signal[i], weak_params(), text);
    }
    EXPECT_EQ(text, sent + " ");
}

// The AFC's first steps onto a signal can be large: here the channel wanders 38 Hz below the
// tone in the silence and steps onto it in the first marks, which turns the tone's phase behind
// the channel filter by 70 degrees and then 12. The first word still comes out whole.
TEST(WeakSignalDecoder, CopiesThroughTheAfcStepsOntoASignal) {
    const std::string sent = "CQ CQ DE IZ0XYZ IZ0XYZ K";
    const std::vector<float> signal = keyed_then_silent(sent, 16.0f);
    struct Step {
        float seconds;
        float offset_hz;
    };
    const Step steps[] = {{0.3f, -27.0f}, {0.6f, -38.0f}, {1.06f, -5.4f}, {1.3f, 0.0f}};
    ChannelDecoder decoder(kTone, weak_params());
    std::string text;
    for (size_t i = 0; i < signal.size(); ++i) {
        for (const Step& step : steps)
            if (i == static_cast<size_t>(step.seconds * kSampleRate))
                decoder.set_frequency_hz(kTone + step.offset_hz);
        decoder.process(signal[i], weak_params(), text);
    }
    EXPECT_EQ(text, sent + " ");
}

} // namespace
} // namespace velkor
