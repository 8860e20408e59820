// The tail of a text counted in characters, as the skimmer cards and markers show it.
#include <gtest/gtest.h>

#include "base/utf8.h"

namespace velkor {
namespace {

TEST(Utf8LastCharacters, CountsCharactersNotBytes) {
    struct Case {
        std::string_view text;
        size_t count;
        std::string_view expected;
    };
    const Case cases[] = {
        {"CQ DE QQ0QQQ", 3, "QQQ"},
        {"5NN → TU", 4, "→ TU"}, // a three-byte character inside the tail
        {"ÄÖÜ", 2, "ÖÜ"},        // only two-byte characters
        {"€", 1, "€"},           // one character longer than the count in bytes
        {"ab", 5, "ab"},         // fewer characters than asked
        {"abc", 0, ""},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_last_characters(c.text, c.count), c.expected)
            << "\"" << c.text << "\" last " << c.count;
}

} // namespace
} // namespace velkor
