// The two command-line options of the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velkor {

struct StartupOptions {
    std::optional<std::string> screenshot_path; // "--screenshot PATH": unattended picture
    std::optional<std::string> wav_path;        // "--wav PATH" or "/w PATH": decode a file
    bool show_help = false;                     // "--help": print the usage and exit
    bool show_version = false;                  // "--version": print the version and exit
};

// The text "--help" prints.
extern const char* const kUsageText;

// The first occurrence of each option wins; an option without a following argument is
// absent, and the following argument is taken as it stands. "--help" and "--version" count
// anywhere except as such a value. Everything else is ignored.
StartupOptions parse_options(const std::vector<std::string>& arguments);

} // namespace velkor
