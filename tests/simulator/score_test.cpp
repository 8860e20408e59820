// The bench's scorer: normalisation, received characters, edit distance and pooled rates.
#include <gtest/gtest.h>

#include "simulator/score.h"

namespace velkor::sim {
namespace {

TEST(SimScore, NormalizesCaseAndWhitespace) {
    EXPECT_EQ(normalize_text("  cq\tde \n\n dl1abc/p  "), "CQ DE DL1ABC/P");
    EXPECT_EQ(normalize_text(" \n "), "");
    EXPECT_EQ(normalize_text("é<ar>"), "É<AR>");
}

TEST(SimScore, ProsignsAndUnknownPatternsAreOneCharacterEach) {
    EXPECT_EQ(text_characters("R <AR> [.-..-]É"),
              (std::vector<std::string>{"R", " ", "<AR>", " ", "[.-..-]", "É"}));
    // A bracket that does not close inside its word is an ordinary character.
    EXPECT_EQ(text_characters("<A B>"), (std::vector<std::string>{"<", "A", " ", "B", ">"}));
}

TEST(SimScore, CountsCharacterAndWordErrors) {
    struct Case {
        const char* reference;
        const char* decoded;
        size_t character_errors;
        size_t reference_characters;
        size_t word_errors;
        size_t reference_words;
    };
    const Case cases[] = {
        {"CQ DE DL1ABC", "cq  de dl1abc ", 0, 12, 0, 3},
        {"CQ DE DL1ABC", "CQ DE DL1ABD", 1, 12, 1, 3},   // substitution
        {"CQ DE DL1ABC", "CQDE DL1ABC", 1, 12, 2, 3},    // a lost word gap
        {"CQ DE DL1ABC", "E CQ DE DL1ABC", 2, 12, 1, 3}, // noise before the text
        {"TU <SK>", "TU SK", 2, 4, 1, 2},                // a prosign read as letters
        {"TU <SK>", "TU <SK> <SK>", 2, 4, 1, 2},
        {"KITTEN", "SITTING", 3, 6, 1, 1},
        {"ABC", "", 3, 3, 1, 1},
        {"", "E", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " / " + c.decoded);
        const TextScore score = score_text(c.reference, c.decoded);
        EXPECT_EQ(score.character_errors, c.character_errors);
        EXPECT_EQ(score.reference_characters, c.reference_characters);
        EXPECT_EQ(score.word_errors, c.word_errors);
        EXPECT_EQ(score.reference_words, c.reference_words);
    }
}

TEST(SimScore, PoolsOverFilesAndFloorsWordAccuracy) {
    PooledScore pooled;
    EXPECT_EQ(pooled.character_error_rate(), 0.0);
    EXPECT_EQ(pooled.word_accuracy(), 1.0);
    pooled.add(score_text("CQ DE DL1ABC", "CQ DE DL1ABD")); // 1 of 12, 1 of 3 words
    pooled.add(score_text("TEST", "TEST"));                 // 0 of 4, 0 of 1
    EXPECT_DOUBLE_EQ(pooled.character_error_rate(), 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(pooled.word_accuracy(), 1.0 - 1.0 / 4.0);
    pooled.add(score_text("E", "T I M E S"));
    EXPECT_DOUBLE_EQ(pooled.word_accuracy(), 0.0); // 6 word errors of 5 words
}

} // namespace
} // namespace velkor::sim
