// Which language the user's locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that is
// set decides, as the C library would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace velkor {
namespace {

// Runs a table of locale settings through locale_is_italian(), writing each row into the process's
// own environment first. That environment outlives a row, so each one sets or removes all three
// variables before asking.
void set_or_unset(const char* name, const char* value) {
    // Null removes the variable, but an empty string still sets it, which the table's last row
    // needs. Without the overwrite flag, "C" from the row before would stay in LC_ALL there.
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

TEST(Locale, TheFirstSetVariableDecidesAndOnlyItalianIsItalian) {
    // The whole language code must match: "ita" begins with "it" and is still not Italian.
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        bool italian;
    } cases[] = {
        {nullptr, nullptr, "it_IT.UTF-8", true},
        {nullptr, nullptr, "it", true},
        {nullptr, nullptr, "it_CH", true},
        {nullptr, nullptr, "it@euro", true},
        {nullptr, nullptr, "en_GB.UTF-8", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "iu_CA", false},
        {nullptr, nullptr, "ita", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, "it_IT.UTF-8", "en_US.UTF-8", true},
        {nullptr, "en_US.UTF-8", "it_IT.UTF-8", false},
        {"it_IT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", true},
        {"C", "it_IT.UTF-8", "it_IT.UTF-8", false},
        {"", "", "it_IT.UTF-8", true}, // empty counts as unset
    };
    for (const auto& c : cases) {
        // Building a std::string from null is undefined, so unset shows as "-".
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        set_or_unset("LC_ALL", c.all);
        set_or_unset("LC_MESSAGES", c.messages);
        set_or_unset("LANG", c.lang);
        // A mismatch doesn't end the test, so later rows and the final unsetting still run.
        EXPECT_EQ(locale_is_italian(), c.italian);
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

} // namespace
} // namespace velkor
