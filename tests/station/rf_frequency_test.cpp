// Tone to radio frequency by mode and back, and the band of each frequency.
#include "station/rf_frequency.h"

#include <gtest/gtest.h>

#include "store/logbook.h"

namespace velkor {
namespace {

// In CW a signal exactly on the dial is heard at the pitch; the sideband modes hear it at 0 Hz.
TEST(RfFrequency, TheToneCountsFromThePitchInCwAndFromZeroInTheSidebandModes) {
    struct Case {
        const char* mode;
        double tone_hz;
        double expected_hz;
    };
    const Case cases[] = {
        {"CW", 700.0, 14'025'000.0},  {"CW", 600.0, 14'024'900.0},
        {"CW", 950.0, 14'025'250.0},  {"CWR", 700.0, 14'025'000.0},
        {"CWR", 600.0, 14'025'100.0}, {"CWR", 950.0, 14'024'750.0},
        {"USB", 700.0, 14'025'700.0}, {"PKTUSB", 700.0, 14'025'700.0},
        {"LSB", 700.0, 14'024'300.0}, {"PKTLSB", 700.0, 14'024'300.0},
    };
    for (const Case& c : cases) {
        const RigDial dial = dial_in_mode(14'025'000.0, c.mode, 700.0);
        EXPECT_DOUBLE_EQ(rf_frequency_hz(dial, c.tone_hz), c.expected_hz)
            << c.mode << " " << c.tone_hz;
    }
}

// The dial that puts a station at a tone is the inverse of the tone's radio frequency, in
// every mode; in CW the station at the pitch is on the dial itself.
TEST(RfFrequency, TheDialForAToneUndoesTheTonesRadioFrequency) {
    const double station_hz = 14'031'250.0;
    for (const char* mode : {"CW", "CWR", "USB", "LSB"}) {
        const RigDial now = dial_in_mode(14'025'000.0, mode, 650.0);
        for (const double tone_hz : {400.0, 650.0, 1200.0}) {
            const RigDial moved{dial_for_tone(now, station_hz, tone_hz), now.lower_sideband,
                                now.pitch_hz};
            EXPECT_DOUBLE_EQ(rf_frequency_hz(moved, tone_hz), station_hz) << mode << " " << tone_hz;
        }
    }
    EXPECT_DOUBLE_EQ(dial_for_tone(dial_in_mode(0.0, "CW", 650.0), station_hz, 650.0), station_hz);
    EXPECT_DOUBLE_EQ(dial_for_tone(dial_in_mode(0.0, "CWR", 650.0), station_hz, 650.0), station_hz);
    EXPECT_DOUBLE_EQ(dial_for_tone(dial_in_mode(0.0, "USB", 650.0), station_hz, 650.0),
                     station_hz - 650.0);
    EXPECT_DOUBLE_EQ(dial_for_tone(dial_in_mode(0.0, "LSB", 650.0), station_hz, 650.0),
                     station_hz + 650.0);
}

TEST(RfFrequency, KnownFrequenciesFallInTheirBandsEveryFormBandHasARangeAndOthersNone) {
    EXPECT_EQ(band_of(1'800'000.0), "160m");
    EXPECT_EQ(band_of(3'573'000.0), "80m");
    EXPECT_EQ(band_of(7'300'000.0), "40m");
    EXPECT_EQ(band_of(10'120'500.0), "30m");
    EXPECT_EQ(band_of(14'025'700.0), "20m");
    EXPECT_EQ(band_of(18'068'000.0), "17m");
    EXPECT_EQ(band_of(28'050'000.0), "10m");
    EXPECT_EQ(band_of(144'050'000.0), "2m");
    EXPECT_EQ(band_of(14'400'000.0), "");
    EXPECT_EQ(band_of(700.0), "");
    // Searches upwards from 1 MHz in steps of about 1 kHz and stops at the first hit. A band added
    // to kBands above 150 MHz would fail here until the limit is raised.
    for (std::string_view band : kBands) {
        bool found = false;
        for (double mhz = 1.0; mhz < 150.0 && !found; mhz += 0.001)
            found = band_of(mhz * 1e6) == band;
        EXPECT_TRUE(found) << band;
    }
}

} // namespace
} // namespace velkor
