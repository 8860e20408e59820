// One channel's decoder: filter shape, envelope, burst averages and the parameters it takes.
#include "engine/channel_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace velkor {
namespace {

constexpr double kRate = kSampleRateHz;

// Magnitude response of the two low-pass sections at `hz`.
double lowpass_gain(const std::array<Biquad, 2>& sections, double hz) {
    // z1 is one sample of delay at this frequency and z2 is two, so each section contributes (b0 +
    // b1 z1 + b2 z2) / (1 + a1 z1 + a2 z2). The feedback coefficients are added in the
    // denominator; a filter that stored them with the opposite sign would give a wrong gain here.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / kRate);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (const Biquad& s : sections)
        h *= (double(s.b0) + double(s.b1) * z1 + double(s.b2) * z2) /
             (1.0 + double(s.a1) * z1 + double(s.a2) * z2);
    return std::abs(h);
}

// Looks at the delay registers of both the in-phase and the quadrature sections, since a reset
// that missed one of the two paths would leave the envelope wrong.
bool states_are_zero(const ChannelDecoder& decoder) {
    for (const LowPass* filter : {&decoder.in_phase_filter, &decoder.quadrature_filter})
        for (const Biquad& s : filter->sections())
            if (s.z1 != 0.0f || s.z2 != 0.0f) return false;
    return true;
}

// What one sample made along the classic chain.
struct ClassicStep {
    ComplexSample baseband;
    BurstAverages averages;
    KeyingDecision decision;
};

ClassicStep step(ChannelDecoder& decoder, float x, const DecoderParams& params = {}) {
    std::string text;
    const ChannelOutput out = decoder.process(x, params, text);
    return {out.baseband, decoder_as<ClassicDecoder>(decoder).averages, out.decision};
}

ClassicDecoder& classic(ChannelDecoder& decoder) {
    return decoder_as<ClassicDecoder>(decoder);
}

// Runs a sine through the decoder and returns the last sample's outputs.
ClassicStep run_tone(ChannelDecoder& decoder, float hz, float amplitude, int count) {
    ClassicStep last{};
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        last = step(decoder, amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * t)));
    }
    return last;
}

// The other fields keep their defaults, which the tests below count on: 140 Hz of bandwidth and a
// burst speed of 200, giving a window of 132 samples.
DecoderParams params_with_burst(uint32_t burst_lpm) {
    DecoderParams params;
    params.burst_lpm = burst_lpm;
    return params;
}

DecoderParams params_with_bandwidth(float bandwidth_hz) {
    DecoderParams params;
    params.bandwidth_hz = bandwidth_hz;
    return params;
}

// An empty burst filter fed 1.0 reads n / G after n samples, and 0 for the window before.
bool burst_is_empty(BurstFilter burst) {
    // The filter is taken by value, so the probe's samples go into a copy and the decoder under
    // test keeps its averages. With a window of 132 the first reading must be exactly 1/132 and
    // the last exactly 1; a leftover sample would shift one of the two averages.
    const uint32_t window = burst.window_samples();
    for (uint32_t n = 1; n <= window; ++n) {
        const BurstAverages averages = burst.process(1.0f);
        if (averages.current != static_cast<float>(n / static_cast<double>(window)) ||
            averages.previous != 0.0f)
            return false;
    }
    return true;
}

TEST(ChannelDecoderFilter, CutOffIsHalfTheBandwidthWithButterworthShape) {
    struct Case {
        float bandwidth;
        double cutoff_hz;
    };
    // The last two rows meet at the limit: 10804.5 / 2 = 5402.25 Hz, which is 0.49 of 11025. Half
    // of 20000 would be 10000 Hz, beyond the 5512.5 Hz that this sample rate can represent.
    const Case cases[] = {{140.0f, 70.0},
                          {500.0f, 250.0},
                          {2000.0f, 1000.0},
                          {20000.0f, 0.49 * kRate},
                          {10804.5f, 0.49 * kRate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwidth);
        ChannelDecoder decoder(700.0f, params_with_bandwidth(c.bandwidth));
        // The decoder reports the bandwidth it was given, even where the cut-off itself is
        // clamped.
        EXPECT_EQ(decoder.bandwidth_hz(), c.bandwidth);
        const auto& sections = decoder.in_phase_filter.sections();
        EXPECT_NEAR(lowpass_gain(sections, 0.0), 1.0, 1e-3);
        // Q = 0.5412 and 1.3066: the cascade is 3 dB down at the cut-off.
        EXPECT_NEAR(lowpass_gain(sections, c.cutoff_hz), M_SQRT1_2, 2e-3);
        // Both paths need the same design, or the envelope would depend on the phase of the tone.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(sections[i].b0, decoder.quadrature_filter.sections()[i].b0);
            EXPECT_EQ(sections[i].a2, decoder.quadrature_filter.sections()[i].a2);
        }
    }
    // Above 10804.5 Hz the normalised cut-off is held at 0.49.
    ChannelDecoder clamped(700.0f, params_with_bandwidth(20000.0f));
    ChannelDecoder at_limit(700.0f, params_with_bandwidth(10804.5f));
    EXPECT_EQ(clamped.in_phase_filter.sections()[0].b0, at_limit.in_phase_filter.sections()[0].b0);
    EXPECT_EQ(clamped.in_phase_filter.sections()[1].a1, at_limit.in_phase_filter.sections()[1].a1);
}

TEST(ChannelDecoderFilter, ZeroBandwidthStillFilters) {
    ChannelDecoder decoder(0.0f, params_with_bandwidth(0.0f));
    for (const Biquad& s : decoder.in_phase_filter.sections()) {
        EXPECT_TRUE(std::isfinite(s.b0) && std::isfinite(s.a1) && std::isfinite(s.a2));
        // A cut-off of exactly zero would make b0 zero and let nothing through, so a positive b0
        // shows that a small minimum is in force.
        EXPECT_GT(s.b0, 0.0f);
    }
    // At 0 Hz the mixer passes DC straight into the in-phase low-pass. With a cut-off this
    // low, single-precision coefficients leave the DC gain only roughly 1, but the output
    // must settle rather than ring or run away.
    float in_phase = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < 60000; ++i) {
        previous = in_phase;
        in_phase = step(decoder, 0.5f).baseband.in_phase;
    }
    EXPECT_TRUE(std::isfinite(in_phase));
    EXPECT_GT(in_phase, 0.25f);
    EXPECT_LT(in_phase, 1.0f);
    EXPECT_NEAR(in_phase, previous, 1e-5f);
}

// The noise level is raised above the mean of the noise's averages: in noise alone, through
// the usual filter, most of the averages then stay below it and the key stays up; about half
// of them stand above the plain mean.
TEST(ChannelDecoderNoise, NoiseLevelStandsAboveMostOfTheNoisesAverages) {
    ChannelDecoder decoder(700.0f, DecoderParams{});
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    size_t counted = 0, above_level = 0, above_mean = 0, key_down = 0;
    for (size_t i = 0; i < 60 * kSampleRateHz; ++i) {
        const ClassicStep sample = step(decoder, noise(random));
        if (i < 4 * KeyingDetector::kStatisticsBlock) continue; // a few levels learned
        const float level = classic(decoder).detector.noise_level();
        ++counted;
        above_level += sample.averages.previous > level;
        above_mean += sample.averages.previous > level / KeyingDetector::kNoiseLevelOverMean;
        key_down += sample.decision.key;
    }
    const auto share = [&](size_t count) { return static_cast<double>(count) / counted; };
    EXPECT_LT(share(above_level), 0.25);
    EXPECT_GT(share(above_mean), 0.4);
    EXPECT_LT(share(key_down), 0.03);
}

TEST(ChannelDecoderEnvelope, ToneAtTheChannelSettlesAtItsAmplitude) {
    ChannelDecoder on_channel(700.0f, DecoderParams{});
    const ClassicStep settled = run_tone(on_channel, 700.0f, 0.5f, 4000);
    EXPECT_NEAR(settled.averages.current, 0.5f, 0.005f);
    EXPECT_NEAR(settled.averages.previous, 0.5f, 0.005f);
    EXPECT_NEAR(2.0f * std::hypot(settled.baseband.in_phase, settled.baseband.quadrature), 0.5f,
                0.005f);

    ChannelDecoder off_channel(1000.0f, DecoderParams{});
    EXPECT_LT(run_tone(off_channel, 700.0f, 0.5f, 4000).averages.current, 0.01f);
}

TEST(ChannelDecoderEnvelope, MixerPhaseStaysWithinOneTurn) {
    ChannelDecoder decoder(3003.8818f, DecoderParams{});
    // At this frequency the phase passes through more than 5000 turns in 20000 samples, enough for
    // a missed wrap to show.
    for (int i = 0; i < 20000; ++i) {
        step(decoder, 0.0f);
        ASSERT_GE(decoder.mixer.phase(), 0.0f);
        ASSERT_LE(decoder.mixer.phase(), kTwoPi);
    }
}

// A and B are the means of the last G envelope values and of the G before them; the decision
// signal is B of 8192 samples earlier.
TEST(ChannelDecoderBurst, AveragesAndDelayFollowTheEnvelope) {
    ChannelDecoder decoder(700.0f, DecoderParams{});
    const size_t g = classic(decoder).burst.window_samples();
    ASSERT_EQ(g, 132u);

    std::vector<double> envelope;
    std::vector<ClassicStep> out;
    for (int i = 0; i < 20000; ++i) {
        // Keyed tone: 900 samples on, 600 off.
        const bool on = (i % 1500) < 900;
        const double t = static_cast<double>(i) / kRate;
        const float x = on ? 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 700.0 * t)) : 0.0f;
        const ClassicStep sample = step(decoder, x);
        out.push_back(sample);
        envelope.push_back(2.0 * std::hypot(sample.baseband.in_phase, sample.baseband.quadrature));
    }
    auto mean = [&](size_t end, size_t count) {
        double sum = 0.0;
        for (size_t i = end - count; i < end; ++i) sum += envelope[i];
        return sum / static_cast<double>(count);
    };
    for (size_t n = 2 * g; n < out.size(); n += 37) {
        SCOPED_TRACE(n);
        ASSERT_NEAR(out[n].averages.current, mean(n + 1, g), 1e-5);
        ASSERT_NEAR(out[n].averages.previous, mean(n + 1 - g, g), 1e-5);
        if (n >= 8192) {
            ASSERT_EQ(out[n].decision.level, out[n - 8192].averages.previous);
        } else {
            ASSERT_EQ(out[n].decision.level, 0.0f);
        }
    }
}

TEST(ChannelDecoderBurst, DecisionRisesAbout8192PlusGAfterTheKeyDown) {
    ChannelDecoder decoder(700.0f, DecoderParams{});
    const int g = static_cast<int>(classic(decoder).burst.window_samples());
    const int key_down_at = 1000;
    std::vector<float> decision;
    for (int i = 0; i < key_down_at + 8192 + 3 * g + 400; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float x =
            i >= key_down_at ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 700.0 * t)) : 0.0f;
        decision.push_back(step(decoder, x).decision.level);
    }
    // B covers the G samples that end G before it, so nothing of the tone arrives earlier.
    const int rise_at = key_down_at + 8192 + g;
    for (int i = 0; i < rise_at; ++i) ASSERT_EQ(decision[i], 0.0f) << i;
    // B has taken in the filter's rise and settled a window and a little later.
    EXPECT_NEAR(decision.back(), 0.5f, 0.01f);
    int half_at = 0;
    while (decision[half_at] < 0.25f) ++half_at;
    EXPECT_GT(half_at, rise_at);
    EXPECT_LT(half_at, rise_at + g + 150);
}

TEST(ChannelDecoderParams, BurstSpeedSetsWindowAndKeyLimit) {
    struct Case {
        uint32_t burst_lpm;
        uint32_t window_len;
        int32_t key_limit;
    };
    const Case cases[] = {
        {200, 132, 175}, {0, 4094, 35000}, {1, 4094, 35000}, {20, 1323, 1750},
        {150, 176, 233}, {1000, 26, 35},   {30000, 2, 1},    {100000, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.burst_lpm);
        ChannelDecoder decoder(700.0f, params_with_burst(c.burst_lpm));
        EXPECT_EQ(classic(decoder).burst.window_samples(), c.window_len);
        EXPECT_EQ(classic(decoder).detector.key_limit(), c.key_limit);
        EXPECT_EQ(classic(decoder).burst.speed_lpm(), std::max(c.burst_lpm, 1u));
    }
}

TEST(ChannelDecoderParams, SpeedLockLimitsTheBurstSpeedAndSetsDotBounds) {
    struct Case {
        bool lock;
        uint32_t lock_min, lock_max;
        uint32_t window_len;
        int32_t key_limit;
        std::optional<SpeedLock> speed_lock;
    };
    const Case cases[] = {
        {false, 60, 150, 132, 175, std::nullopt},
        {true, 60, 150, 176, 233, SpeedLock{441, 1102}},
        {true, 60, 200, 132, 175, SpeedLock{330, 1102}},
        {true, 60, 300, 132, 175, SpeedLock{220, 1102}},
        {true, 0, 0, 4094, 35000, SpeedLock{66150, 66150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lock << " " << c.lock_min << ".." << c.lock_max);
        DecoderParams params;
        params.lock = c.lock;
        params.lock_min_lpm = c.lock_min;
        params.lock_max_lpm = c.lock_max;
        ChannelDecoder decoder(700.0f, params);
        EXPECT_EQ(classic(decoder).burst.window_samples(), c.window_len);
        EXPECT_EQ(classic(decoder).detector.key_limit(), c.key_limit);
        ASSERT_EQ(classic(decoder).timing.speed_lock.has_value(), c.speed_lock.has_value());
        if (c.speed_lock) {
            EXPECT_EQ(classic(decoder).timing.speed_lock->shortest_dot, c.speed_lock->shortest_dot);
            EXPECT_EQ(classic(decoder).timing.speed_lock->longest_dot, c.speed_lock->longest_dot);
        }
    }
}

TEST(ChannelDecoderParams, SmallBandwidthChangesKeepTheFilterLargerOnesRedesignIt) {
    DecoderParams params;
    ChannelDecoder decoder(700.0f, params);
    std::string text;
    // 0.4 radians a sample is about 702 Hz, inside the channel's passband, so the filters build up
    // state that a reset can be seen to clear.
    for (int i = 0; i < 500; ++i)
        decoder.process(0.3f * std::sin(0.4f * static_cast<float>(i)), params, text);
    ASSERT_FALSE(states_are_zero(decoder));
    const Biquad before = decoder.in_phase_filter.sections()[0];

    params.bandwidth_hz = 140.4f;
    decoder.apply_params(params);
    // A step of 0.4 Hz is ignored altogether: the reported bandwidth stays the one the
    // coefficients were designed for, and the filter state survives, so the signal is not
    // interrupted.
    EXPECT_EQ(decoder.bandwidth_hz(), 140.0f);
    EXPECT_EQ(decoder.in_phase_filter.sections()[0].z1, before.z1);
    EXPECT_EQ(decoder.in_phase_filter.sections()[0].b0, before.b0);

    params.bandwidth_hz = 141.0f;
    decoder.apply_params(params);
    EXPECT_EQ(decoder.bandwidth_hz(), 141.0f);
    // A redesign starts from cleared registers, as the old state belongs to the old coefficients.
    EXPECT_TRUE(states_are_zero(decoder));
    EXPECT_NE(decoder.in_phase_filter.sections()[0].b0, before.b0);
}

TEST(ChannelDecoderParams, BurstChangeEmptiesTheAveragesAndClampsTheIntegrator) {
    DecoderParams params;
    ChannelDecoder decoder(700.0f, params);
    ClassicStep last{};
    // Long enough for the delayed tone to key: the integrator stands at the limit.
    for (size_t i = 0; i < kDecisionDelaySamples + 2000; ++i)
        last = step(decoder, 0.5f * std::sin(0.4f * static_cast<float>(i)), params);
    ASSERT_GT(last.averages.current, 0.0f);
    ASSERT_EQ(classic(decoder).detector.key_integrator(), 175);

    // The same settings again change nothing: the averages carry on from where they were.
    BurstFilter before = classic(decoder).burst;
    decoder.apply_params(params);
    EXPECT_FALSE(burst_is_empty(classic(decoder).burst));
    const BurstAverages expected = before.process(0.25f);
    const BurstAverages carried_on = classic(decoder).burst.process(0.25f);
    EXPECT_EQ(carried_on.current, expected.current);
    EXPECT_EQ(carried_on.previous, expected.previous);
    EXPECT_EQ(classic(decoder).detector.key_integrator(), 175);

    params.burst_lpm = 400;
    decoder.apply_params(params);
    EXPECT_EQ(classic(decoder).burst.window_samples(), 66u);
    EXPECT_EQ(classic(decoder).detector.key_limit(), 88);
    EXPECT_EQ(classic(decoder).detector.key_integrator(), 88);
    EXPECT_TRUE(burst_is_empty(classic(decoder).burst));
}

// Mains hum whose 8th harmonic stands 11 Hz above the tone and twice as strong: both sound-card
// decoders copy the call once the channel has notched the steady lines out.
class ChannelDecoderHum : public testing::TestWithParam<DecoderKind> {};

TEST_P(ChannelDecoderHum, CopiesBesideAStrongHarmonic) {
    std::vector<float> audio(4 * kSampleRateHz, 0.0f);
    const std::vector<float> keyed =
        test::keyed_signal("CQ CQ DE IZ0XYZ IZ0XYZ K", 20.0f, 10.0f, 1, nullptr, 469.0f);
    audio.insert(audio.end(), keyed.begin(), keyed.end());
    audio = test::with_hum(std::move(audio), 60.0f, 8.0f, 8);
    DecoderParams params;
    params.decoder = GetParam();
    ChannelDecoder decoder(469.0f, params);
    std::string text;
    for (const float x : audio) decoder.process(x, params, text);
    EXPECT_NE(text.find("DE IZ0XYZ IZ0XYZ"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(SoundCardDecoders, ChannelDecoderHum,
                         testing::Values(DecoderKind::Classic, DecoderKind::Adaptive));

} // namespace
} // namespace velkor
