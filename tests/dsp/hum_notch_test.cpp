// The mains-hum notch: steady lines on multiples of 50 or 60 Hz go, keyed tones stay.
#include "dsp/hum_notch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/low_pass.h"
#include "dsp/mixer.h"
#include "test_support.h"

namespace velkor {
namespace {

// The channel in front of the notch: the mixer and the 140 Hz channel filter.
std::vector<ComplexSample> channel_baseband(const std::vector<float>& audio, float channel_hz) {
    Mixer mixer(channel_hz);
    LowPass in_phase(70.0f);
    LowPass quadrature(70.0f);
    std::vector<ComplexSample> out(audio.size());
    for (size_t i = 0; i < audio.size(); ++i) {
        const ComplexSample mixed = mixer.process(audio[i]);
        out[i] = {in_phase.process(mixed.in_phase), quadrature.process(mixed.quadrature)};
    }
    return out;
}

double power(ComplexSample a, ComplexSample b) {
    const double in_phase = static_cast<double>(a.in_phase) - b.in_phase;
    const double quadrature = static_cast<double>(a.quadrature) - b.quadrature;
    return in_phase * in_phase + quadrature * quadrature;
}

const std::string kTraffic = "CQ CQ DE IZ0XYZ IZ0XYZ K";

struct HumCase {
    float tone_hz;
    float mains_hz;
    float hum_amplitude; // of the fundamental; the tone's is 0.5
    int highest;
    float nearest_line_hz; // the line beside the tone that must go
};

class HumBesideATone : public testing::TestWithParam<HumCase> {};

// The line goes and the keyed tone stays: after the notch the baseband is the one the tone
// and the noise make alone, within a twentieth of the hum's power.
TEST_P(HumBesideATone, LineIsRemovedAndTheToneKept) {
    const HumCase c = GetParam();
    const std::vector<float> clean =
        test::keyed_signal(kTraffic, 20.0f, 10.0f, 1, nullptr, c.tone_hz);
    const std::vector<ComplexSample> wanted = channel_baseband(clean, c.tone_hz);
    const std::vector<ComplexSample> hummed =
        channel_baseband(test::with_hum(clean, c.mains_hz, c.hum_amplitude, c.highest), c.tone_hz);

    HumNotch notch;
    notch.set_bandwidth_hz(140.0f);
    notch.set_channel_frequency_hz(c.tone_hz);
    const size_t settled = 6 * kSampleRateHz;
    double hum_power = 0.0;
    double left_power = 0.0;
    for (size_t i = 0; i < hummed.size(); ++i) {
        const ComplexSample out = notch.process(hummed[i]);
        if (i < settled) continue;
        hum_power += power(hummed[i], wanted[i]);
        left_power += power(out, wanted[i]);
    }
    ASSERT_GT(hummed.size(), settled + 4 * kSampleRateHz);
    EXPECT_LT(left_power, 0.05 * hum_power);
    bool found = false;
    for (size_t n = 0; n < notch.notched_count(); ++n)
        found = found || notch.notched_hz(n) == c.nearest_line_hz;
    EXPECT_TRUE(found) << c.nearest_line_hz << " Hz not notched";
}

// Tone, mains frequency, fundamental's amplitude, highest harmonic, the line that must go.
INSTANTIATE_TEST_SUITE_P(
    Cases, HumBesideATone,
    testing::Values(
        // 11 Hz above the tone, as strong; 24 Hz below, twice as strong
        HumCase{469.0f, 60.0f, 4.0f, 8, 480.0f}, HumCase{424.0f, 50.0f, 8.0f, 8, 400.0f},
        // the 12th harmonic; the tone on a multiple of 50
        HumCase{733.0f, 60.0f, 6.0f, 12, 720.0f}, HumCase{700.0f, 60.0f, 9.0f, 15, 720.0f},
        // mains 0.03 Hz fast (400.24 Hz) and slow (479.76 Hz)
        HumCase{424.0f, 50.03f, 8.0f, 8, 400.0f}, HumCase{469.0f, 59.97f, 4.0f, 8, 480.0f}));

struct KeyedCase {
    float tone_hz;
    float wpm;
    float snr_db;
    float channel_hz;   // tuned a little beside the tone, or on it
    float hum_mains_hz; // 0: no hum
};

class KeyedOnAMultiple : public testing::TestWithParam<KeyedCase> {};

// A station keyed exactly on a multiple of 50 Hz is no hum: its multiple is never notched,
// even with a comb of 60 Hz hum around it that is; with no hum nothing changes at all.
TEST_P(KeyedOnAMultiple, IsNeverNotched) {
    const KeyedCase c = GetParam();
    std::string text;
    for (int i = 0; i < 3; ++i) text += "CQ CQ TEST IZ0XYZ 5NN 0000 TEST ";
    std::vector<float> audio = test::keyed_signal(text, c.wpm, c.snr_db, 2, nullptr, c.tone_hz);
    if (c.hum_mains_hz > 0.0f) audio = test::with_hum(audio, c.hum_mains_hz, 3.0f, 14);
    const std::vector<ComplexSample> baseband = channel_baseband(audio, c.channel_hz);
    HumNotch notch;
    notch.set_bandwidth_hz(140.0f);
    notch.set_channel_frequency_hz(c.channel_hz);
    size_t hum_notched = 0;
    for (size_t i = 0; i < baseband.size(); ++i) {
        const ComplexSample out = notch.process(baseband[i]);
        for (size_t n = 0; n < notch.notched_count(); ++n) {
            ASSERT_NE(notch.notched_hz(n), c.tone_hz) << "sample " << i;
        }
        hum_notched = std::max(hum_notched, notch.notched_count());
        if (c.hum_mains_hz > 0.0f) continue;
        ASSERT_EQ(out.in_phase, baseband[i].in_phase) << "sample " << i;
        ASSERT_EQ(out.quadrature, baseband[i].quadrature) << "sample " << i;
    }
    if (c.hum_mains_hz > 0.0f) {
        EXPECT_GE(hum_notched, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyedOnAMultiple,
                         testing::Values(KeyedCase{600.0f, 12.0f, 10.0f, 600.0f, 0.0f},
                                         KeyedCase{650.0f, 35.0f, 10.0f, 650.0f, 0.0f},
                                         KeyedCase{600.0f, 35.0f, 100.0f, 600.0f, 0.0f},
                                         KeyedCase{720.0f, 25.0f, 0.0f, 720.0f, 0.0f},
                                         KeyedCase{650.0f, 35.0f, 10.0f, 640.0f, 0.0f},
                                         KeyedCase{650.0f, 12.0f, 10.0f, 650.0f, 60.0f},
                                         KeyedCase{650.0f, 35.0f, 10.0f, 650.0f, 60.0f},
                                         KeyedCase{650.0f, 20.0f, 0.0f, 660.0f, 60.0f}));

// A steady carrier on a multiple, with no comb of hum around it, is someone's tone.
TEST(HumNotch, LeavesALoneCarrierOnAMultiple) {
    std::vector<float> audio = test::keyed_signal("", 20.0f, 10.0f, 3);
    const std::vector<float> carrier = test::tone(700.0f, 0.5f, audio.size());
    audio.resize(10 * kSampleRateHz, 0.0f);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] += carrier[i % carrier.size()];
    const std::vector<ComplexSample> baseband = channel_baseband(audio, 700.0f);
    HumNotch notch;
    notch.set_bandwidth_hz(140.0f);
    notch.set_channel_frequency_hz(700.0f);
    for (size_t i = 0; i < baseband.size(); ++i) {
        const ComplexSample out = notch.process(baseband[i]);
        ASSERT_EQ(out.in_phase, baseband[i].in_phase) << "sample " << i;
    }
}

} // namespace
} // namespace velkor
