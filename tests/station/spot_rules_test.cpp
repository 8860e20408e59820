// The known-calls list, the context of a call, and the checks that decide whether it is spotted.
#include "station/spot_rules.h"

#include <fstream>

#include <gtest/gtest.h>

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

TEST(CallContext, TypeAndAnnouncementFromTheWordsBefore) {
    struct Case {
        const char* words_before;
        const char* call;
        SpotType type;
        bool announced;
    };
    const Case cases[] = {
        {"CQ CQ DE", "DL1ABC", SpotType::Cq, true},
        {"CQ TEST", "DL1ABC", SpotType::Cq, true},
        {"TEST DL1ABC", "DL1ABC", SpotType::Cq, true}, // the call repeated
        {"cq de", "dl1abc", SpotType::Cq, true},
        {"VVV VVV DE", "DB0ABC", SpotType::Beacon, true},
        {"BEACON", "OK0EA", SpotType::Beacon, false},
        {"NCDXF", "4U1UN", SpotType::Beacon, false},
        {"K1ABC DE", "DL1ABC", SpotType::Dx, true}, // answering K1ABC
        {"", "DL1ABC", SpotType::Dx, false},
        {"TU 5NN", "DL1ABC", SpotType::Dx, false},
        // A CQ by someone else: K1ABC called, DL1ABC is only mentioned after him.
        {"CQ DE K1ABC", "DL1ABC", SpotType::Dx, false},
        {"DE K1ABC", "DL1ABC", SpotType::Dx, false},
    };
    for (const Case& c : cases) {
        const CallContext context = read_context(c.words_before, c.call);
        EXPECT_EQ(context.type, c.type) << c.words_before << " " << c.call;
        EXPECT_EQ(context.announced, c.announced) << c.words_before << " " << c.call;
    }
}

struct Step {
    const char* call;
    double audio_hz; // above the dial
    uint64_t secs;
    bool announced;
    bool spotted;
};

void run_steps(const CallList* list, std::initializer_list<Step> steps) {
    CallCheck check;
    for (const Step& step : steps) {
        EXPECT_EQ(
            check_call(check, list, {step.call, kDial + step.audio_hz, step.secs}, step.announced),
            step.spotted)
            << step.call << " at +" << step.secs - kStart << " s";
    }
}

TEST(CheckCall, WithoutAListTwiceOnOneFrequencyWithinTenMinutesOrAnnounced) {
    run_steps(nullptr, {
                           {"DL1ABC", 700, kStart, false, false},       // once: not yet
                           {"DL1ABC", 740, kStart + 60, false, true},   // again 40 Hz off
                           {"OK1ZZ", 900, kStart + 60, false, false},   //
                           {"OK1ZZ", 960, kStart + 70, false, false},   // 60 Hz away
                           {"EA3QQ", 1200, kStart + 70, false, false},  //
                           {"EA3QQ", 1200, kStart + 671, false, false}, // 601 s later
                           {"F5AAA", 1500, kStart + 700, true, true},   // after DE or in a CQ
                       });
}

TEST(CheckCall, ListedCallsAtOnceOthersByTheSameRules) {
    const CallList list = parse_call_list("DL1ABC\n");
    run_steps(&list, {
                         {"DL1ABC", 700, kStart, false, true},
                         {"OK1ZZ", 900, kStart, false, false},
                         {"OK1ZZ", 910, kStart + 5, false, true},
                         {"W1AW", 1300, kStart + 5, true, true},
                     });
}

TEST(CheckCall, RigModelsAndNumberRunsOnlyWhenListed) {
    const CallList list = parse_call_list("II100ABC\n");
    run_steps(&list, {
                         {"TS590SG", 700, kStart, false, false},
                         {"TS590SG", 700, kStart + 5, true, false}, // "MY RIG IS TS590SG"
                         {"II100ABC", 1200, kStart + 5, false, true},
                     });
}

TEST(CheckCall, ABustOfACallHeardMoreOftenThereIsNotSpotted) {
    run_steps(nullptr, {
                           {"DL1ABC", 700, kStart, true, true},
                           {"DL1ABC", 700, kStart + 10, false, true},
                           {"DL1ABC", 700, kStart + 15, false, true},
                           {"DL1ABD", 710, kStart + 20, true, false},  // one letter changed
                           {"DL1ABD", 710, kStart + 21, false, false}, // twice, still fewer
                           {"DL1AB", 700, kStart + 22, true, false},   // one letter dropped
                           {"DL1ABCD", 700, kStart + 23, true, false}, // one letter added
                           {"DL3ABE", 700, kStart + 24, true, true},   // two away: a call
                           {"DL1ABE", 900, kStart + 25, true, true},   // elsewhere: a call
                           // Ten minutes after DL1ABC was last heard the other call stands.
                           {"DL1ABD", 700, kStart + 626, true, true},
                       });
}

} // namespace
} // namespace velkor
