// The Morse table read both ways: every text survives the round trip, no pattern or text
// stands twice, and the decoder and the keyer handle the edge cases of both directions.
#include "morse/morse_table.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

uint32_t bits_of(std::string_view pattern) {
    uint32_t bits = 1;
    for (char element : pattern) bits = 2 * bits + (element == '-' ? 1u : 0u);
    return bits;
}

// Keying of one character: elements separated by one-unit gaps, then the letter gap.
std::vector<Element> keying_of(std::string_view pattern) {
    std::vector<Element> elements;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i > 0) elements.push_back({false, 1});
        elements.push_back({true, pattern[i] == '-' ? 3u : 1u});
    }
    elements.push_back({false, 3});
    return elements;
}

std::vector<Element> concat(std::initializer_list<std::vector<Element>> parts) {
    std::vector<Element> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What a receiver makes of a keying: the key-down elements of each character gathered
// into bits and decoded at every letter or word gap.
std::string decode_elements(const std::vector<Element>& elements) {
    std::string text;
    uint32_t bits = 1;
    for (const Element& element : elements) {
        if (element.key_down) {
            bits = 2 * bits + (element.units == 3 ? 1u : 0u);
        } else if (element.units >= 3) {
            text += decode_pattern(bits);
            bits = 1;
        }
    }
    return text;
}

TEST(MorseTable, EveryTextSurvivesEncodeThenDecode) {
    const auto table = morse_table();
    ASSERT_EQ(table.size(), 62u);
    for (const MorseRow& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(decode_elements(encode_text(row.text)), row.text);
    }
}

TEST(MorseTable, PatternsAndTextsAreUnique) {
    std::set<std::string_view> patterns;
    std::set<std::string_view> texts;
    for (const MorseRow& row : morse_table()) {
        EXPECT_TRUE(patterns.insert(row.pattern).second) << "pattern twice: " << row.pattern;
        EXPECT_TRUE(texts.insert(row.text).second) << "text twice: " << row.text;
    }
}

TEST(MorseTable, FixedRowsDecodeAndEncode) {
    struct Row {
        const char* pattern;
        const char* text;
    };
    // A letter, a digit, an accented letter and a prosign.
    const Row rows[] = {{".-", "A"}, {"..---", "2"}, {"..-..", "É"}, {"-...-.-", "<BK>"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(decode_pattern(bits_of(row.pattern)), row.text);
        EXPECT_EQ(encode_text(row.text), keying_of(row.pattern));
    }
}

TEST(DecodePattern, HandlesEmptyShortLongAndUnknownPatterns) {
    struct Case {
        uint32_t bits;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, ""},
        {0b10, "E"},
        {0b11, "T"},
        {0b101, "A"},
        {0b11111, "CH"},
        {0b100000000, "<ERR>"},
        {0b11000101, "<BK>"},
        {0b110101010, "[-.-.-.-.]"},
        {0b1111111, "[------]"},
        {0b10101010, "[.-.-.-.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(decode_pattern(c.bits), c.text);
    }
}

TEST(EncodeText, BuildsGapsGroupsAndDropsUnknownCharacters) {
    const std::vector<Element> e = keying_of(".");
    const std::vector<Element> word_gap = {{false, 7}};
    const std::vector<Element> e_then_word_gap = {{true, 1}, {false, 7}};
    struct Case {
        const char* text;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {"", {}},
        {"e e", {{true, 1}, {false, 7}, {true, 1}, {false, 3}}},
        {" e", concat({word_gap, e})},
        {"   ", word_gap},
        {"e ", e_then_word_gap},
        {"e  \n e", {{true, 1}, {false, 7}, {true, 1}, {false, 3}}},
        {"<ar>", keying_of(".-.-.")},
        {"<AR>e", concat({keying_of(".-.-."), e})},
        {"<xy>", {}},
        {"<ar", {}},
        {"a+b", concat({keying_of(".-"), keying_of("-...")})},
        {"ch", concat({keying_of("-.-."), keying_of("....")})},
        {"ü", keying_of("..--")},
        {"é", keying_of("..-..")},
        {"(#\t+", {}},
        {"\"", keying_of(".-..-.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode_text(c.text), c.elements);
    }
}

} // namespace
} // namespace velkor
