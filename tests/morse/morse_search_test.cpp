// The search over keying and characters, fed the evidence of an ideal keying: a mark's log-
// likelihood ratio grows with the key-down steps it covers and falls with the key-up ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morse/morse_search.h"
#include "morse/morse_table.h"

namespace velkor {
namespace {

// Runs `text` keyed at `unit` steps a dot through a search that starts at `start_unit`.
std::string search_keying(std::string_view text, int unit, float start_unit, float weight) {
    std::vector<int> key(300, 0);
    for (const Element& element : encode_text(text))
        key.insert(key.end(), element.units * static_cast<size_t>(unit), element.key_down ? 1 : 0);
    key.insert(key.end(), 600, 0);
    std::vector<int> down_before(key.size() + 1, 0);
    for (size_t i = 0; i < key.size(); ++i) down_before[i + 1] = down_before[i] + key[i];

    MorseSearch search(start_unit);
    std::vector<float> ratios(400, 0.0f);
    std::string decoded;
    for (size_t end = 1; end <= key.size(); ++end) {
        for (size_t length = 1; length < ratios.size() && length <= end; ++length) {
            const int down = down_before[end] - down_before[end - length];
            ratios[length] = weight * static_cast<float>(2 * down - static_cast<int>(length));
        }
        search.advance(ratios, decoded);
    }
    return decoded;
}

TEST(MorseSearch, SpellsCleanKeyingAndLearnsItsSpeed) {
    struct Case {
        int unit;
        float start_unit;
    };
    // At the unit it starts from, and from starts a quarter slower and faster than the
    // keying (the decoder runs several searches to cover wider ranges).
    for (const Case c : {Case{12, 12.0f}, Case{15, 11.0f}, Case{9, 11.0f}}) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(search_keying("CQ DE VE9CI/QRP 5NN TEST", c.unit, c.start_unit, 2.0f),
                  "CQ DE VE9CI/QRP 5NN TEST ");
    }
}

TEST(MorseSearch, WeakEvidenceStillSpellsWhatTheLengthsAndCharactersSupport) {
    // One unit of evidence a step: a dot's whole evidence is only three times the cost of
    // starting to key, yet the lengths and the characters' priors keep the text.
    EXPECT_EQ(search_keying("RST 599 TEST", 12, 12.0f, 1.0f), "RST 599 TEST ");
}

TEST(MorseSearch, NothingKeyedPrintsNothing) {
    EXPECT_EQ(search_keying("", 12, 12.0f, 2.0f), "");
}

} // namespace
} // namespace velkor
