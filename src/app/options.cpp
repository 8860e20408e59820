// Reading the command-line options.
#include "app/options.h"

#include <algorithm>

namespace velkor {

namespace {

// All spellings of an option are searched for together, so the position on the command line
// decides: "--wav a.wav /w b.wav" gives a.wav.
std::optional<std::string> value_after(const std::vector<std::string>& arguments,
                                       std::initializer_list<const char*> names) {
    const auto found = std::find_if(arguments.begin(), arguments.end(), [&](const std::string& a) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return a == name; });
    });
    // An option standing last has nothing after it; this test keeps the read below inside the
    // vector.
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    return *(found + 1);
}

// Has to name every option that parse_options reads with value_after. If one were left out, a
// value such as "--help" after it would also count as a flag.
bool takes_value(const std::string& argument) {
    return argument == "--screenshot" || argument == "--wav" || argument == "/w";
}

// True when `name` stands on its own, not as the value of an option before it.
bool has_flag(const std::vector<std::string>& arguments, const char* name) {
    // Starting at 1 gives each argument a predecessor to check and skips the first entry, where
    // the program's name is expected. For "velkor --wav --help" the file is "--help" and no help
    // is asked for.
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == name && !takes_value(arguments[i - 1])) return true;
    return false;
}

} // namespace

const char* const kUsageText =
    "usage: velkor [--wav FILE.wav] [--screenshot OUT.png]\n"
    "       velkor --help | --version\n"
    "\n"
    "  --wav FILE.wav, /w FILE.wav  decode a WAV file in real time instead of live audio\n"
    "  --screenshot OUT.png         run the demo band unattended, save the window as a PNG\n"
    "                               and exit; the settings file is not touched\n"
    "  --help                       print this text and exit\n"
    "  --version                    print the version and exit\n";

StartupOptions parse_options(const std::vector<std::string>& arguments) {
    StartupOptions options;
    options.screenshot_path = value_after(arguments, {"--screenshot"});
    options.wav_path = value_after(arguments, {"--wav", "/w"});
    options.show_help = has_flag(arguments, "--help");
    options.show_version = has_flag(arguments, "--version");
    return options;
}

} // namespace velkor
