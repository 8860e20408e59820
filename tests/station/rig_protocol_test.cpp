// The radio daemon's answers: taken only when complete, errors and foreign text, long lines.
#include "station/rig_protocol.h"

#include <gtest/gtest.h>

#include <optional>

#include "test_support.h"

namespace velkor {
namespace {

// With VELKOR_RIG_CORPUS_DIR set, the fixtures become seeds for the fuzzer of the answers:
// one byte for the size of the pieces they arrive in (here 5 bytes), then the daemon's bytes.
void add_to_corpus(const std::string& name, std::string_view received) {
    // The count comes first in this constructor, so the seed starts with exactly one byte of value
    // 4; the daemon's bytes follow it unchanged.
    std::string seed(1, '\x04');
    seed += received;
    test::write_fuzz_seed("VELKOR_RIG_CORPUS_DIR", name, "txt", seed);
}

TEST(RigProtocol, AnswersAreTakenOnlyWhenCompleteAndLeaveWhatFollows) {
    // Without its line end "1402" could still grow into 14025000, so it must not be read as a dial
    // of 1402 Hz.
    std::string received = "1402";
    EXPECT_FALSE(take_frequency_answer(received).complete);
    // The buffer is now "14025000\nCW\n". The frequency takes the first line with its line end and
    // leaves "CW\n" for the mode.
    received += "5000\nCW\n";
    RigAnswer<double> frequency = take_frequency_answer(received);
    ASSERT_TRUE(frequency.complete);
    ASSERT_TRUE(frequency.result.ok());
    EXPECT_DOUBLE_EQ(*frequency.result.value, 14'025'000.0);
    EXPECT_EQ(received, "CW\n");

    // The mode's answer needs its passband line too.
    EXPECT_FALSE(take_mode_answer(received).complete);
    // This works only if the incomplete attempt above left "CW\n" in the buffer. The carriage
    // return must not end up in the passband, which is still read as 500.
    received += "500\r\n";
    RigAnswer<RigMode> mode = take_mode_answer(received);
    ASSERT_TRUE(mode.complete);
    ASSERT_TRUE(mode.result.ok());
    EXPECT_EQ(*mode.result.value, (RigMode{"CW", 500}));
    EXPECT_EQ(received, "");
    // Two polls in a row: the first has a pitch of 650, the second has its pitch refused.
    add_to_corpus("poll", "14025000\nCW\n500\n650\n7012000\nCWR\n500\nRPRT -11\n");
}

TEST(RigProtocol, ErrorsAndForeignTextBecomeErrorsThatConsumeTheirLine) {
    struct Case {
        const char* received;
        ErrorKind kind;
        const char* detail;
        const char* left;
    };
    // For a refusal the detail is the number after RPRT; for an unreadable answer it is the line
    // without its line end.
    const Case frequency_cases[] = {
        {"RPRT -11\nnext", ErrorKind::RigRefused, "-11", "next"},
        {"14.025 MHz\n", ErrorKind::RigUnreadableReply, "14.025 MHz", ""},
        {"-7000000\n", ErrorKind::RigUnreadableReply, "-7000000", ""},
        {"\n", ErrorKind::RigUnreadableReply, "", ""},
        // Numbers that are no receiver's dial.
        {"nan\n", ErrorKind::RigUnreadableReply, "nan", ""},
        {"-nan\n", ErrorKind::RigUnreadableReply, "-nan", ""},
        {"inf\n", ErrorKind::RigUnreadableReply, "inf", ""},
        {"infinity\n", ErrorKind::RigUnreadableReply, "infinity", ""},
        {"1e30\n", ErrorKind::RigUnreadableReply, "1e30", ""},
        {"10000000001\n", ErrorKind::RigUnreadableReply, "10000000001", ""},
        {"0\n", ErrorKind::RigUnreadableReply, "0", ""},
    };
    for (const Case& c : frequency_cases) {
        SCOPED_TRACE(c.received);
        add_to_corpus(std::string("frequency ") + c.received, c.received);
        std::string received = c.received;
        RigAnswer<double> answer = take_frequency_answer(received);
        // An error is a complete answer too: `complete` says that nothing more need be received,
        // and only `result` says whether the value can be used.
        ASSERT_TRUE(answer.complete);
        ASSERT_FALSE(answer.result.ok());
        EXPECT_EQ(answer.result.error, (Error{c.kind, c.detail}));
        EXPECT_EQ(received, c.left);
    }
    // An error replaces the whole two-line answer of the mode.
    const Case mode_cases[] = {
        {"RPRT -1\nCW\n", ErrorKind::RigRefused, "-1", "CW\n"},
        {"CW\nwide\n", ErrorKind::RigUnreadableReply, "CW wide", ""},
        // A frequency where the mode belongs: the answers are out of step.
        {"14025000\n500\n", ErrorKind::RigUnreadableReply, "14025000 500", ""},
        {"\n500\n", ErrorKind::RigUnreadableReply, " 500", ""},
    };
    for (const Case& c : mode_cases) {
        SCOPED_TRACE(c.received);
        // The seed puts a good frequency line first, in the order of a poll; the test itself
        // parses the mode's part alone.
        add_to_corpus(std::string("mode ") + c.received, std::string("7012000\n") + c.received);
        std::string received = c.received;
        RigAnswer<RigMode> answer = take_mode_answer(received);
        ASSERT_TRUE(answer.complete);
        ASSERT_FALSE(answer.result.ok());
        // A refusal takes one line, so "CW" stays behind. An unreadable mode takes both lines and
        // joins them with a space: "CW" and "wide" give "CW wide", and an empty mode before 500
        // gives " 500".
        EXPECT_EQ(answer.result.error, (Error{c.kind, c.detail}));
        EXPECT_EQ(received, c.left);
    }
}

TEST(RigProtocol, TheHighestDialAndTheCwPitchAreRead) {
    // The upper limit is inclusive: 10000000000 is read, while 10000000001 is unreadable in the
    // cases above.
    std::string received = "10000000000\n";
    RigAnswer<double> frequency = take_frequency_answer(received);
    ASSERT_TRUE(frequency.result.ok());
    EXPECT_DOUBLE_EQ(*frequency.result.value, 10e9);

    struct Case {
        const char* received;
        // Empty when an error is expected; `kind` is compared only then, so the rows with a pitch
        // leave it at its default.
        std::optional<double> pitch_hz;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"650\n", 650.0, {}},
        {"0\n", 0.0, {}}, // a number all the same: whether it is a pitch is the caller's call
        {"RPRT -11\n", std::nullopt, ErrorKind::RigRefused},
        {"nan\n", std::nullopt, ErrorKind::RigUnreadableReply},
        {"low\n", std::nullopt, ErrorKind::RigUnreadableReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        add_to_corpus(std::string("pitch ") + c.received,
                      std::string("7012000\nCW\n500\n") + c.received);
        received = c.received;
        RigAnswer<double> pitch = take_cw_pitch_answer(received);
        ASSERT_TRUE(pitch.complete);
        EXPECT_EQ(received, "");
        // This asks whether a pitch is expected, not whether it is nonzero, so the row with 0.0
        // takes the success branch.
        if (c.pitch_hz) {
            ASSERT_TRUE(pitch.result.ok());
            EXPECT_DOUBLE_EQ(*pitch.result.value, *c.pitch_hz);
        } else {
            EXPECT_EQ(pitch.result.error.kind, c.kind);
        }
    }
}

// Setting the dial: whole hertz out, and only report 0 is done.
TEST(RigProtocol, ASettingIsDoneOnlyOnReportZero) {
    // The 0.4 Hz is dropped, and the request carries its own line end.
    EXPECT_EQ(frequency_set_request(14'025'000.4), "F 14025000\n");
    std::string received = "RPRT";
    EXPECT_FALSE(take_set_answer(received).complete);
    // The buffer now holds three lines, and each of the next three calls takes one: report 0, the
    // refusal, then a bare number, which is no report. The order of the calls must follow the
    // order of the lines.
    received += " 0\nRPRT -11\n14025000\n";
    RigAnswer<bool> done = take_set_answer(received);
    ASSERT_TRUE(done.complete);
    EXPECT_TRUE(done.result.ok());
    RigAnswer<bool> refused = take_set_answer(received);
    ASSERT_TRUE(refused.complete);
    EXPECT_EQ(refused.result.error, (Error{ErrorKind::RigRefused, "-11"}));
    RigAnswer<bool> foreign = take_set_answer(received);
    ASSERT_TRUE(foreign.complete);
    EXPECT_EQ(foreign.result.error.kind, ErrorKind::RigUnreadableReply);
    EXPECT_TRUE(received.empty());
}

TEST(RigProtocol, APeerThatNeverEndsALineIsGivenUpOn) {
    // A line of exactly the longest length may still be waiting for its line end, so it is not yet
    // an error.
    std::string received(kLongestAnswerLine, 'x');
    EXPECT_FALSE(take_frequency_answer(received).complete);
    // One byte over the limit completes the answer with an error, so a caller that waits for
    // `complete` does not wait and buffer forever.
    received += 'x';
    RigAnswer<double> answer = take_frequency_answer(received);
    ASSERT_TRUE(answer.complete);
    EXPECT_EQ(answer.result.error.kind, ErrorKind::RigUnreadableReply);
}

} // namespace
} // namespace velkor
