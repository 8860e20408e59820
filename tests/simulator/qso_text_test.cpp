// The simulator's traffic: lengths, callsign shapes, and only text the Morse table can key.
#include <gtest/gtest.h>

#include "morse/callsign.h"
#include "morse/morse_table.h"
#include "simulator/keyer.h"
#include "simulator/qso_text.h"

namespace velkor::sim {
namespace {

TEST(SimQsoText, KeepsWithinTheLengthAndRepeatsPerSeed) {
    // The bounds apply only where they can be expected to hold: length 1 must merely give some
    // text, the upper limit counts from 20, and from 300 on the text must also come within 60
    // characters of the limit.
    for (const size_t length : {1u, 20u, 300u, 2000u}) {
        SimRandom first(7);
        SimRandom second(7);
        const std::string text = qso_text(first, length);
        EXPECT_EQ(text, qso_text(second, length));
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("  "), std::string::npos);
        if (length >= 20) {
            EXPECT_LE(text.size(), length);
        }
        if (length >= 300) {
            EXPECT_GE(text.size(), length - 60);
        }
    }
    SimRandom other(8);
    // A new generator with seed 7, because the ones in the loop have already advanced.
    SimRandom again(7);
    EXPECT_NE(qso_text(other, 300), qso_text(again, 300));
}

TEST(SimQsoText, EveryWordKeysWithTheMorseTable) {
    SimRandom random(3);
    const std::string text = qso_text(random, 5000);
    // The keyer sends exactly the words it was given: nothing is dropped as unknown.
    SimRandom keying_random(1);
    const KeyedText keyed = key_text(text, Keying{}, keying_random);
    EXPECT_EQ(keyed.text, text);
    size_t dashes_and_dots = 0;
    // key_down adds 1 for a dot or dash and 0 for a gap, so the sum is the number of marks the
    // keyer should make.
    for (const Element& element : encode_text(text)) dashes_and_dots += element.key_down;
    EXPECT_EQ(keyed.marks.size(), dashes_and_dots);
    // The text is long enough, and its seed fixed, for every kind of traffic to turn up.
    for (const std::string_view kind : {"<AR>", "<SK>", "<KN>", "<BK>", " = ", "5NN", "QRZ?", "/"})
        EXPECT_NE(text.find(kind), std::string::npos) << kind;
}

TEST(SimQsoText, CallsignsLookLikeCallsigns) {
    SimRandom random(11);
    size_t portable = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string call = random_callsign(random);
        EXPECT_TRUE(is_callsign(call)) << call;
        portable += call.find('/') != std::string::npos;
    }
    // Between a fifth and three fifths of the 300 calls should carry a slash.
    EXPECT_GT(portable, 60u);
    EXPECT_LT(portable, 180u);
}

} // namespace
} // namespace velkor::sim
