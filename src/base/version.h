// The program's version: one number, set in the build files and shown to the user.
#pragma once

#include <string_view>

namespace velkor {

// Major, minor and patch, e.g. "1.0.0".
std::string_view program_version();

// Major and minor only, e.g. "1.0": the form shown after the program's name.
std::string_view program_version_major_minor();

} // namespace velkor
