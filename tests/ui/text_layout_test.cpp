// Laying out the received text: the displayed tail, word colours, wrapping and hit testing.
#include <gtest/gtest.h>

#include "ui/views/text_layout.h"

namespace velkor {
namespace {

// Every character 10 units wide, as in a monospace font.
float measure(std::string_view text) {
    size_t characters = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return 10.0f * static_cast<float>(characters);
}

TEST(DisplayedTail, KeepsTheLast40000BytesFromACharacterBoundary) {
    std::string text(10001, 'A');
    while (text.size() < 50000) text += "É";
    const std::string_view tail = displayed_tail(text);
    EXPECT_LE(tail.size(), 40000u);
    EXPECT_GE(tail.size(), 39999u);
    EXPECT_EQ(tail.substr(0, 2), "É");
    EXPECT_EQ(displayed_tail("short"), "short");
}

TEST(ClassifyWord, SearchHitsBeatCallsignsWhichBeatBrackets) {
    const struct {
        const char* word;
        const char* needle;
        WordKind kind;
    } cases[] = {
        {"DL1ABC", "dl1", WordKind::SearchHit},
        {"XDL1Y", "dl1", WordKind::SearchHit},
        {"DL1ABC", "", WordKind::Callsign},
        {"DL1ABC", "zz", WordKind::Callsign},
        {"[..-.-]", "", WordKind::Unknown},
        {"HELLO", "", WordKind::Normal},
        {"hello", "ell", WordKind::SearchHit},
        // Every letter the decoder produces matches in either case.
        {"MÜLLER", "müll", WordKind::SearchHit},
        {"KÄSE", "käse", WordKind::SearchHit},
        {"ÖL", "öl", WordKind::SearchHit},
        {"CAFÉ", "café", WordKind::SearchHit},
        {"ESPAÑA", "españa", WordKind::SearchHit},
        {"MULLER", "müll", WordKind::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " / " + c.needle);
        EXPECT_EQ(classify_word(c.word, c.needle), c.kind);
    }
}

TEST(LayOutText, TrimsTheSearchWrapsAtTheWidthAndAtLineFeeds) {
    const TextLayout layout =
        lay_out_text("CQ DL1ABC\nXDL1Y TOOLONGWORDHERE", "  dl1 ", 100.0f, 20.0f, measure);
    std::vector<std::pair<std::string, float>> words;
    const std::string_view text = "CQ DL1ABC\nXDL1Y TOOLONGWORDHERE";
    for (const LaidOutRun& run : layout.runs) {
        if (run.kind == WordKind::SearchHit)
            words.emplace_back(std::string(text.substr(run.begin, run.end - run.begin)), run.y);
    }
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], (std::pair<std::string, float>{"DL1ABC", 0.0f}));
    EXPECT_EQ(words[1], (std::pair<std::string, float>{"XDL1Y", 20.0f}));
    for (const LaidOutRun& run : layout.runs) EXPECT_LE(run.x + run.width, 100.0f);
    // The 15-letter word is broken over two lines after "XDL1Y ".
    EXPECT_FLOAT_EQ(layout.height, 80.0f);
    // A search typed in capitals finds the word too.
    const TextLayout upper = lay_out_text("MÜLLER", " MÜLL ", 100.0f, 20.0f, measure);
    ASSERT_EQ(upper.runs.size(), 1u);
    EXPECT_EQ(upper.runs[0].kind, WordKind::SearchHit);
}

// A click on a blank or past the end of a line picks the word the blank follows, or the
// next word when the blank comes before the first word of its line.
TEST(WordAt, PicksTheWordUnderThePointOrTheNeighbouringOne) {
    const std::string_view text = "CQ DE QQ0QQQ\n K\n\nEND  X";
    const TextLayout layout = lay_out_text(text, "", 1000.0f, 20.0f, measure);
    const struct {
        float x, y;
        const char* word;
    } cases[] = {
        {5, 5, "CQ"},       {95, 10, "QQ0QQQ"}, {65, 3, "QQ0QQQ"}, // on a word
        {25, 5, "CQ"},      {55, 15, "DE"},                        // on the blank after a word
        {125, 5, "QQ0QQQ"}, {500, 5, "QQ0QQQ"},                    // past the end of the line
        {5, 25, "K"},       {15, 25, "K"},      {500, 25, "K"},    // blank before the first word
        {5, 45, ""},        {500, 45, ""},                         // a line without words
        {35, 65, "END"},    {45, 65, "END"},    {55, 65, "X"},     {500, 65, "X"}, // two blanks
        {2, 500, "END"},    {-10, -10, "CQ"}, // clamped to the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(word_at(layout, text, c.x, c.y), c.word);
    }
    EXPECT_EQ(word_at(lay_out_text("", "", 100.0f, 20.0f, measure), "", 1, 1), "");
}

TEST(WordAt, AWrappedLineEndingInABlankOrAWordBrokenOverLinesGivesTheWholeWord) {
    const std::string_view text = "AAAAA BBBBB TOOLONGWORDHERE";
    const TextLayout layout = lay_out_text(text, "", 100.0f, 20.0f, measure);
    // Lines: "AAAAA BBBBB" is 110 wide, so "AAAAA " / "BBBBB " / "TOOLONGWOR" / "DHERE".
    EXPECT_EQ(word_at(layout, text, 55, 5), "AAAAA");
    EXPECT_EQ(word_at(layout, text, 95, 5), "AAAAA");
    EXPECT_EQ(word_at(layout, text, 55, 25), "BBBBB");
    EXPECT_EQ(word_at(layout, text, 5, 65), "TOOLONGWORDHERE");
    EXPECT_EQ(word_at(layout, text, 95, 65), "TOOLONGWORDHERE");
}

} // namespace
} // namespace velkor
