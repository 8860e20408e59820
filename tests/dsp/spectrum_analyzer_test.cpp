// The spectrum analyser: bins and decibels, row timing, smoothing, peak hold and the noise floor.
#include "base/sample_rate.h"
#include "dsp/spectrum_analyzer.h"
#include "spectrum_test_access.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Share of the gap to the new magnitude that the smoothed spectrum closes at each transform: about
// 24 %, so about 76 % of the old value stays.
constexpr float kSmoothing = 0.24016428f;
// Factor applied to the held peak at each transform while the smoothed value lies below it; one
// step costs about 0.11 dB.
constexpr float kPeakDecay = 0.98725855f;
// With bins about 5.38 Hz wide, 700 Hz lies at 130.03 bins, almost on a bin centre, so the tone
// reads close to its full amplitude there.
constexpr int kBin700Hz = 130;

// Pushes a sine and returns how many rows it produced.
int push_tone(SpectrumAnalyzer& spectrum, float hz, float amplitude, int count,
              uint64_t& phase_index) {
    int rows = 0;
    // The caller keeps the phase index, so consecutive calls continue one unbroken sine;
    // restarting it at 0 would put a jump inside the window and spread energy into other bins.
    for (int i = 0; i < count; ++i, ++phase_index) {
        // Time and phase stay in double: after some 300,000 samples the phase is above 100,000
        // radians, where a float resolves only about 0.008.
        const double t = static_cast<double>(phase_index) / kSampleRateHz;
        const float x = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * t));
        if (spectrum.push(x)) ++rows;
    }
    return rows;
}

int push_silence(SpectrumAnalyzer& spectrum, int count) {
    int rows = 0;
    for (int i = 0; i < count; ++i)
        if (spectrum.push(0.0f)) ++rows;
    return rows;
}

float row_value_at_bin(const SpectrumAnalyzer& spectrum, size_t age, int bin) {
    // A row holds decibels for the used bins only, so bin 130 is at index 98, whereas smoothed()
    // and peak_hold() take the bin number itself. The bin must not be below kFirstBin, or the cast
    // wraps to a huge index.
    return spectrum.row(age)[static_cast<size_t>(bin - kFirstBin)];
}

TEST(SpectrumConversions, BinsFrequenciesWidthsAndDecibels) {
    struct BinCase {
        float hz;
        int bin;
    };
    // Frequencies round to the nearest bin and are then held within 32..558: 2000 Hz is 371.5 bins
    // and gives 372, while -50 Hz and 9000 Hz land on the edges.
    const BinCase bins[] = {
        {700.0f, 130},  {172.0f, 32},   {150.0f, 32},   {0.0f, 32},     {-50.0f, 32},
        {3003.0f, 558}, {3010.0f, 558}, {9000.0f, 558}, {2000.0f, 372}, {1507.0f, 280},
    };
    for (const BinCase& c : bins) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(bin_of_frequency(c.hz), c.bin);
    }

    EXPECT_FLOAT_EQ(frequency_of_bin(32), kMinTuneHz);
    EXPECT_FLOAT_EQ(frequency_of_bin(558), kMaxTuneHz);
    // Bins outside the band are clamped as well, so the result is a frequency that can be tuned.
    EXPECT_FLOAT_EQ(frequency_of_bin(0), kMinTuneHz);
    EXPECT_FLOAT_EQ(frequency_of_bin(900), kMaxTuneHz);
    EXPECT_FLOAT_EQ(frequency_of_bin(130), 130 * kBinWidth);

    struct WidthCase {
        float hz;
        int bins;
    };
    // Widths round to the nearest bin (30 Hz is 5.57 bins, so 6) but keep their sign and are not
    // clamped to the band. NaN gives 0 and huge values saturate, because converting an
    // out-of-range float to int is undefined.
    const WidthCase widths[] = {
        {30.0f, 6},
        {150.0f, 28},
        {20.0f, 4},
        {0.0f, 0},
        {-30.0f, -6},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, std::numeric_limits<int>::max()},
        {-1e30f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const WidthCase& c : widths) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(bins_of_width(c.hz), c.bins);
    }

    EXPECT_FLOAT_EQ(amplitude_db(1.0f), 0.0f);
    EXPECT_NEAR(amplitude_db(0.5f), -6.0206f, 1e-4f);
    // Zero and negative amplitudes give the -140 dB floor, which keeps the infinity or NaN of a
    // logarithm out of the rows.
    EXPECT_FLOAT_EQ(amplitude_db(0.0f), -140.0f);
    EXPECT_FLOAT_EQ(amplitude_db(-1.0f), -140.0f);
}

TEST(SpectrumAnalyzer, FirstRowAtSample2048ThenEvery512) {
    SpectrumAnalyzer spectrum;
    uint64_t phase = 0;
    // One sample short of a full window: nothing may be published yet, and the noise floor of an
    // all-zero spectrum reads as the decibel floor.
    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 2047, phase), 0);
    EXPECT_EQ(spectrum.rows_made(), 0u);
    EXPECT_EQ(spectrum.rows_held(), 0u);
    EXPECT_EQ(spectrum.smoothed()[kBin700Hz], 0.0f);
    EXPECT_EQ(spectrum.peak_hold()[kBin700Hz], 0.0f);
    EXPECT_FLOAT_EQ(spectrum.noise_floor_db(), -140.0f);

    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 1, phase), 1);
    EXPECT_EQ(spectrum.rows_made(), 1u);
    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 511, phase), 0);
    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 1, phase), 1);
    EXPECT_EQ(spectrum.rows_made(), 2u);

    // After a reset the analyser starts over: nothing held, the next row again 2048 samples on.
    spectrum.reset();
    EXPECT_EQ(spectrum.rows_made(), 0u);
    EXPECT_EQ(spectrum.rows_held(), 0u);
    EXPECT_EQ(spectrum.smoothed()[kBin700Hz], 0.0f);
    EXPECT_EQ(spectrum.peak_hold()[kBin700Hz], 0.0f);
    // Had the reset kept the old samples or the hop count, a row would appear within these 2047
    // samples.
    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 2047, phase), 0);
    EXPECT_EQ(push_tone(spectrum, 700.0f, 0.5f, 1, phase), 1);
    EXPECT_EQ(spectrum.rows_made(), 1u);
}

TEST(SpectrumAnalyzer, ToneMagnitudeSmoothingAndPeakHold) {
    SpectrumAnalyzer spectrum;
    uint64_t phase = 0;
    push_tone(spectrum, 700.0f, 0.5f, 2048, phase);

    // The row shows the unsmoothed magnitude: a sine of amplitude a reads a.
    const float first_db = row_value_at_bin(spectrum, 0, kBin700Hz);
    EXPECT_NEAR(first_db, -6.02f, 0.1f);
    const float first_magnitude = std::pow(10.0f, first_db / 20.0f);
    // Smoothing starts from zero, so the first transform reaches only 0.24 of the magnitude, about
    // 0.12 for this tone.
    EXPECT_NEAR(spectrum.smoothed()[kBin700Hz], kSmoothing * first_magnitude, 1e-5f);
    EXPECT_FLOAT_EQ(spectrum.peak_hold()[kBin700Hz], spectrum.smoothed()[kBin700Hz]);

    float previous = spectrum.smoothed()[kBin700Hz];
    for (int transform = 2; transform <= 40; ++transform) {
        SCOPED_TRACE(transform);
        ASSERT_EQ(push_tone(spectrum, 700.0f, 0.5f, 512, phase), 1);
        // The row is the only view of the unsmoothed magnitude, so its decibels are turned back
        // into an amplitude; that round trip is why the tolerance below is not exact.
        const float magnitude = std::pow(10.0f, row_value_at_bin(spectrum, 0, kBin700Hz) / 20.0f);
        const float expected = previous + (magnitude - previous) * kSmoothing;
        EXPECT_NEAR(spectrum.smoothed()[kBin700Hz], expected, 2e-5f);
        EXPECT_FLOAT_EQ(spectrum.peak_hold()[kBin700Hz], spectrum.smoothed()[kBin700Hz]);
        previous = spectrum.smoothed()[kBin700Hz];
    }
    // After 40 transforms the remaining gap is 0.76^40 of the amplitude, about 2e-5, so the peak
    // has practically reached 0.5.
    EXPECT_NEAR(spectrum.peak_hold()[kBin700Hz], 0.5f, 0.01f);
    EXPECT_LE(spectrum.peak_hold()[kBin700Hz], 0.5f * 1.01f);
}

TEST(SpectrumAnalyzer, AfterTheSignalStopsPeakHoldDecaysSlowerThanSmoothed) {
    SpectrumAnalyzer spectrum;
    uint64_t phase = 0;
    // The first 2048 samples and 40 hops make 41 transforms, enough for the smoothed value to
    // settle before the tone stops.
    push_tone(spectrum, 700.0f, 0.5f, 2048 + 40 * 512, phase);
    // Four transforms until the window holds only silence.
    push_silence(spectrum, 4 * 512);
    const float peak_db_at_stop = amplitude_db(spectrum.peak_hold()[kBin700Hz]);
    for (int transform = 0; transform < 22; ++transform) {
        SCOPED_TRACE(transform);
        const float smoothed = spectrum.smoothed()[kBin700Hz];
        const float peak = spectrum.peak_hold()[kBin700Hz];
        ASSERT_EQ(push_silence(spectrum, 512), 1);
        // With a magnitude of 0 the smoothing step reduces to a plain multiplication by 1 -
        // kSmoothing.
        EXPECT_FLOAT_EQ(spectrum.smoothed()[kBin700Hz], smoothed * (1.0f - kSmoothing));
        EXPECT_FLOAT_EQ(spectrum.peak_hold()[kBin700Hz], peak * kPeakDecay);
        // Rows are not smoothed, so they drop to the floor at once while the other two still
        // decay.
        EXPECT_FLOAT_EQ(row_value_at_bin(spectrum, 0, kBin700Hz), -140.0f);
    }
    // Measured over the 22 transforms (22 × 512 samples): about 2.4 dB per second.
    const float seconds = 22.0f * 512.0f / kSampleRate;
    // Each transform takes off 0.111 dB and about 21.5 of them fit in a second, which gives the
    // 2.4 dB.
    const float db_per_second =
        (amplitude_db(spectrum.peak_hold()[kBin700Hz]) - peak_db_at_stop) / seconds;
    EXPECT_NEAR(db_per_second, -2.4f, 0.01f);
}

TEST(SpectrumAnalyzer, BinsOutsideTheBandStayZero) {
    SpectrumAnalyzer spectrum;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    uint64_t phase = 0;
    for (int i = 0; i < 2048 + 8 * 512; ++i) {
        const double t = static_cast<double>(phase++) / kSampleRateHz;
        // Strong tones on either side of the band, at 80 Hz and 4000 Hz, plus noise across the
        // whole spectrum, give the outer bins real energy that must be left out.
        const float low = 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 80.0 * t));
        const float high = 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 4000.0 * t));
        spectrum.push(low + high + noise(random));
    }
    for (int k = 0; k < 1024; ++k) {
        if (k >= kFirstBin && k <= kLastBin) {
            // Noise reaches every bin in the band, which shows that the zeros outside it are not
            // just missing input.
            EXPECT_GT(spectrum.smoothed()[k], 0.0f) << k;
            continue;
        }
        EXPECT_EQ(spectrum.smoothed()[k], 0.0f) << k;
        EXPECT_EQ(spectrum.peak_hold()[k], 0.0f) << k;
    }
}

TEST(SpectrumAnalyzer, KeepsTheNewest600RowsNewestFirst) {
    SpectrumAnalyzer spectrum;
    std::vector<float> produced; // row value at bin 130 of every row, oldest first
    uint64_t phase = 0;
    // Three rows more than are kept, so the store has to drop its oldest ones.
    for (int row = 0; row < 603; ++row) {
        // Amplitude steps make every row distinguishable.
        const float amplitude = 0.01f + 0.0015f * static_cast<float>(row % 300);
        // Only the first row needs a full window; each later one needs a single hop.
        const int count = row == 0 ? 2048 : 512;
        ASSERT_EQ(push_tone(spectrum, 700.0f, amplitude, count, phase), 1);
        produced.push_back(row_value_at_bin(spectrum, 0, kBin700Hz));
    }
    EXPECT_EQ(spectrum.rows_made(), 603u);
    ASSERT_EQ(spectrum.rows_held(), 600u);
    for (size_t age = 0; age < 600; ++age) {
        SCOPED_TRACE(age);
        // Age 0 is produced[602] and age 599 is produced[3]; rows 0 to 2 have been overwritten.
        ASSERT_EQ(row_value_at_bin(spectrum, age, kBin700Hz), produced[602 - age]);
        ASSERT_EQ(spectrum.row(age).size(), static_cast<size_t>(kUsedBins));
    }
}

TEST(SpectrumAnalyzer, NoiseFloorIsTheMedianOfTheBand) {
    SpectrumAnalyzer spectrum;
    // The spectrum is written directly, without a transform, so the median is known exactly.
    SpectrumAnalyzer::Magnitudes& smoothed = SpectrumTestAccess::smoothed(spectrum);
    // Values 1..527 (×1e-4) in a scrambled order; outside the band something huge.
    for (int i = 0; i < kUsedBins; ++i) {
        // 101 shares no factor with 527 (17 × 31), so each value from 1 to 527 occurs once: i = 0,
        // 1, 2 give 1, 102, 203, and i = 6 wraps to 80.
        const int value = (i * 101) % kUsedBins + 1;
        smoothed[kFirstBin + i] = 1e-4f * static_cast<float>(value);
    }
    // If these bins counted, the median over all 1024 would move up to about 512e-4.
    for (int k = 0; k < kFirstBin; ++k) smoothed[k] = 1.0f;
    for (int k = kLastBin + 1; k < 1024; ++k) smoothed[k] = 1.0f;
    // Of 527 values the 264th is the middle one, with 263 on either side.
    EXPECT_FLOAT_EQ(spectrum.noise_floor_db(), amplitude_db(264e-4f));
}

TEST(SpectrumAnalyzer, LevelAtAFrequencyReadsItsPeakHoldBin) {
    SpectrumAnalyzer spectrum;
    SpectrumAnalyzer::Magnitudes& peak_hold = SpectrumTestAccess::peak_hold(spectrum);
    // Neighbouring bins get different levels so that rounding shows: 703 Hz is 130.6 bins and must
    // read bin 131, not 130.
    peak_hold[130] = 0.1f;
    peak_hold[131] = 0.5f;
    peak_hold[32] = 0.01f;
    peak_hold[558] = 1.0f;
    EXPECT_NEAR(spectrum.level_db_at(700.0f), -20.0f, 1e-4f);
    EXPECT_NEAR(spectrum.level_db_at(703.0f), -6.0206f, 1e-4f);
    // Frequencies beyond the band read its edge bins, 32 and 558; 1000 Hz falls on an untouched
    // bin and gives the floor.
    EXPECT_NEAR(spectrum.level_db_at(50.0f), -40.0f, 1e-4f);
    EXPECT_NEAR(spectrum.level_db_at(5000.0f), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(spectrum.level_db_at(1000.0f), -140.0f);
}

} // namespace
} // namespace velkor
