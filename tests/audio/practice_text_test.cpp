// Random practice material: reproducible within a second, shaped as groups and callsigns.
#include <gtest/gtest.h>

#include <regex>

#include "audio/practice_text.h"
#include "morse/callsign.h"

namespace velkor {
namespace {

TEST(PracticeText, SameSecondGivesTheSameTextAndTheSeedIsOdd) {
    EXPECT_EQ(practice_seed(1797145542), 1797145543u);
    EXPECT_EQ(practice_seed(0), 1u); // also a clock before 1970
    EXPECT_EQ(random_groups(practice_seed(100)), random_groups(practice_seed(100)));
    EXPECT_NE(random_groups(practice_seed(100)), random_groups(practice_seed(102)));
}

TEST(PracticeText, GroupsAndCallsignsHaveTheirShape) {
    for (uint64_t second = 1797145500; second < 1797145520; ++second) {
        const uint32_t seed = practice_seed(second);
        EXPECT_TRUE(
            std::regex_match(random_groups(seed), std::regex("([A-Z0-9]{5} ){5}[A-Z0-9]{5}")));
        const std::string calls = random_callsigns(seed);
        EXPECT_TRUE(std::regex_match(
            calls, std::regex("(([A-Z]{1,2})[0-9][A-Z]{1,3} ){4}[A-Z]{1,2}[0-9][A-Z]{1,3}")))
            << calls;
    }
}

TEST(PracticeText, FirstDrawsFollowTheXorshiftSequence) {
    // State 1: the first xorshift steps give 270369, 67634689, 2647435461; modulo 36 they
    // pick the characters at 9, 13 and 33 ("J", "N", "7").
    EXPECT_EQ(random_groups(1).substr(0, 3), "JN7");
}

} // namespace
} // namespace velkor
