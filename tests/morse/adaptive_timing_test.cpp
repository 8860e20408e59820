// The adaptive timing stage: speeds far from its start, noise before the signal, loud crackle.
#include "morse/adaptive_timing.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/sample_rate.h"
#include "morse/morse_table.h"

namespace velkor {
namespace {

struct Keying {
    float wpm = 20.0f;
    float gap_stretch = 1.0f; // letter and word gaps, as Farnsworth spacing stretches them
    // A bug fist: dashes and letter gaps of its own lengths (in dots), each one in turn
    // `spread` shorter, as long, and `spread` longer.
    float dash_dots = 3.0f;
    float letter_gap_dots = 3.0f;
    float spread = 0.0f;
    float element_gap_dots = 1.0f; // a slicer that shortens marks lengthens the gaps
};

// Key states for `text`, sample by sample, followed by a long key-up.
void key_text(const std::string& text, Keying keying, std::vector<bool>& keys) {
    const float dot = 13230.0f / keying.wpm;
    int turn = 0;
    for (const Element& element : encode_text(text)) {
        float units = static_cast<float>(element.units);
        const bool dash = element.key_down && element.units == 3;
        const bool letter_gap = !element.key_down && element.units == 3;
        if (dash || letter_gap) {
            units = (dash ? keying.dash_dots : keying.letter_gap_dots) +
                    static_cast<float>(turn % 3 - 1) * keying.spread;
            ++turn;
        }
        if (!element.key_down && element.units > 1) units *= keying.gap_stretch;
        if (!element.key_down && element.units == 1) units = keying.element_gap_dots;
        const auto samples = static_cast<size_t>(std::lround(dot * units));
        keys.insert(keys.end(), samples, element.key_down);
    }
}

// `levels` gives the envelope over the noise sample by sample, where the marks do not stand
// far above it.
std::string decode(const std::vector<bool>& keys, AdaptiveTiming& timing,
                   const std::vector<float>& levels = {}) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i)
        timing.process(keys[i], text,
                       i < levels.size() ? levels[i] : AdaptiveTiming::kFarAboveNoise);
    for (int i = 0; i < 30000; ++i) timing.process(false, text);
    return text;
}

// The first word too: its characters wait for the marks after them before they are read.
// "OM" starts with dashes only, which at 40 WPM are shorter than the starting dot and dash
// classes' boundary.
TEST(AdaptiveTiming, DecodesSpeedsFarFromTheStartingEstimate) {
    for (const float wpm : {12.0f, 20.0f, 29.0f, 35.0f, 40.0f}) {
        for (const std::string sent :
             {"TEST DE IK2ABC 599 5NN K", "TU OH1OQ QRT QRZ?", "OM5YEJ 5NN 1330 TU"}) {
            std::vector<bool> keys;
            key_text(sent, {wpm}, keys);
            AdaptiveTiming timing;
            EXPECT_EQ(decode(keys, timing), sent + " ") << wpm << " WPM";
            EXPECT_NEAR(timing.wpm, wpm, 0.05f * wpm);
        }
    }
}

// Noise keys the slicer before the signal comes up, at 2 to 3.5 times its root mean square:
// those marks must neither spell characters nor stay in the classes as short dots, whether
// they come just before the signal or long before it.
TEST(AdaptiveTiming, NoiseMarksBeforeTheSignalTeachNothing) {
    for (const size_t quiet : {3000u, 15000u}) {
        std::vector<bool> keys(3000, false);
        for (const int run : {340, 440, 300, 1200, 250, 700, 500})
            keys.insert(keys.end(), run, keys.back() ^ true);
        keys.insert(keys.end(), quiet, false);
        std::vector<float> levels(keys.size(), 3.0f);
        key_text("N5IJS 5NN 1350 TU", {16.9f}, keys);
        levels.resize(keys.size(), 20.0f);
        AdaptiveTiming timing;
        EXPECT_EQ(decode(keys, timing, levels), "N5IJS 5NN 1350 TU ") << quiet;
    }
}

// A station far stronger than the one before it is learned afresh: its first word is read
// at its own speed, not at the speed of the weaker one.
// Noise that keys the slicer spells single elements with long gaps between them, as high as
// 6 times the noise class where a receiver's AGC lets it rise: nothing of it is written, and
// a clear call that follows is written whole. A weak call, no stronger than such noise, is
// judged by its characters and written whole too, its first word included.
TEST(AdaptiveTiming, KeyingOfLoneElementsPrintsNothingUntilRealCharactersCome) {
    std::vector<bool> keys;
    key_text("E T E E T I E T E N E T T E A E T E E T", {20.0f}, keys);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing, std::vector<float>(keys.size(), 6.0f)), "");
    keys.clear();
    key_text("CQ CQ DE IK2ABC K", {20.0f}, keys);
    EXPECT_EQ(decode(keys, timing), "CQ CQ DE IK2ABC K ");

    AdaptiveTiming weak;
    EXPECT_EQ(decode(keys, weak, std::vector<float>(keys.size(), 6.0f)), "CQ CQ DE IK2ABC K ");
}

// Once keying is judged present, a word of short letters inside the traffic is written too.
TEST(AdaptiveTiming, ShortLettersWithinTrafficAreWritten) {
    std::vector<bool> keys;
    key_text("CQ CQ DE IK2ABC TEST TEE ET TEST K", {25.0f}, keys);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing), "CQ CQ DE IK2ABC TEST TEE ET TEST K ");
}

TEST(AdaptiveTiming, MuchStrongerSignalIsLearnedAfresh) {
    std::vector<bool> keys;
    key_text("CQ CQ DE OK1ABC", {32.0f}, keys);
    keys.insert(keys.end(), 4000, false);
    std::vector<float> levels(keys.size(), 5.0f);
    key_text("TU 5NN", {14.0f}, keys);
    levels.resize(keys.size(), 60.0f);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing, levels), "CQ CQ DE OK1ABC TU 5NN ");
}

// A crackle far louder than the signal but far shorter than a dot is no new signal: the
// signal's marks after it are not taken for weak ones, and the stretched spacing learned so
// far still holds the words together.
TEST(AdaptiveTiming, LoudCrackleKeepsWhatWasLearned) {
    std::vector<bool> keys;
    key_text("CQ CQ CQ DE DL1XYZ DL1XYZ PSE K", {20.0f, 3.6f}, keys);
    keys.insert(keys.end(), 14000, false); // a word space at 10 WPM, the crackle near its end
    std::vector<float> levels(keys.size(), 20.0f);
    keys.insert(keys.end(), 60, true);
    levels.resize(keys.size(), 400.0f);
    keys.insert(keys.end(), 3000, false);
    key_text("GM OM UR RST 579 579 NAME HANS", {20.0f, 3.6f}, keys);
    levels.resize(keys.size(), 20.0f);
    AdaptiveTiming timing;
    const std::string text = decode(keys, timing, levels);
    EXPECT_TRUE(text.ends_with("PSE K GM OM UR RST 579 579 NAME HANS ")) << text;
}

// A weak signal's first marks come apart into fragments a few tenths of a dot long, and its
// later element gaps read half a dot longer than its dots: the boundary learned from the
// fragments must not keep those element gaps as letter gaps.
TEST(AdaptiveTiming, RecoversFromABrokenUpStart) {
    std::vector<bool> keys(3000, false);
    for (const int run : {441, 78,  198, 228, 132, 141, 154, 191, 89,  52,  108, 89,  90,
                          127, 321, 64,  335, 67,  198, 88,  165, 179, 605, 65,  531, 76,
                          855, 65,  438, 385, 304, 150, 128, 281, 286, 155, 167, 120})
        keys.insert(keys.end(), run, !keys.back());
    keys.insert(keys.end(), 2000, false);
    key_text("CQ DE IK6E IK6E TNX FER NICE QSO PIET 73 ES GL",
             {18.6f, 1.0f, 3.0f, 3.0f, 0.0f, 1.5f}, keys);
    AdaptiveTiming timing;
    const std::string text = decode(keys, timing);
    EXPECT_TRUE(text.ends_with("IK6E TNX FER NICE QSO PIET 73 ES GL ")) << text;
}

TEST(AdaptiveTiming, FollowsASpeedChangeWithinAFewCharacters) {
    std::vector<bool> keys;
    key_text("CQ CQ DE OK1ABC ", {18.0f}, keys);
    key_text("OK1ABC 599 TU ", {30.0f}, keys);
    key_text("QTH PRAHA 73 ", {18.0f}, keys);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing), "CQ CQ DE OK1ABC OK1ABC 599 TU QTH PRAHA 73 ");
}

TEST(AdaptiveTiming, StretchedSpacingDoesNotSplitWords) {
    std::vector<bool> keys;
    // 20 WPM characters at 10 WPM overall: letter gaps of about 11 dots, word gaps of 25.
    key_text("CQ CQ CQ DE DL1XYZ DL1XYZ PSE K GM OM UR RST 579 579 NAME HANS", {20.0f, 3.6f}, keys);
    AdaptiveTiming timing;
    const std::string text = decode(keys, timing);
    EXPECT_TRUE(text.ends_with("DL1XYZ PSE K GM OM UR RST 579 579 NAME HANS ")) << text;
}

// Letter gaps of a bug fist are nearer its element gaps than its long dashes suggest: the
// boundary between them comes from the gaps themselves, not from the marks' speed. The first
// words too, before any letter gap has been told from an element gap.
TEST(AdaptiveTiming, BugFistWithLongDashesAndShortLetterGaps) {
    for (const float wpm : {13.0f, 20.0f, 26.0f, 34.0f}) {
        for (const std::string sent : {"CQ CQ DE OK1ABC OK1ABC PSE K TNX FER CALL UR RST 599 5NN",
                                       "TU W1CS QRT QTH CQ CQ CQ DE OK6L OK6L K",
                                       "QRL? CQ TEST EI7VEL/QRP EI7VEL/QRP TEST"}) {
            std::vector<bool> keys;
            key_text(sent, {wpm, 1.0f, 3.8f, 2.2f, 0.25f}, keys);
            AdaptiveTiming timing;
            EXPECT_EQ(decode(keys, timing), sent + " ") << wpm << " WPM";
        }
    }
}

// A bug's letter gaps can be as short as one and a half dots, its dashes four and more: its
// element gaps, as steady as its dots, tell them apart after the first words.
TEST(AdaptiveTiming, BugFistWithLetterGapsOfOneAndAHalfDots) {
    const std::string first = "CQ CQ CQ DE OK1ABC OK1ABC K ";
    const std::string rest = "OK1ABC DE W1CS TNX FER CALL UR RST 599 5NN NAME JOHN QTH BOSTON K";
    for (const float wpm : {14.0f, 22.0f, 30.0f}) {
        std::vector<bool> keys;
        key_text(first + rest, {wpm, 1.0f, 4.3f, 1.55f, 0.05f}, keys);
        AdaptiveTiming timing;
        timing.key_step_samples = 32;
        const std::string text = decode(keys, timing);
        ASSERT_GE(text.size(), rest.size() + 1) << wpm << " WPM";
        EXPECT_EQ(text.substr(text.size() - rest.size() - 1), rest + " ") << wpm << " WPM";
    }
}

// The first words of a bug fist come before its steady gap classes tell its short letter
// gaps: they are read again once those are known, so the call and the word spaces after a
// one-letter first word come out as sent.
TEST(AdaptiveTiming, BugFistFirstWordsDoNotRunTogether) {
    for (const float wpm : {14.0f, 22.0f, 30.0f}) {
        for (const std::string sent :
             {"SM3VQE DE OH0/W8BFA GM TNX FER CALL UR RST 579",
              "R R AA5KV DE ON9D/QRP FB OM TNX RPRT", "ON5TW/M 5NN 282 TU TU ON5TW/M QRM QSL"}) {
            std::vector<bool> keys(10000, false); // a pause before, as where a file starts
            key_text(sent, {wpm, 1.0f, 4.2f, 1.6f, 0.05f}, keys);
            AdaptiveTiming timing;
            timing.key_step_samples = 32;
            EXPECT_EQ(decode(keys, timing), sent + " ") << wpm << " WPM";
        }
    }
}

// Only keying with a bug's long dashes waits for gap classes: a usual fist's first words are
// written as each character ends.
TEST(AdaptiveTiming, UsualFistsFirstWordsAreWrittenAsTheyEnd) {
    std::vector<bool> keys;
    key_text("CQ CQ CQ", {20.0f}, keys);
    keys.insert(keys.end(), 1500, false); // two dots and a bit: the last Q has ended
    AdaptiveTiming timing;
    std::string text;
    for (const bool key : keys) timing.process(key, text);
    EXPECT_EQ(text, "CQ CQ CQ");
}

// A short bug transmission whose steady classes never showed comes out within the two
// seconds of silence run through after a recording, at 8 WPM too.
TEST(AdaptiveTiming, BugFistsHeldWordsComeOutInTheSilenceAfterARecording) {
    std::vector<bool> keys;
    key_text("TEST", {8.0f, 1.0f, 4.2f, 1.6f, 0.05f}, keys);
    keys.insert(keys.end(), 2 * kSampleRateHz, false);
    AdaptiveTiming timing;
    std::string text;
    for (const bool key : keys) timing.process(key, text);
    EXPECT_TRUE(text.starts_with("TEST")) << text;
}

// Noise held back for a long while before a weak call: only the characters that judged keying
// present are written with the call, not the noise's letters held before them.
TEST(AdaptiveTiming, NoiseHeldBeforeAWeakCallIsNotWrittenWithIt) {
    const std::string noise = "ETEETIETENETTEAEETEETETTEIETEETNETEETTEAETE";
    std::vector<bool> keys;
    key_text(noise + " CQ CQ CQ DE IK2ABC IK2ABC K", {20.0f}, keys);
    AdaptiveTiming timing;
    const std::string text = decode(keys, timing, std::vector<float>(keys.size(), 6.0f));
    ASSERT_NE(text.find("CQ CQ DE IK2ABC IK2ABC K "), std::string::npos) << text;
    // At most the judging window's twelve characters, the call's own among them.
    EXPECT_LE(text.find("CQ"), KeyingPresence::kCharacters) << text;
}

TEST(AdaptiveTiming, SpeedLockHoldsTheLearnedSpeedInItsRange) {
    std::vector<bool> keys;
    key_text("PARIS PARIS PARIS", {40.0f}, keys);
    AdaptiveTiming timing;
    timing.speed_lock = SpeedLock{441, 1323}; // 10 to 30 WPM
    decode(keys, timing);
    EXPECT_NEAR(timing.dot_samples(), 441.0f, 1.0f);
    EXPECT_NEAR(timing.wpm, 30.0f, 0.1f);
}

TEST(AdaptiveTiming, ClickAfterAWordSpaceStartsNoCharacter) {
    std::vector<bool> keys;
    key_text("TEST", {20.0f}, keys);
    keys.insert(keys.end(), 10000, false);
    keys.insert(keys.end(), 200, true); // under half a dot
    keys.insert(keys.end(), 10000, false);
    key_text("OK", {20.0f}, keys);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing), "TEST OK ");
}

// A carrier left on for days keeps the key down past any count: the counter stops at its
// limit, and the element still ends as a dash with the classes held in their range.
TEST(AdaptiveTiming, EndlessKeyDownSaturatesAndStillEndsAsADash) {
    std::vector<bool> keys;
    key_text("TEST", {20.0f}, keys);
    AdaptiveTiming timing;
    EXPECT_EQ(decode(keys, timing), "TEST ");
    std::string text;
    timing.process(true, text);
    timing.mark_len = std::numeric_limits<int32_t>::max() - 5; // about 54 hours in
    for (int i = 0; i < 10; ++i) timing.process(true, text);
    EXPECT_EQ(timing.mark_len, std::numeric_limits<int32_t>::max());
    // The classes now stand at their ceilings (a dot of 8000 samples): the blank comes late.
    EXPECT_EQ(decode(std::vector<bool>(100000, false), timing), "T ");
    EXPECT_GT(timing.dot_center, 0.0f);
    EXPECT_GT(timing.dash_center, timing.dot_center);
}

} // namespace
} // namespace velkor
