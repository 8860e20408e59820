// Spot lines keep the cluster columns for short and long calls and every spot type.
#include "station/spot_line.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

constexpr uint64_t kDay = 86400;

TEST(SpotLine, KeepsTheClusterColumnsForShortAndLongCallsFrequenciesAndTypes) {
    struct Case {
        Spot spot;
        const char* line;
    };
    const Case cases[] = {
        // Audio frequency without a rig: 700 Hz is 0.7 kHz.
        {{"N0CALL", 0.7, "DL1ABC", 14.0f, 22.0f, 20000 * kDay + 12 * 3600 + 34 * 60 + 59,
          SpotType::Cq},
         "DX de N0CALL-#:      0.7  DL1ABC       CW    14 dB  22 WPM  CQ        1234Z\r\n"},
        {{"N0CALL", 7003.14, "W1AW", 21.6f, 25.4f, 20000 * kDay + 23 * 3600 + 59 * 60,
          SpotType::Beacon},
         "DX de N0CALL-#:   7003.1  W1AW         CW    22 dB  25 WPM  BEACON    2359Z\r\n"},
        // A speed not yet known is left out; the columns after it stay where they were.
        {{"N0CALL", 14025.74, "DL1ABC/P", -3.0f, 0.0f, 20000 * kDay + 5 * 60},
         "DX de N0CALL-#:  14025.7  DL1ABC/P     CW    -3 dB          DX        0005Z\r\n"},
        {{"N0CALL", 14025.74, "DL1ABC/P", -3.0f, 0.4f, 20000 * kDay + 5 * 60},
         "DX de N0CALL-#:  14025.7  DL1ABC/P     CW    -3 dB          DX        0005Z\r\n"},
        // Six-digit kHz and a twelve-character call still leave a space on each side.
        {{"N0CALL", 144050.0, "VE3/DL1ABC/P", 8.0f, 18.0f, 20000 * kDay + 9 * 3600},
         "DX de N0CALL-#: 144050.0  VE3/DL1ABC/P CW     8 dB  18 WPM  DX        0900Z\r\n"},
        // A long spotter pushes the frequency right rather than gluing it to the colon.
        {{"DL1ABCDE/P", 14025.7, "K1ABC", 30.0f, 40.0f, 20000 * kDay},
         "DX de DL1ABCDE/P-#: 14025.7  K1ABC        CW    30 dB  40 WPM  DX        0000Z\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(spot_line(c.spot), c.line) << c.spot.call;
}

TEST(SpotLine, ColumnsOfTheUsualSpotterWidth) {
    const std::string line =
        spot_line({"IZ0ABC", 1040.0, "F5AAA", 12.0f, 28.0f, 20000 * kDay + 10 * 3600 + 7 * 60});
    ASSERT_EQ(line.size(), 77u);
    EXPECT_EQ(line.substr(17, 7), " 1040.0"); // the frequency ends in column 24
    EXPECT_EQ(line.substr(26, 5), "F5AAA");   // the call starts in column 27
    EXPECT_EQ(line.substr(39, 2), "CW");      // the comment in column 40
    EXPECT_EQ(line.substr(70, 7), "1007Z\r\n");
}

TEST(SpotLine, SpotterWithoutCallAndTypedCallsAreCleanedUp) {
    EXPECT_EQ(spot_line({"", 0.7, "DL1ABC", 14.0f, 22.0f, 0}).substr(0, 15), "DX de NOCALL-#:");
    EXPECT_EQ(spot_line({" in3abc\r\n", 0.7, "DL1ABC", 14.0f, 22.0f, 0}).substr(0, 15),
              "DX de IN3ABC-#:");
    EXPECT_EQ(spot_callsign("dl1abc/p"), "DL1ABC/P");
    EXPECT_EQ(spot_callsign("IZ0 XYZ\x1b[2J"), "IZ0XYZ2J");
    EXPECT_EQ(spot_callsign("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
    EXPECT_EQ(spot_callsign("-#:"), "");
}

} // namespace
} // namespace velkor
