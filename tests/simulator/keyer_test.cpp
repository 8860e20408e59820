// The simulator's keyer: element timing of each fist, Farnsworth spacing, speed changes, the
// time limit, and the soft key edges at any rate.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "base/sample_rate.h"
#include "simulator/keyer.h"

namespace velkor::simulator {
namespace {

struct Timing {
    // Lengths in seconds, in keying order.
    std::vector<double> marks;
    std::vector<double> gaps; // gaps[i] follows marks[i]
};

// Turns start and end times into lengths. The last mark has no gap after it, so n marks give n - 1
// gaps.
Timing timing_of(const KeyedText& keyed) {
    Timing timing;
    for (size_t i = 0; i < keyed.marks.size(); ++i) {
        timing.marks.push_back(keyed.marks[i].end_s - keyed.marks[i].start_s);
        if (i + 1 < keyed.marks.size())
            timing.gaps.push_back(keyed.marks[i + 1].start_s - keyed.marks[i].end_s);
    }
    return timing;
}

KeyedText key(std::string_view text, const Keying& keying, uint32_t seed = 1) {
    SeededRandom random(seed);
    return key_text(text, keying, random);
}

TEST(SimulatorKeyer, MachineKeyingFollowsTheUnitRule) {
    // "PARIS PARIS" at 20 WPM: unit 60 ms; P = .--. then letter gaps, then one word gap.
    const KeyedText keyed = key("paris  paris", Keying{});
    const Timing timing = timing_of(keyed);
    ASSERT_EQ(timing.marks.size(), 28u);
    EXPECT_NEAR(timing.marks[0], 0.060, 1e-9);
    EXPECT_NEAR(timing.marks[1], 0.180, 1e-9);
    EXPECT_NEAR(timing.gaps[0], 0.060, 1e-9);  // inside P
    EXPECT_NEAR(timing.gaps[3], 0.180, 1e-9);  // P to A
    EXPECT_NEAR(timing.gaps[13], 0.420, 1e-9); // S to P: the word gap
    // One PARIS is 50 units with its word gap: 3 s at 20 WPM.
    EXPECT_NEAR(keyed.duration_s, 2 * 3.0 - 0.420, 1e-9);
    EXPECT_EQ(keyed.text, "PARIS PARIS");
}

// Each character's end is the end of its last mark: P .--. A .- R .-. I .. S ... twice, a
// prosign one character; a word cut by the time limit leaves no ends behind.
TEST(SimulatorKeyer, CharacterEndsAreTheEndsOfTheirLastMarks) {
    const KeyedText keyed = key("paris paris", Keying{});
    const size_t last_marks[] = {3, 5, 8, 10, 13};
    ASSERT_EQ(keyed.character_end_s.size(), 10u);
    for (size_t word = 0; word < 2; ++word)
        for (size_t i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(keyed.character_end_s[word * 5 + i],
                             keyed.marks[word * 14 + last_marks[i]].end_s)
                << "character " << word * 5 + i;
    EXPECT_EQ(key("<AR> K", Keying{}).character_end_s.size(), 2u);
    SeededRandom random(1);
    const KeyedText cut = key_text("paris paris", Keying{}, random, 4.0);
    EXPECT_EQ(cut.text, "PARIS");
    EXPECT_EQ(cut.character_end_s.size(), 5u);
}

TEST(SimulatorKeyer, WeightAndDashRatioShapeMarksAndGaps) {
    Keying keying;
    keying.mark_weight = 0.25f;
    keying.dash_dot_ratio = 3.5f;
    const Timing timing = timing_of(key("a", keying)); // .-
    EXPECT_NEAR(timing.marks[0], 1.25 * 0.06, 1e-6);
    EXPECT_NEAR(timing.marks[1], 3.75 * 0.06, 1e-6);
    EXPECT_NEAR(timing.gaps[0], 0.75 * 0.06, 1e-6);
}

TEST(SimulatorKeyer, FarnsworthStretchesOnlyTheGapsBetweenCharactersAndWords) {
    Keying keying;
    keying.wpm = 20.0f;
    keying.farnsworth_wpm = 10.0f;
    const Timing timing = timing_of(key("ee e", keying));
    // Characters at 20 WPM; ta = (60*20 - 37.2*10) / (20*10) = 4.14 s per word.
    EXPECT_NEAR(timing.marks[0], 0.060, 1e-9);
    EXPECT_NEAR(timing.gaps[0], 3.0 * 4.14 / 19.0, 1e-9);
    EXPECT_NEAR(timing.gaps[1], 7.0 * 4.14 / 19.0, 1e-9);
    // PARIS with its word gap then takes 6 s: 10 WPM overall.
    const KeyedText paris = key("paris paris", keying);
    EXPECT_NEAR(paris.marks[14].start_s - paris.marks[0].start_s, 6.0, 1e-9);
}

TEST(SimulatorKeyer, SpeedAlternatesEverySoManyWords) {
    Keying keying;
    keying.wpm = 18.0f;
    keying.alternate_wpm = 30.0f;
    keying.words_per_speed = 2;
    const Timing timing = timing_of(key("e e e e e", keying));
    const std::vector<double> expected = {1.2 / 18, 1.2 / 18, 1.2 / 30, 1.2 / 30, 1.2 / 18};
    ASSERT_EQ(timing.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(timing.marks[i], expected[i], 1e-9);
}

// Root mean square deviation from the nominal length, as a fraction of it. Measuring from the
// nominal and not from the average means that lengths which are steady but wrong also count as
// spread.
double relative_spread(const std::vector<double>& lengths, double nominal) {
    double sum = 0.0;
    for (const double length : lengths) sum += (length - nominal) * (length - nominal);
    return std::sqrt(sum / static_cast<double>(lengths.size())) / nominal;
}

TEST(SimulatorKeyer, HandKeyingVariesEveryElementByTheJitter) {
    Keying keying;
    keying.style = KeyingStyle::Hand;
    keying.jitter = 0.15f;
    const Timing timing = timing_of(key(std::string(400, 'e'), keying)); // dots only
    EXPECT_NEAR(relative_spread(timing.marks, 0.06), 0.15, 0.02);
    EXPECT_NEAR(relative_spread(timing.gaps, 0.18), 0.15, 0.02);
}

TEST(SimulatorKeyer, BugKeyingKeepsMachineDotsAndVariesTheRest) {
    Keying keying;
    keying.style = KeyingStyle::Bug;
    keying.jitter = 0.12f;
    keying.dash_dot_ratio = 3.8f;
    keying.letter_gap_units = 2.2f;
    std::string text;
    for (int i = 0; i < 150; ++i) text += "a"; // .- letters
    const Timing timing = timing_of(key(text, keying));
    std::vector<double> dots, dashes, element_gaps, letter_gaps;
    for (size_t i = 0; i < timing.marks.size(); ++i) {
        (i % 2 == 0 ? dots : dashes).push_back(timing.marks[i]);
        if (i < timing.gaps.size())
            (i % 2 == 0 ? element_gaps : letter_gaps).push_back(timing.gaps[i]);
    }
    EXPECT_LT(relative_spread(dots, 0.06), 1e-9);
    EXPECT_LT(relative_spread(element_gaps, 0.06), 1e-9);
    EXPECT_NEAR(std::accumulate(dashes.begin(), dashes.end(), 0.0) / dashes.size(), 3.8 * 0.06,
                0.01);
    EXPECT_NEAR(relative_spread(dashes, 3.8 * 0.06), 0.12, 0.025);
    EXPECT_NEAR(std::accumulate(letter_gaps.begin(), letter_gaps.end(), 0.0) / letter_gaps.size(),
                2.2 * 0.06, 0.01);
}

TEST(SimulatorKeyer, StopsBeforeTheFirstWordThatWouldEndLate) {
    // Each "e" word ends 0.06 s after it starts, words 0.48 s apart at 20 WPM.
    SeededRandom random(1);
    const KeyedText keyed = key_text("e e e e", Keying{}, random, 1.1);
    EXPECT_EQ(keyed.text, "E E E");
    EXPECT_NEAR(keyed.duration_s, 2 * 0.48 + 0.06, 1e-9);
}

TEST(SimulatorKeyer, SameSeedSameFistOtherSeedOtherFist) {
    Keying keying;
    keying.style = KeyingStyle::Hand;
    keying.jitter = 0.2f;
    EXPECT_EQ(timing_of(key("cq de dl1abc", keying, 5)).marks,
              timing_of(key("cq de dl1abc", keying, 5)).marks);
    EXPECT_NE(timing_of(key("cq de dl1abc", keying, 5)).marks,
              timing_of(key("cq de dl1abc", keying, 6)).marks);
}

TEST(SimulatorKeyer, EnvelopeHasRaisedCosineEdgesAtEveryRate) {
    for (const float rate : {8000.0f, kSampleRate, 44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        const std::vector<Mark> marks = {{0.0, 0.1}};
        const std::vector<float> envelope =
            key_envelope(marks, 0.05, rate, static_cast<size_t>(0.2 * rate));
        const auto at = [&](double t) {
            return envelope[static_cast<size_t>(std::lround(t * rate))];
        };
        EXPECT_EQ(at(0.049), 0.0f);
        EXPECT_NEAR(at(0.05 + 0.0025), 0.5f, 0.05f); // half way up the 5 ms rise
        EXPECT_FLOAT_EQ(at(0.056), 1.0f);
        EXPECT_FLOAT_EQ(at(0.1495), 1.0f); // the fall starts at the mark's end
        EXPECT_NEAR(at(0.15 + 0.0025), 0.5f, 0.05f);
        EXPECT_EQ(at(0.156), 0.0f);
        for (const float value : envelope) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
}

} // namespace
} // namespace velkor::simulator
