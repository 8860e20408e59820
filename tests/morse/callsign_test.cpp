// Callsign and report recognition, contest capture of the form, and the words recorded as heard.
#include "morse/callsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_access.h"

namespace velkor {
namespace {

// Pairs of rows one step apart mark where a rule ends: "QQ123Q" with three digits passes,
// "QQ1234Q" with four does not. When changing a limit, change both rows of its pair.
TEST(Callsign, RecognisesCallsigns) {
    struct Case {
        const char* text;
        bool callsign;
    };
    // Punctuation is forgiven at the ends ("QQ0QQQ.", "<QQ0QQQ>") but not inside ("QQ-0QQ"), and
    // case does not matter. Empty pieces between slashes do not spoil a call: "//Q1QQ" is judged
    // by its "Q1QQ".
    const Case cases[] = {
        {"QQ0QQQ", true},     {"Q1QQ", true},
        {"Q1Q", true},        {"0QQ0QQ", true},
        {"QQ0QQQ/P", true},   {"QQ/QQ0QQQ", true},
        {"QQ0QQQ.", true},    {"<QQ0QQQ>", true},
        {"qq0qqq", true},     {"1Q1Q", true},
        {"QQ123Q", true},     {"Q/QQ0QQQQQQQ", true}, // 12 characters
        {"CQ", false},        {"TEST", false},
        {"5NN", false},       {"QQQ1", false},
        {"QQ12345", false},   {"QQ1234Q", false},       // four digits
        {"11Q", false},       {"Q/QQ0QQQQQQQQ", false}, // 13 characters
        {"<AR>", false},      {"JN61FW", false},        // a grid locator, not a station
        {"jn61fw", false},    {"RR99XX", false},
        {"SN61FW", true},     // S is beyond the locator's fields
        {"JN61FY", true},     // Y is beyond its subsquares
        {"QQ1/QQ2", false},   // equal pieces: the later one, whose digit is last
        {"QQ0Q/QQQQ", false}, // equal pieces: the later one has no digit
        {"QQ-0QQ", false},    {"QQ0ÜQ", false},
        {"", false},          {"...", false},
        {"Q1", false},        {"//Q1QQ", true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the expectations do not stop the loop, so one run
        // shows every row that fails.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_callsign(c.text), c.callsign);
    }
}

// A word without a call gives an empty call, nothing before it and a count of 0, so `times` alone
// tells whether one was found.
TEST(Callsign, CallRunTogetherWithTheWordsAroundIt) {
    struct Case {
        const char* word;
        const char* call; // "" for none
        const char* word_before;
        uint32_t times;
    };
    // The count comes from cutting the word into equal copies: "DEQQ0QQQQQ0QQQ" is "DE" and twice
    // the six characters "QQ0QQQ", so `times` is 2 and "DE" is the word before. A report and its
    // serial after the call are dropped and not returned: "QQ0QQQ/P5NN1234", with a serial of four
    // digits, leaves "QQ0QQQ/P".
    const Case cases[] = {
        {"QQ0QQQ", "QQ0QQQ", "", 1},
        {"QQ0QQQ5NN123", "QQ0QQQ", "", 1}, // the runner's "QQ0QQQ 5NN 123"
        {"QQ0QQQ/P5NN1234", "QQ0QQQ/P", "", 1},
        {"QQ0QQQ599", "QQ0QQQ", "", 1},
        {"QQ0QQQQQ0QQQ", "QQ0QQQ", "", 2}, // a caller sending its call twice
        {"QQ0Q/MQQ0Q/M", "QQ0Q/M", "", 2},
        {"DEQQ0QQQQQ0QQQ", "QQ0QQQ", "DE", 2}, // whole, it has the shape of a call
        {"CQQ1QQ/PQ1QQ/P", "Q1QQ/P", "CQ", 2},
        {"TESTQQ0QQQ/QRP", "QQ0QQQ/QRP", "TEST", 1},
        {"DEQ1QQ/P", "DEQ1QQ/P", "", 1}, // shaped like a call: whole
        {"TU5NN1222", "", "", 0},
        {"QQ0QQQ5NN12345", "", "", 0}, // a serial of five digits: not a contest's
        {"RQ0QQ", "RQ0QQ", "", 1},     // a call that starts like "R" is left whole
        {"K5NN", "K5NN", "", 1},       // and one that ends like a report
        {"QQ0QQQ5NN.", "QQ0QQQ", "", 1},
        {"5NN", "", "", 0},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const CallInWord found = call_in_word(c.word);
        EXPECT_EQ(found.call, c.call);
        EXPECT_EQ(found.word_before, c.word_before);
        EXPECT_EQ(found.times, c.times);
    }
}

TEST(Callsign, TrimKeepsLettersDigitsAndSlashAtTheEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Only the ends are cut: the hyphen in "Q-1?" stays while the question mark goes. Letters
    // beyond A to Z count as punctuation here, and a word of nothing else comes out empty.
    const Case cases[] = {
        {"<AR>", "AR"},    {"QQ0QQQ.", "QQ0QQQ"}, {"/QQ0QQQ/", "/QQ0QQQ/"},
        {"\"Q-1?", "Q-1"}, {"ÜQQ1QÄ", "QQ1Q"},    {"?!.", ""},
        {"", ""},          {" 5NN ", "5NN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim_word(c.text), c.trimmed);
    }
}

TEST(Callsign, ReportsAndTheirNormalForm) {
    struct Case {
        const char* text;
        bool report;
        const char* normalized; // only for reports
    };
    // Cut numbers stand for digits: N for 9, T for 0, A for 1, E for 5. So "3TN" reads 309 and
    // passes, while "5NT" would read 590 and fails on its last digit; "699" fails on its first.
    const Case cases[] = {
        {"5NN", true, "599"}, {"599", true, "599"}, {"579", true, "579"}, {"ENN", true, "599"},
        {"5nn", true, "599"}, {"4A9", true, "419"}, {"3TN", true, "309"}, {"5NT", false, ""},
        {"699", false, ""},   {"59", false, ""},    {"5999", false, ""},  {"5N ", false, ""},
        {"5X9", false, ""},   {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_report(c.text), c.report);
        // Rows that are no report carry only a placeholder for the normal form, so it is not
        // compared.
        if (c.report) {
            EXPECT_EQ(normalize_report(c.text), c.normalized);
        }
    }
    // The normal form does not check that its input is a report: it replaces t, e, a and n one by
    // one, in lower case too, and leaves the blank where it was.
    EXPECT_EQ(normalize_report("tea n"), "051 9");
}

TEST(Callsign, LastWordIgnoresTrailingWhiteSpace) {
    struct Case {
        const char* text;
        const char* word;
    };
    const Case cases[] = {
        {"CQ TEST QQ0QQQ ", "QQ0QQQ"},
        {"CQ QQ0QQQ  \r\n", "QQ0QQQ"},
        {"CQ QQ0QQQ\xC2\xA0", "QQ0QQQ"},      // no-break space
        {"CQ QQ0QQQ\xE3\x80\x80 ", "QQ0QQQ"}, // ideographic space
        {"CQ\tQQ0QQQ ", "CQ\tQQ0QQQ"},        // only blanks separate words
        {"QQ0QQQ", "QQ0QQQ"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(last_word(c.text), c.word);
    }
}

TEST(Callsign, WordsBeforeTheLastAsTheyStand) {
    struct Case {
        const char* text;
        size_t count;
        const char* before;
    };
    // The count is an upper limit: with 4 asked for, the first row loses its "TU", while "CQ  DE"
    // has fewer words and comes back entire, its double blank kept.
    const Case cases[] = {
        {"TU CQ CQ TEST DE QQ0QQQ ", 4, "CQ CQ TEST DE"},
        {"CQ  DE QQ0QQQ", 4, "CQ  DE"},
        {"DE QQ0QQQ ", 1, "DE"},
        {"QQ0QQQ ", 4, ""},
        {"", 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(words_before_last(c.text, c.count), c.before) << c.text;
}

// Both fields start filled, so the test shows old values being overwritten as well as new ones
// written.
TEST(ContestCapture, LatestCallsignAndReportFillTheForm) {
    std::string call = "OLD";
    std::string report = "559";
    capture_contest_words({"CQ", "TEST", "QQ0QQQ", "QQ0QQQ", "5NN", "TU"}, call, report);
    EXPECT_EQ(call, "QQ0QQQ");
    EXPECT_EQ(report, "599");

    // Two calls and two reports in one batch: the later of each wins, whatever stands between
    // them.
    capture_contest_words({"Q1QQ", "ENN", "QQ2QQ", "579", "73"}, call, report);
    EXPECT_EQ(call, "QQ2QQ");
    EXPECT_EQ(report, "579");

    // A batch with neither a call nor a report leaves the form as it was instead of clearing it.
    capture_contest_words({"CQ", "TU", "73"}, call, report);
    EXPECT_EQ(call, "QQ2QQ");
    EXPECT_EQ(report, "579");
}

// GoogleTest builds a new fixture for each test, so each starts with an engine that has queued and
// heard nothing. Words go straight into record_word, with no audio decoded.
class RecordWord : public testing::Test {
protected:
    RecordWord() : engine(DecoderParams{}, 700.0f) {}
    Engine engine;
};

// Words are trimmed before they are queued: "QQ0QQQ." loses its full stop, and "?" has nothing
// left and is dropped.
TEST_F(RecordWord, EveryWordIsQueuedCallsignsAreHeard) {
    engine.record_word("CQ", 700.0f, 20.0f, 100);
    engine.record_word("QQ0QQQ.", 705.0f, 22.0f, 101);
    engine.record_word("?", 700.0f, 20.0f, 102);
    engine.record_word("5NN", 700.0f, 20.0f, 103);
    EXPECT_EQ(EngineTestAccess::words(engine), (std::vector<std::string>{"CQ", "QQ0QQQ", "5NN"}));
    ASSERT_EQ(engine.heard().size(), 1u);
    const HeardStation& station = engine.heard().at("QQ0QQQ");
    EXPECT_EQ(station.call, "QQ0QQQ");
    EXPECT_EQ(station.first_seen, 101u);
    EXPECT_EQ(station.last_seen, 101u);
    EXPECT_EQ(station.count, 1u);
    EXPECT_EQ(station.frequency_hz, 705.0f);
    EXPECT_EQ(station.wpm, 22.0f);

    // Taking the words empties the queue, so the look at it through EngineTestAccess has to come
    // first.
    EXPECT_EQ(engine.take_words(), (std::vector<std::string>{"CQ", "QQ0QQQ", "5NN"}));
    EXPECT_TRUE(EngineTestAccess::words(engine).empty());
}

// The queue keeps the word as it was received; only the heard list gets the call found inside it.
// One word can add more than one to the count: "Q1QQQ1QQ" holds "Q1QQ" twice.
TEST_F(RecordWord, ACallRunTogetherWithItsReportOrItselfIsHeard) {
    engine.record_word("QQ0QQQ5NN123", 700.0f, 20.0f, 100);
    engine.record_word("Q1QQQ1QQ", 900.0f, 20.0f, 101);
    EXPECT_EQ(EngineTestAccess::words(engine),
              (std::vector<std::string>{"QQ0QQQ5NN123", "Q1QQQ1QQ"}));
    ASSERT_EQ(engine.heard().size(), 2u);
    EXPECT_EQ(engine.heard().at("QQ0QQQ").count, 1u);
    EXPECT_EQ(engine.heard().at("Q1QQ").count, 2u); // sent twice
}

TEST_F(RecordWord, RepeatedHearingsUpdateButKeepFirstSeenAndKnownSpeed) {
    engine.record_word("QQ0QQQ", 700.0f, 18.0f, 100);
    // A speed of 0 means unknown: frequency, time and count move on, but the 18 WPM already known
    // stay.
    engine.record_word("QQ0QQQ", 710.0f, 0.0f, 160);
    const HeardStation& station = engine.heard().at("QQ0QQQ");
    EXPECT_EQ(station.first_seen, 100u);
    EXPECT_EQ(station.last_seen, 160u);
    EXPECT_EQ(station.count, 2u);
    EXPECT_EQ(station.frequency_hz, 710.0f);
    EXPECT_EQ(station.wpm, 18.0f);

    // A known speed does replace the earlier one.
    engine.record_word("QQ0QQQ", 720.0f, 25.0f, 200);
    EXPECT_EQ(engine.heard().at("QQ0QQQ").wpm, 25.0f);
    EXPECT_EQ(engine.heard().at("QQ0QQQ").count, 3u);

    // A first hearing at unknown speed records 0.
    engine.record_word("Q1QQ", 700.0f, 0.0f, 300);
    EXPECT_EQ(engine.heard().at("Q1QQ").wpm, 0.0f);
    // "Q1QQ" was heard last but sorts first: the second characters decide, and "1" comes before
    // "Q" in ASCII.
    EXPECT_EQ(engine.heard().begin()->call, "Q1QQ"); // byte-wise order of the calls
}

} // namespace
} // namespace velkor
