// The known-calls list, the context of a call, and the checks that decide whether it is spotted.
#include "station/spot_rules.h"

#include <fstream>

#include <gtest/gtest.h>

#include "morse/callsign.h"

#include "test_support.h"

namespace velkor {
namespace {

constexpr uint64_t kStart = 1'800'000'000;
constexpr double kDial = 14'020'000.0;

TEST(CallList, OneCallALineCommentsAndBlanksSkipped) {
    const CallList list = parse_call_list("# known calls\r\nDL1ABC\n  k1abc  \n\n#W1AW\nEA3QQ");
    EXPECT_EQ(list.calls, (std::set<std::string, std::less<>>{"DL1ABC", "K1ABC", "EA3QQ"}));
    EXPECT_TRUE(is_listed(list, "K1ABC"));
    EXPECT_FALSE(is_listed(list, "W1AW"));
}

TEST(CallList, LoadedFromAFileOrAnErrorToShow) {
    test::TempDir data;
    const std::filesystem::path path = data / "calls.scp";
    std::ofstream(path) << "DL1ABC\nOK1ZZ\n";
    const Result<CallList> loaded = load_call_list(path);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value->calls.size(), 2u);
    const Result<CallList> missing = load_call_list(data / "none.scp");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.kind, ErrorKind::System);
    EXPECT_FALSE(missing.error.detail.empty());
}

TEST(CallContext, TypeFromTheWordsBefore) {
    struct Case {
        const char* words_before;
        const char* call;
        SpotType type;
    };
    const Case cases[] = {
        {"CQ CQ DE", "DL1ABC", SpotType::Cq},
        {"CQ TEST", "DL1ABC", SpotType::Cq},
        {"TEST DL1ABC", "DL1ABC", SpotType::Cq}, // the call repeated
        {"cq de", "dl1abc", SpotType::Cq},
        {"VVV VVV DE", "DB0ABC", SpotType::Beacon},
        {"BEACON", "OK0EA", SpotType::Beacon},
        {"NCDXF", "4U1UN", SpotType::Beacon},
        {"K1ABC DE", "DL1ABC", SpotType::Dx}, // answering K1ABC
        {"", "DL1ABC", SpotType::Dx},
        {"TU 5NN", "DL1ABC", SpotType::Dx},
        // A CQ by someone else: K1ABC called, DL1ABC is only mentioned after him.
        {"CQ DE K1ABC", "DL1ABC", SpotType::Dx},
        {"DE K1ABC", "DL1ABC", SpotType::Dx},
        // The "TEST" that ends K1ABC's CQ: DL1ABC answers it.
        {"CQ K1ABC K1ABC TEST", "DL1ABC", SpotType::Dx},
        {"K1ABC TEST TEST", "DL1ABC", SpotType::Dx},
        {"CQ CQ TEST", "DL1ABC", SpotType::Cq},
        // K1ABC's call run together, and sent twice, still ends its CQ.
        {"TU CQK1ABC/PK1ABC/P TEST", "DL1ABC", SpotType::Dx},
        {"CQ DE DL1ABC DL1ABX", "DL1ABC", SpotType::Cq}, // its own call misread beside it
    };
    for (const Case& c : cases) {
        const CallContext context = read_context(c.words_before, c.call);
        EXPECT_EQ(context.type, c.type) << c.words_before << " " << c.call;
    }
}

// The second of a call sent twice is read in the words the first was: the repeat takes no
// place of its own among the words kept before it.
TEST(CallContext, TheCallSentTwiceIsReadInTheSameWords) {
    for (const char* text : {"K1ABC TEST EE T DL1ABC", "K1ABC TEST EE T DL1ABC DL1ABC"})
        EXPECT_EQ(read_context(words_before_last(text, kWordsKeptBeforeCall), "DL1ABC").type,
                  SpotType::Dx)
            << text;
}

TEST(JudgeHearing, ARigAntennaOrPlaceNamedInTheTextIsNoStationUnlessListed) {
    struct Case {
        const char* words_before;
        const char* call;
        bool listed;
        bool spotted; // at the second hearing
    };
    const Case cases[] = {
        {"FB RIG", "K3S", false, false},        // a rig model shaped like a call
        {"PWR 100W ANT", "G5RV", false, false}, // an antenna
        {"ES NAME", "OK1ZZ", false, false},
        {"FB RIG", "K3S", true, true}, // the user's list knows better
        {"TNX FER", "DL1ABC", false, true},
    };
    for (const Case& c : cases) {
        CallCheck check;
        const CallList list = parse_call_list(c.listed ? c.call : "");
        const SpotRules rules{&list, false};
        const Hearing hearing{c.call, kDial + 700.0, kStart};
        (void)judge_hearing(check, rules, hearing, c.words_before);
        EXPECT_EQ(judge_hearing(check, rules, hearing, c.words_before).spotted, c.spotted)
            << c.words_before << " " << c.call;
    }
}

struct Step {
    const char* call;
    double audio_hz; // above the dial
    uint64_t secs;
    bool spotted;
};

void run_steps(const CallList* list, std::initializer_list<Step> steps) {
    CallCheck check;
    for (const Step& step : steps) {
        EXPECT_EQ(check_call(check, list, {step.call, kDial + step.audio_hz, step.secs}),
                  step.spotted)
            << step.call << " at +" << step.secs - kStart << " s";
    }
}

TEST(CheckCall, WithoutAListTwiceOnOneFrequencyWithinTenMinutes) {
    run_steps(nullptr, {
                           {"DL1ABC", 700, kStart, false},       // once: not yet
                           {"DL1ABC", 740, kStart + 60, true},   // again 40 Hz off
                           {"OK1ZZ", 900, kStart + 60, false},   //
                           {"OK1ZZ", 960, kStart + 70, false},   // 60 Hz away
                           {"EA3QQ", 1200, kStart + 70, false},  //
                           {"EA3QQ", 1200, kStart + 671, false}, // 601 s later
                       });
}

TEST(CheckCall, ListedCallsAtOnceOthersByTheSameRules) {
    const CallList list = parse_call_list("DL1ABC\n");
    run_steps(&list, {
                         {"DL1ABC", 700, kStart, true},
                         {"OK1ZZ", 900, kStart, false},
                         {"OK1ZZ", 910, kStart + 5, true},
                     });
}

TEST(CheckCall, RigModelsNumberRunsAndRunTogetherReportsOnlyWhenListed) {
    const CallList list = parse_call_list("II100ABC\nR5NN\n");
    run_steps(&list, {
                         {"TS590SG", 700, kStart, false},
                         {"TS590SG", 700, kStart + 5, false}, // "MY RIG IS TS590SG" twice
                         {"II100ABC", 1200, kStart + 5, true},
                         {"TU5NN", 1500, kStart + 6, false}, // "TU 5NN" sent as one word
                         {"TU5NN", 1500, kStart + 7, false},
                         {"R599", 1500, kStart + 8, false},
                         {"R599", 1500, kStart + 9, false},
                         {"R5NN", 1800, kStart + 9, true}, // the list knows better
                         {"K5NN", 2100, kStart + 10, false},
                         {"K5NN", 2100, kStart + 11, true}, // a call that ends like a report
                     });
}

TEST(CheckCall, ABustOfACallHeardMoreOftenThereIsNotSpotted) {
    run_steps(nullptr, {
                           {"DL1ABC", 700, kStart, false},
                           {"DL1ABC", 700, kStart + 10, true},
                           {"DL1ABC", 700, kStart + 15, true},
                           {"DL1ABD", 710, kStart + 20, false}, // one letter changed
                           {"DL1ABD", 710, kStart + 21, false}, // twice, still fewer
                           {"DL1AB", 700, kStart + 22, false},  // one letter dropped
                           {"DL1AB", 700, kStart + 22, false},
                           {"DL1ABCD", 700, kStart + 23, false}, // one letter added
                           {"DL1ABCD", 700, kStart + 23, false},
                           {"DL3ABE", 700, kStart + 24, false}, // two away: a call
                           {"DL3ABE", 700, kStart + 24, true},
                           {"DL1ABE", 900, kStart + 25, false}, // elsewhere: a call
                           {"DL1ABE", 900, kStart + 25, true},
                           // Run together with the words around it: "TU DL1ABC TEST".
                           {"TUDL1ABC", 700, kStart + 26, false},
                           {"TUDL1ABC", 700, kStart + 26, false},
                           {"DL1ABCTEST", 700, kStart + 27, false},
                           {"DL1ABCTEST", 700, kStart + 27, false},
                           {"TUDL1ABCTEST", 700, kStart + 28, false},
                           {"TUDL1ABCTEST", 700, kStart + 28, false},
                           {"XYDL1ABC", 700, kStart + 29, false}, // no word of its own: a call
                           {"XYDL1ABC", 700, kStart + 29, true},
                           // Ten minutes after DL1ABC was last heard the other call stands.
                           {"DL1ABD", 700, kStart + 626, false},
                           {"DL1ABD", 700, kStart + 627, true},
                       });
}

// One hearing after "DE" or in a CQ is not enough: a weak station's misread call comes in
// them too ("CQ DE ONT2F" for OK2F), and its right call is heard twice anyway.
TEST(JudgeHearing, OneHearingInACqOrAfterDeIsNotEnough) {
    CallCheck check;
    const SpotRules rules{nullptr, false};
    EXPECT_FALSE(judge_hearing(check, rules, {"ONT2F", kDial + 700.0, kStart}, "CQ CQ DE").spotted);
    EXPECT_FALSE(
        judge_hearing(check, rules, {"OK2F", kDial + 700.0, kStart + 1}, "DE ONT2F").spotted);
    const Judgement second =
        judge_hearing(check, rules, {"OK2F", kDial + 700.0, kStart + 2}, "CQ CQ DE");
    EXPECT_TRUE(second.spotted);
    EXPECT_EQ(second.type, SpotType::Cq);
}

// The type of the hearing that checks a call, after a first one right after a CQ word: its own
// CQ still, unless another station's call came just before.
TEST(JudgeHearing, AStationHeardInItsOwnCqKeepsItsType) {
    struct Case {
        const char* first_before;  // the words before the first hearing of DL1ABC
        const char* second_before; // and before the second, which checks it
        SpotType type;
    };
    const Case cases[] = {
        {"CQ CQ DE", "DL1ABC DL1ABX EEE K", SpotType::Cq}, // a misread beside it
        {"CQ TEST", "R 5NN 1226", SpotType::Cq},
        {"TEST", "TU", SpotType::Cq},
        {"CQ CQ DE", "K1XYZ DE", SpotType::Dx},        // now answering K1XYZ
        {"TEST G EEE TFM", "G EEE TFM", SpotType::Dx}, // a CQ heard through junk proves little
        {"TU 5NN", "R 5NN 1226", SpotType::Dx},
        {"CQ CQ DE", "VVV DE", SpotType::Beacon},
    };
    const SpotRules rules{nullptr, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_before);
        SCOPED_TRACE(c.second_before);
        CallCheck check;
        EXPECT_FALSE(
            judge_hearing(check, rules, {"DL1ABC", kDial + 700.0, kStart}, c.first_before).spotted);
        const Judgement second =
            judge_hearing(check, rules, {"DL1ABC", kDial + 710.0, kStart + 5}, c.second_before);
        EXPECT_TRUE(second.spotted);
        EXPECT_EQ(second.type, c.type);
    }
    // Elsewhere on the band the CQ was another station's.
    CallCheck check;
    EXPECT_FALSE(judge_hearing(check, rules, {"DL1ABC", kDial + 700.0, kStart}, "CQ").spotted);
    EXPECT_FALSE(judge_hearing(check, rules, {"DL1ABC", kDial + 900.0, kStart + 1}, "TU").spotted);
    EXPECT_EQ(judge_hearing(check, rules, {"DL1ABC", kDial + 900.0, kStart + 2}, "TU").type,
              SpotType::Dx);
}

} // namespace
} // namespace velkor
