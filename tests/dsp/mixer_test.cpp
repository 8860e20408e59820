// The mixer moves a tone to 0 Hz and keeps its phase when retuned; the baseband envelope.
#include "base/sample_rate.h"
#include "dsp/mixer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "dsp/biquad.h"
#include "dsp/envelope.h"

namespace velkor {
namespace {

constexpr double kRate = kSampleRateHz;

// The mean of the mixer's output over one second of a sine: what survives a low-pass.
ComplexSample mean_output(Mixer& mixer, float tone_hz, float amplitude) {
    double in_phase = 0.0;
    double quadrature = 0.0;
    for (uint32_t n = 0; n < kSampleRateHz; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const ComplexSample out =
            mixer.process(amplitude * static_cast<float>(std::sin(2.0 * M_PI * tone_hz * t)));
        in_phase += out.in_phase;
        quadrature += out.quadrature;
    }
    return {static_cast<float>(in_phase / kRate), static_cast<float>(quadrature / kRate)};
}

TEST(Mixer, MovesATheToneAtItsFrequencyToZeroHertz) {
    Mixer on_tone(700.0f);
    // Half the amplitude stays at 0 Hz (the other half goes to twice the frequency); the
    // envelope doubles it back.
    const ComplexSample baseband = mean_output(on_tone, 700.0f, 0.5f);
    EXPECT_NEAR(envelope_of(baseband), 0.5f, 0.002f);

    Mixer off_tone(1000.0f);
    EXPECT_LT(envelope_of(mean_output(off_tone, 700.0f, 0.5f)), 0.002f);
}

TEST(Mixer, RetuningKeepsThePhaseAndTheNewFrequencyTakesEffectAtOnce) {
    Mixer mixer(700.0f);
    for (int n = 0; n < 1000; ++n) mixer.process(1.0f);
    const float phase = mixer.phase();
    EXPECT_GT(phase, 0.0f);

    mixer.set_frequency_hz(1500.0f);
    EXPECT_EQ(mixer.frequency_hz(), 1500.0f);
    EXPECT_EQ(mixer.phase(), phase);
    // With a constant input the output is the oscillator itself: cos and -sin of the phase.
    const ComplexSample out = mixer.process(1.0f);
    const double step = 2.0 * M_PI * 1500.0 / kRate;
    const double expected = std::fmod(static_cast<double>(phase) + step, 2.0 * M_PI);
    EXPECT_NEAR(mixer.phase(), expected, 1e-5);
    EXPECT_NEAR(out.in_phase, std::cos(expected), 1e-5);
    EXPECT_NEAR(out.quadrature, -std::sin(expected), 1e-5);

    mixer.reset();
    EXPECT_EQ(mixer.phase(), 0.0f);
    EXPECT_EQ(mixer.frequency_hz(), 1500.0f);
}

TEST(Envelope, TwiceTheMagnitudeOfTheBasebandSample) {
    EXPECT_FLOAT_EQ(envelope_of({0.15f, -0.2f}), 0.5f);
    EXPECT_FLOAT_EQ(envelope_of({0.0f, 0.0f}), 0.0f);
}

} // namespace
} // namespace velkor
