// The classic timing stage: marks and spaces classified, the dot length learned, characters ended.
#include "morse/element_timing.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morse/morse_table.h"

namespace velkor {
namespace {

constexpr int kDot = 661; // 20 WPM, the construction value
constexpr int kLongSilence = 20000;

struct Key {
    bool down;
    int samples;
};

Key down(int samples) {
    return {true, samples};
}
Key up(int samples) {
    return {false, samples};
}

// Feeds key-down/key-up runs and returns the text they produced.
std::string key_pattern(ElementTiming& timing, const std::vector<Key>& pattern) {
    std::string text;
    for (const Key& run : pattern)
        for (int i = 0; i < run.samples; ++i) timing.process(run.down, text);
    return text;
}

// Keys a text with perfect timing at `dot` samples per unit.
std::string key_text(ElementTiming& timing, std::string_view text, int dot) {
    std::string out;
    for (const Element& element : encode_text(text))
        for (int i = 0; i < static_cast<int>(element.units) * dot; ++i)
            timing.process(element.key_down, out);
    return out;
}

// A decoder that has heard nothing for a while, as it is once the channel has run.
ElementTiming idle_timing() {
    ElementTiming timing;
    key_pattern(timing, {up(kLongSilence)});
    return timing;
}

TEST(ElementTiming, SteadyTwentyWpmDecodesAndReadsTwentyAfterFiveCharacters) {
    ElementTiming timing = idle_timing();
    EXPECT_EQ(key_text(timing, "PARI", kDot), "PARI");
    EXPECT_EQ(timing.char_count, 4u);
    EXPECT_EQ(timing.wpm, 0.0f);
    std::string text = key_text(timing, "S", kDot);
    EXPECT_EQ(text, "S");
    EXPECT_FLOAT_EQ(timing.wpm, 661500.0f / 33050.0f);
    // Four more units of key-up make the seven-unit word gap.
    text += key_pattern(timing, {up(4 * kDot)});
    text += key_text(timing, "PARIS PARIS", kDot);
    text += key_pattern(timing, {up(kLongSilence)});
    EXPECT_EQ(text, "S PARIS PARIS ");
    EXPECT_EQ(timing.dot_len, 661);
    EXPECT_EQ(timing.dash_len, 1983);
    EXPECT_EQ(timing.intra_gap, 661);
    EXPECT_EQ(timing.letter_gap, 1983);
    EXPECT_EQ(timing.word_gap, 4627);
    EXPECT_NEAR(timing.wpm, 20.015f, 0.001f);
}

TEST(ElementTiming, SpeedTracksAFasterSender) {
    ElementTiming timing = idle_timing();
    const int dot_30_wpm = 13230 / 30;
    std::string text;
    for (int i = 0; i < 4; ++i) text += key_text(timing, "PARIS ", dot_30_wpm);
    EXPECT_EQ(text.substr(text.size() - 12), "PARIS PARIS ");
    EXPECT_NEAR(timing.dot_len, dot_30_wpm, 3);
    EXPECT_NEAR(timing.wpm, 30.0f, 0.5f);
}

TEST(ElementTiming, MarksAreClassifiedAndTeachTheDotLength) {
    struct Case {
        int mark;
        const char* text;
        int32_t dot_len;
        int32_t dash_len;
    };
    const Case cases[] = {
        {661, "E", 661, 1983},      {800, "E", 765, 1983},
        {1057, "E", 958, 1983}, // ⌊16 × 661 / 10⌋ is still a dot
        {1058, "T", 429, 1289},     {2100, "T", 690, 2070},
        {100000, "T", 8000, 75495}, // dot length clamped
        {331, "E", 413, 1983},      {330, "E", 412, 1983},
        {329, "", 661, 1983}, // shorter than half a dot after a word space: dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        ElementTiming timing = idle_timing();
        // Long enough for the word space even after the dot length has hit its ceiling.
        const std::string text = key_pattern(timing, {down(c.mark), up(3 * kLongSilence)});
        EXPECT_EQ(text, c.text + std::string(*c.text ? " " : ""));
        EXPECT_EQ(timing.dot_len, c.dot_len);
        EXPECT_EQ(timing.dash_len, c.dash_len);
        EXPECT_EQ(timing.char_count, 1u); // the dropped click still ends a character
    }
}

TEST(ElementTiming, ShortMarkInsideACharacterIsADotAndTheDotLengthHasAFloor) {
    ElementTiming timing = idle_timing();
    timing.dot_len = 40;
    EXPECT_EQ(key_pattern(timing, {down(40), up(10), down(1), up(kLongSilence)}), "I ");
    EXPECT_EQ(timing.dot_len, 30);
}

TEST(ElementTiming, SpacesEndingInAMarkTeachTheGapLengths) {
    struct Case {
        int space;
        int32_t intra_gap;
        int32_t letter_gap;
        int32_t word_gap;
    };
    const Case cases[] = {
        {500, 540, 1983, 4627},    {1122, 1006, 1983, 4627}, // below ⌊17 × 661 / 10⌋
        {1123, 661, 1338, 4627},   {3304, 661, 2973, 4627},  {3305, 661, 1983, 3635}, // 5 dots
        {13219, 661, 1983, 11071}, {13220, 661, 1983, 4627}, // 20 dots or more: no lesson
        {16000, 661, 1983, 4627},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        ElementTiming timing = idle_timing();
        key_pattern(timing, {down(kDot), up(c.space), down(kDot), up(kLongSilence)});
        EXPECT_EQ(timing.intra_gap, c.intra_gap);
        EXPECT_EQ(timing.letter_gap, c.letter_gap);
        EXPECT_EQ(timing.word_gap, c.word_gap);
        EXPECT_EQ(timing.dot_len, kDot);
    }
}

TEST(ElementTiming, CharacterEndsAtTheEarlierLimitAndOneBlankFollowsAtFiveDots) {
    struct Case {
        int32_t intra_gap;
        int char_end; // key-up sample, counting from 1, that ends the character
    };
    const Case cases[] = {{661, 991}, {700, 1050}, {1000, 1189}, {5000, 1189}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intra_gap);
        ElementTiming timing = idle_timing();
        timing.intra_gap = c.intra_gap;
        std::string text;
        for (int i = 0; i < kDot; ++i) timing.process(true, text);
        int char_end = 0;
        int blank_at = 0;
        for (int sample = 1; sample <= 100000; ++sample) {
            const size_t before = text.size();
            timing.process(false, text);
            if (text.size() == before) continue;
            if (text.back() == 'E' && char_end == 0) char_end = sample;
            if (text.back() == ' ' && blank_at == 0) blank_at = sample;
        }
        EXPECT_EQ(char_end, c.char_end);
        EXPECT_EQ(blank_at, 5 * kDot);
        EXPECT_EQ(text, "E "); // a key-up of any length gives one blank
        EXPECT_EQ(timing.space_len, 25 * kDot + 1);
        EXPECT_GT(timing.silence_dots, 10.0f);
        EXPECT_LE(timing.silence_dots, 10.0f + 1.5f / kDot);
    }
}

TEST(ElementTiming, SilenceDotsCountTheKeyUpAndRestartOnKeyDown) {
    ElementTiming timing = idle_timing();
    key_pattern(timing, {down(kDot), up(4 * kDot)});
    // The first key-up sample ends the mark and is not counted.
    EXPECT_NEAR(timing.silence_dots, (4.0f * kDot - 1) / kDot, 1e-3f);
    key_pattern(timing, {down(1)});
    EXPECT_EQ(timing.silence_dots, 0.0f);
}

TEST(ElementTiming, AtMostEightElementsPerCharacter) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {{".........", "<ERR> "}, {"-.-.-.-.", "[-.-.-.-.] "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ElementTiming timing = idle_timing();
        std::string text;
        for (const char* element = c.pattern; *element; ++element)
            text += key_pattern(timing, {down(*element == '-' ? 3 * kDot : kDot), up(kDot)});
        text += key_pattern(timing, {up(kLongSilence)});
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(timing.char_count, 1u);
    }
}

TEST(ElementTiming, SpeedLockKeepsOutOfRangeElementsFromTheEstimates) {
    struct Case {
        const char* name;
        bool locked;
        std::vector<Key> pattern;
        const char* text;
        int32_t dot_len;
        int32_t dash_len;
        int32_t intra_gap;
    };
    const Case cases[] = {
        {"short dot, locked", true, {down(kDot), up(kDot), down(150)}, "I ", 661, 1983, 661},
        {"short dot, free", false, {down(kDot), up(kDot), down(150)}, "I ", 277, 1983, 661},
        {"short gap, locked", true, {down(kDot), up(200), down(kDot)}, "I ", 661, 1983, 661},
        {"short gap, free", false, {down(kDot), up(200), down(kDot)}, "I ", 661, 1983, 315},
        {"long dash, locked", true, {down(3400)}, "T ", 661, 1983, 661},
        {"long dash, free", false, {down(3400)}, "T ", 1015, 3045, 661},
        {"dash in range", true, {down(3300)}, "T ", 990, 2970, 661},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementTiming timing = idle_timing();
        if (c.locked) timing.speed_lock = SpeedLock{330, 1102}; // 60..200 letters per minute
        std::string text;
        for (const Key& run : c.pattern) text += key_pattern(timing, {run});
        text += key_pattern(timing, {up(kLongSilence)});
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(timing.dot_len, c.dot_len);
        EXPECT_EQ(timing.dash_len, c.dash_len);
        EXPECT_EQ(timing.intra_gap, c.intra_gap);
    }
}

TEST(ElementTiming, ClickAfterAWordSpaceLeavesNoTrace) {
    ElementTiming timing = idle_timing();
    EXPECT_EQ(key_pattern(timing, {down(kDot), up(5000)}), "E ");
    EXPECT_EQ(key_pattern(timing, {down(100), up(5000)}), "");
    EXPECT_EQ(timing.char_count, 2u);
    EXPECT_EQ(timing.element_bits, 1u);
    EXPECT_EQ(timing.dot_len, kDot);
    // A click inside a character is an element.
    EXPECT_EQ(key_pattern(timing, {down(kDot), up(kDot), down(100), up(5000)}), "I ");
}

// A steady carrier on a channel of a station left running keeps the key down for days:
// the counter stops at its limit, and the element still ends as a dash with sane estimates.
TEST(ElementTiming, EndlessKeyDownSaturatesAndStillEndsAsADash) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "speed lock" : "no lock");
        ElementTiming timing = idle_timing();
        if (locked) timing.speed_lock = SpeedLock{1, std::numeric_limits<int32_t>::max() / 2};
        key_pattern(timing, {down(kDot)});
        timing.mark_len = std::numeric_limits<int32_t>::max() - 5; // about 54 hours in
        key_pattern(timing, {down(10)});
        EXPECT_EQ(timing.mark_len, std::numeric_limits<int32_t>::max());
        // The dot estimate is now at its ceiling (8000 samples): the blank follows 5 dots on.
        EXPECT_EQ(key_pattern(timing, {up(5 * 8000 + 1)}), "T ");
        EXPECT_GT(timing.dash_len, 0);
        EXPECT_GT(timing.dot_len, 0);
    }
}

} // namespace
} // namespace velkor
