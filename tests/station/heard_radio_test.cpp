// A callsign keeps the radio frequency of the moment it was heard, and is forgotten when cleared.
#include "station/heard_radio.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

HeardStation station(const char* call, uint32_t count, float freq) {
    return HeardStation{call, 0, 0, count, freq, 20.0f};
}

TEST(HeardRadio, ACallsignKeepsTheFrequencyOfTheMomentItWasHeard) {
    HeardList heard;
    heard.put(station("QQ1AAA", 1, 700.0f));
    HeardRadioFrequencies noted;
    note_heard_radio_frequencies(heard, RigDial{14'025'000.0, false}, noted);
    ASSERT_TRUE(noted.contains("QQ1AAA"));
    EXPECT_DOUBLE_EQ(noted["QQ1AAA"].rf_hz, 14'025'700.0);

    // The dial moves; nothing new is heard: the frequency stays.
    note_heard_radio_frequencies(heard, RigDial{7'010'000.0, false}, noted);
    EXPECT_DOUBLE_EQ(noted["QQ1AAA"].rf_hz, 14'025'700.0);

    // Heard again on the new dial, on the lower side.
    heard.put(station("QQ1AAA", 2, 600.0f));
    note_heard_radio_frequencies(heard, RigDial{7'010'000.0, true}, noted);
    EXPECT_DOUBLE_EQ(noted["QQ1AAA"].rf_hz, 7'009'400.0);

    // Heard again without a radio: no radio frequency is better than a wrong one.
    heard.put(station("QQ1AAA", 3, 600.0f));
    note_heard_radio_frequencies(heard, std::nullopt, noted);
    EXPECT_FALSE(noted.contains("QQ1AAA"));
}

TEST(HeardRadio, ACallsignClearedFromTheListIsForgotten) {
    HeardList heard;
    heard.put(station("QQ1AAA", 1, 700.0f));
    HeardRadioFrequencies noted;
    note_heard_radio_frequencies(heard, RigDial{14'025'000.0, false}, noted);
    heard.clear();
    note_heard_radio_frequencies(heard, RigDial{14'025'000.0, false}, noted);
    EXPECT_TRUE(noted.empty());
    // Heard anew with the same count as before the clearing, on another dial.
    heard.put(station("QQ1AAA", 1, 700.0f));
    note_heard_radio_frequencies(heard, RigDial{3'550'000.0, false}, noted);
    EXPECT_DOUBLE_EQ(noted["QQ1AAA"].rf_hz, 3'550'700.0);
}

} // namespace
} // namespace velkor
