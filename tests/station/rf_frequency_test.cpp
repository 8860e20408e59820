/*
 * Checks how a dial setting and an audio tone combine into a radio frequency, and how that
 * frequency maps to a band name. The rig's mode decides the sideband, and the sideband decides
 * whether the tone is added or subtracted.
 */
#include "station/rf_frequency.h"

#include <gtest/gtest.h>

#include "store/logbook.h"

namespace velkor {
namespace {

TEST(RfFrequency, TheToneSitsAboveTheDialOrBelowItOnTheLowerSide) {
    struct Case {
        const char* mode;
        double expected_hz;
    };
    const Case cases[] = {
        {"CW", 14'025'700.0},  {"USB", 14'025'700.0}, {"PKTUSB", 14'025'700.0},
        {"CWR", 14'024'300.0}, {"LSB", 14'024'300.0}, {"PKTLSB", 14'024'300.0},
    };
    for (const Case& c : cases) {
        const RigDial dial{14'025'000.0, mode_is_lower_sideband(c.mode)};
        EXPECT_DOUBLE_EQ(rf_frequency_hz(dial, 700.0), c.expected_hz) << c.mode;
    }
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
