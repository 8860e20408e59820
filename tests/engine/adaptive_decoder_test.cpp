// The adaptive chain inside a channel decoder: what it copies, what the oscillogram sees of
// it, and how the receive controls act on it.
#include "base/sample_rate.h"
#include "engine/channel_decoder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/adaptive_decoder.h"
#include "morse/morse_table.h"
#include "simulator/band.h"
#include "simulator/score.h"
#include "test_support.h"

namespace velkor {
namespace {

constexpr float kRate = kSampleRate;
constexpr float kTone = 700.0f;
constexpr float kAmplitude = 0.5f;

using test::keyed_signal;

DecoderParams adaptive_params() {
    DecoderParams params;
    params.decoder = DecoderKind::Adaptive;
    return params;
}

std::string decode(const std::vector<float>& signal, const DecoderParams& params) {
    ChannelDecoder decoder(kTone, params);
    std::string text;
    for (const float x : signal) decoder.process(x, params, text);
    return text;
}

TEST(AdaptiveDecoder, CopiesAWeakSignalTheClassicChainLoses) {
    const std::string sent = "CQ CQ DE IK2ABC IK2ABC PSE K";
    for (const uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<float> signal = keyed_signal(sent, 22.0f, -3.0f, seed);
        EXPECT_EQ(decode(signal, DecoderParams{}).find("IK2ABC PSE K"), std::string::npos);
        EXPECT_NE(decode(signal, adaptive_params()).find("DE IK2ABC IK2ABC PSE K"),
                  std::string::npos)
            << decode(signal, adaptive_params());
    }
}

// A fade of 20 dB at 10 dB a second (as steep as a 20 dB sine fade at 0.15 Hz gets), to a
// level still well clear of the noise in the matched filter's band (0 dB in 2500 Hz): the
// words in the trough are copied, not lost while the learned level waits for marks that no
// longer reach its threshold.
TEST(AdaptiveDecoder, CopiesThroughAFadeOfTwentyDecibels) {
    const auto fade = [](float seconds) {
        return std::pow(10.0f, -0.5f * std::clamp(seconds - 3.0f, 0.0f, 2.0f));
    };
    const std::string sent = "CQ CQ DE IK2ABC IK2ABC PSE K";
    for (const uint32_t seed : {1u, 2u}) {
        const std::string text =
            decode(keyed_signal(sent, 22.0f, 20.0f, seed, fade), adaptive_params());
        EXPECT_NE(text.find("IK2ABC IK2ABC PSE K"), std::string::npos) << text;
    }
}

// The trough of a deep fade at a fast speed: the signal sinks from +6 dB in 2500 Hz and stays
// down while the middle words are sent, to -6 dB and to -8.5 dB (a 20 dB sine fade's deepest
// trough), where fast marks stand only 2.5 to 3 times above the matched filter's noise. They
// must neither break up into dots nor lose their dots to the threshold: the nearby marks'
// height, read from the largest envelope around them, carries the noise's own crests, and
// taken as it is it puts the threshold above the weaker dots. Pooled over a dozen noises, as
// some dots are lost for good in the deepest trough.
TEST(AdaptiveDecoder, CopiesFastKeyingInTheTroughOfAFade) {
    struct Trough {
        float (*fade)(float seconds);
        double max_cer;
    };
    const Trough troughs[] = {
        {[](float seconds) {
             return std::pow(10.0f, -0.6f * std::clamp(seconds - 2.0f, 0.0f, 1.0f));
         },
         0.04},
        {[](float seconds) {
             return std::pow(10.0f, -0.725f * std::clamp(seconds - 2.0f, 0.0f, 1.0f));
         },
         0.35},
    };
    const std::string sent = "CQ CQ DE IK2ABC IK2ABC PSE K";
    for (const Trough& trough : troughs) {
        SCOPED_TRACE(trough.max_cer);
        simulator::PooledScore pooled;
        for (uint32_t seed = 1; seed <= 12; ++seed)
            pooled.add(simulator::score_text(
                sent,
                decode(keyed_signal(sent, 30.0f, 6.0f, seed, trough.fade), adaptive_params())));
        EXPECT_LE(pooled.character_error_rate(), trough.max_cer);
    }
}

// A contest caller, then 0.6 s later the runner's copy of its call 14 dB weaker on the same
// tone: once the caller has stopped, the runner's marks stand well over what the spaces held
// and set the threshold at once, not after the caller's level has been held for seconds.
TEST(AdaptiveDecoder, CopiesAWeakerStationRightAfterAStrongOne) {
    const auto weaker = [](float) { return 0.2f; };
    for (const uint32_t seed : {1u, 2u, 3u}) {
        std::vector<float> signal = keyed_signal("CQ DE DL1ABC", 25.0f, 20.0f, seed);
        signal.resize(signal.size() - static_cast<size_t>(1.4f * kRate));
        const std::vector<float> runner =
            keyed_signal("DL1ABC 5NN 123", 25.0f, 20.0f, seed + 10, weaker);
        signal.insert(signal.end(), runner.begin() + static_cast<long>(0.8f * kRate), runner.end());
        const std::string text = decode(signal, adaptive_params());
        EXPECT_NE(text.find("DL1ABC DL1ABC 5NN 123"), std::string::npos) << text;
    }
}

// The oscillogram draws the decision the adaptive chain made: its matched-filter level,
// reaching the tone's amplitude, and a threshold between that and the noise, with the
// key following its look-ahead delay and the trellis's lag (0.37 s together) by less than a
// dot (the classic chain waits 0.74 s).
TEST(AdaptiveDecoder, DecisionIsTheMatchedFilterLevelAndItsThreshold) {
    const std::vector<float> signal = keyed_signal("TTTTTTTTTT", 20.0f, 20.0f);
    const DecoderParams params = adaptive_params();
    ChannelDecoder decoder(kTone, params);
    std::string text;
    float highest = 0.0f;
    size_t first_key = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        const KeyingDecision decision = decoder.process(signal[i], params, text).decision;
        highest = std::max(highest, decision.level);
        if (decision.key && first_key == 0) first_key = i;
        if (i > kSampleRateHz + 8 * 2646 &&
            i < signal.size() - 2 * kSampleRateHz) { // keying, past a few dashes
            EXPECT_GT(decision.threshold, 0.1f * kAmplitude) << i;
            EXPECT_LT(decision.threshold, 0.6f * kAmplitude) << i;
        }
        EXPECT_EQ(decision.key, decoder.key());
        EXPECT_EQ(decision.threshold, decoder.threshold());
    }
    EXPECT_NEAR(highest, kAmplitude, 0.05f * kAmplitude);
    EXPECT_GT(first_key, kSampleRateHz + AdaptiveSlicer::kDecisionDelay);
    EXPECT_LT(first_key, kSampleRateHz + AdaptiveSlicer::kDecisionDelay + 661u);
    EXPECT_EQ(text, "TTTTTTTTTT ");
}

// Each character comes out within a second of its last element, at a slow and a fast speed,
// the first ones of a transmission (held back while the speed is learned) included.
TEST(AdaptiveDecoder, EachCharacterComesOutWithinASecondOfItsEnd) {
    const std::string sent = "CQ DE IK2ABC K";
    for (const float wpm : {12.0f, 20.0f, 35.0f}) {
        SCOPED_TRACE(wpm);
        const float dot = 13230.0f / wpm;
        std::vector<size_t> character_ends;
        size_t position = kSampleRateHz;
        const std::vector<Element> elements = encode_text(sent);
        for (size_t i = 0; i < elements.size(); ++i) {
            position += static_cast<size_t>(std::lround(dot * elements[i].units));
            const bool last_of_character =
                elements[i].key_down && (i + 1 == elements.size() || elements[i + 1].units >= 3);
            if (last_of_character) character_ends.push_back(position);
        }
        const std::vector<float> signal = keyed_signal(sent, wpm, 10.0f);
        const DecoderParams params = adaptive_params();
        ChannelDecoder decoder(kTone, params);
        std::string text;
        size_t characters_out = 0;
        size_t longest_delay = 0;
        for (size_t i = 0; i < signal.size(); ++i) {
            const size_t before = text.size();
            decoder.process(signal[i], params, text);
            for (size_t k = before; k < text.size(); ++k) {
                if (text[k] == ' ' || characters_out >= character_ends.size()) continue;
                longest_delay = std::max(longest_delay, i - character_ends[characters_out++]);
            }
        }
        EXPECT_EQ(text, sent + " ");
        EXPECT_LE(longest_delay, kSampleRateHz);
    }
}

TEST(AdaptiveDecoder, ReceiveControlsActOnIt) {
    const std::vector<float> signal = keyed_signal("PARIS PARIS", 20.0f, 10.0f);
    struct Case {
        const char* name;
        void (*change)(DecoderParams&);
        bool squelch_open;
        void (*check)(const ChannelDecoder&, const std::string&);
    };
    const Case cases[] = {
        {"manual threshold above the signal keys nothing",
         [](DecoderParams& p) { p.auto_threshold = false, p.manual_threshold = 0.8f; }, true,
         [](const ChannelDecoder& d, const std::string& text) {
             EXPECT_EQ(d.threshold(), 0.8f);
             EXPECT_EQ(text, "");
         }},
        {"noise limit raises the threshold with the noise level it floors",
         [](DecoderParams& p) { p.noise_limit = 0.3f; }, true,
         [](const ChannelDecoder& d, const std::string&) {
             EXPECT_GE(d.threshold(), AdaptiveSlicer::kNoiseFloorFactor * 0.3f);
         }},
        {"closed squelch keeps the key up", [](DecoderParams&) {}, false,
         [](const ChannelDecoder& d, const std::string& text) {
             EXPECT_FALSE(d.key());
             EXPECT_EQ(text, "");
         }},
        {"burst filter speed caps the matched filter's speed",
         [](DecoderParams& p) { p.burst_lpm = 25; }, true,
         [](const ChannelDecoder& d, const std::string&) {
             EXPECT_GE(decoder_as<AdaptiveDecoder>(d).matched_filter.length(),
                       static_cast<size_t>(0.8f * 2646.0f) - 1);
         }},
        {"speed lock bounds the learned speed",
         [](DecoderParams& p) { p.lock = true, p.lock_min_lpm = 150, p.lock_max_lpm = 200; }, true,
         [](const ChannelDecoder& d, const std::string&) {
             EXPECT_NEAR(decoder_as<AdaptiveDecoder>(d).timing.dot_samples(), 66150.0f / 150.0f,
                         1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderParams params = adaptive_params();
        c.change(params);
        ChannelDecoder decoder(kTone, params);
        decoder.set_squelch_open(c.squelch_open);
        std::string text;
        for (const float x : signal) decoder.process(x, params, text);
        c.check(decoder, text);
    }
    // Unchanged, the same signal decodes.
    EXPECT_EQ(decode(signal, adaptive_params()), "PARIS PARIS ");
}

// A chain that did not run holds what it had when it stopped: its pending character, and in
// the classic chain the delayed envelope. Switched back to, it starts afresh instead.
TEST(AdaptiveDecoder, SwitchingDecodersPrintsNothingStale) {
    std::vector<float> signal = keyed_signal("CQ CQ", 20.0f, 100.0f);
    signal.resize(signal.size() - 2 * kSampleRateHz); // cut off just after the last mark
    const std::vector<float> silence(3 * kSampleRateHz, 0.0f);
    for (const DecoderKind first : {DecoderKind::Classic, DecoderKind::Adaptive}) {
        SCOPED_TRACE(first == DecoderKind::Classic ? "classic first" : "adaptive first");
        DecoderParams params;
        params.decoder = first;
        ChannelDecoder decoder(kTone, params);
        std::string text;
        for (const float x : signal) decoder.process(x, params, text);
        DecoderParams other = params;
        other.decoder =
            first == DecoderKind::Classic ? DecoderKind::Adaptive : DecoderKind::Classic;
        for (const float x : silence) decoder.process(x, other, text);
        std::string after_switch_back;
        for (const float x : silence) decoder.process(x, params, after_switch_back);
        EXPECT_EQ(after_switch_back, "");
        // The chain copies again at once.
        for (const float x : keyed_signal("TEST", 20.0f, 100.0f))
            decoder.process(x, params, after_switch_back);
        EXPECT_EQ(after_switch_back, "TEST ");
    }
}

// A file that starts in the middle of the keying: the first level seen is a mark's, not the
// noise's. The first word is copied like the rest.
TEST(AdaptiveDecoder, CopiesKeyingFromTheFirstSample) {
    for (const float wpm : {14.0f, 25.0f, 35.0f}) {
        SCOPED_TRACE(wpm);
        std::vector<float> signal = keyed_signal("CQ CQ DE IZ0XYZ K", wpm, 10.0f);
        signal.erase(signal.begin(),
                     signal.begin() + kSampleRateHz); // the second of silence before
        EXPECT_EQ(decode(signal, adaptive_params()), "CQ CQ DE IZ0XYZ K ");
    }
}

// A station drifting a hertz a second (60 Hz a minute) with no AFC: the tone leaves the
// matched filter's narrow pass band within seconds unless the channel follows it.
TEST(AdaptiveDecoder, FollowsASlowDriftWithoutAfc) {
    for (const float drift : {60.0f, -60.0f}) {
        SCOPED_TRACE(drift);
        simulator::BandSetup band;
        simulator::StationSetup station;
        for (int i = 0; i < 5; ++i) station.text += "CQ DE IZ0XYZ "; // 43 s, 43 Hz
        station.keying.wpm = 20.0f;
        station.frequency_hz = kTone;
        station.drift_hz_per_minute = drift;
        station.start_s = 1.0;
        band.stations = {station};
        band.snr_db = 10.0f;
        band.sample_rate = kRate;
        const simulator::SimulatedAudio audio = simulate_band(band);
        ASSERT_GT(audio.references.front().end_s, 40.0);
        const simulator::TextScore score = simulator::score_text(
            audio.references.front().text, decode(audio.samples, adaptive_params()));
        EXPECT_EQ(score.character_errors, 0u) << decode(audio.samples, adaptive_params());
    }
}

} // namespace
} // namespace velkor
