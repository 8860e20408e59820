// Text from a peer as the status line shows it: no control characters, cut on a character.
#include <gtest/gtest.h>

#include "base/utf8.h"

namespace velkor {
namespace {

TEST(PrintableExcerpt, DropsControlCharactersAndCutsOnCharacters) {
    struct Case {
        std::string_view text;
        size_t count;
        std::string_view expected;
    };
    const Case cases[] = {
        {"14025000", 20, "14025000"},
        {"\x1b[2Jnan\r\n\t\x7f", 20, "[2Jnan"}, // escape, line ends, tab and DEL go
        {"a\xc2\x85"
         "b\xc2\xa0"
         "c",
         20,
         "ab\xc2\xa0"
         "c"}, // C1 NEL goes, no-break space stays
        {"stray \xff\xfe bytes", 20, "stray  bytes"},
        {"abcdef", 3, "abc…"},
        {"abc", 3, "abc"},     // nothing followed: no ellipsis
        {"abc\r\n", 3, "abc"}, // only dropped characters followed
        {"ÄÖÜß", 2, "ÄÖ…"},    // counted in characters, not bytes
        {"", 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(printable_excerpt(c.text, c.count), c.expected) << c.text;
}

} // namespace
} // namespace velkor
