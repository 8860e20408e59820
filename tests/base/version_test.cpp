// The version the build files set: three numbers, and the short form is its first two.
#include "base/version.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(Version, IsMajorMinorPatchAndTheShortFormDropsThePatch) {
    const std::string full(program_version());
    const std::string short_form(program_version_major_minor());
    EXPECT_TRUE(std::regex_match(full, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << full;
    EXPECT_TRUE(std::regex_match(short_form, std::regex("[0-9]+\\.[0-9]+"))) << short_form;
    EXPECT_EQ(full.substr(0, short_form.size() + 1), short_form + ".");
}

} // namespace
} // namespace velkor
