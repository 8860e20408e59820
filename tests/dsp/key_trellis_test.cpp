// The key trellis keeps what outweighs two changes and decides a fixed lag late.
#include "dsp/key_trellis.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

// The keys decided for `ratios`, one character per step ('1' mark, '0' space), with enough
// key-up evidence after them to bring the last steps out of the lag.
std::string decide(const std::vector<float>& ratios) {
    KeyTrellis trellis;
    std::string keys;
    for (size_t i = 0; i < ratios.size() + KeyTrellis::kLagSteps; ++i) {
        const bool key = trellis.push(i < ratios.size() ? ratios[i] : -2.0f);
        if (i >= KeyTrellis::kLagSteps) keys += key ? '1' : '0';
    }
    return keys;
}

// Evidence per step: '+' strong mark, '-' strong space, 'd' a weak dip, 'c' a weak crest.
std::vector<float> evidence(const std::string& pattern) {
    std::vector<float> ratios;
    for (const char c : pattern)
        ratios.push_back(c == '+' ? 2.0f : c == '-' ? -2.0f : c == 'd' ? -0.3f : 0.3f);
    return ratios;
}

TEST(KeyTrellis, KeepsWhatOutweighsTwoChangesAndBridgesTheRest) {
    struct Case {
        const char* name;
        std::string pattern;
        std::string keys;
    };
    const Case cases[] = {
        {"clear marks and spaces pass as they are", "----++++----++++++----",
         "0000111100001111110000"},
        {"a weak dip inside a mark is bridged", "----+++dd+++----", "0000111111110000"},
        {"a weak crest inside a gap is ignored", "-----cc-----", "000000000000"},
        {"a short strong dip splits the mark", "----+++--+++----", "0000111001110000"},
        {"a short strong crest is a mark", "-----++-----", "000001100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decide(evidence(c.pattern)), c.keys);
    }
}

TEST(KeyTrellis, DecidesEachStepAFixedLagLate) {
    KeyTrellis trellis;
    std::vector<bool> keys;
    for (size_t i = 0; i < 3 * KeyTrellis::kLagSteps; ++i)
        keys.push_back(trellis.push(i >= 10 && i < 20 ? 2.0f : -2.0f));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], i >= 10 + KeyTrellis::kLagSteps && i < 20 + KeyTrellis::kLagSteps) << i;
}

} // namespace
} // namespace velkor
