// The two command-line options of the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velkor {

struct StartupOptions {
    std::optional<std::string> screenshot_path; // "--screenshot PATH": unattended picture
    std::optional<std::string> wav_path;        // "--wav PATH" or "/w PATH": decode a file
};

// The first occurrence of each option wins; an option without a following argument is
// absent, and the following argument is taken as it stands. Everything else is ignored.
StartupOptions parse_options(const std::vector<std::string>& arguments);

} // namespace velkor
