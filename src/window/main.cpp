// VELKOR: the main window around the receive engine.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "base/version.h"
#include "window/main_window.h"

// Parses the command line and picks one of three ends: help, then version, each returning 0
// without opening a window, or the main window, whose result becomes the exit code.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    const velkor::StartupOptions options = velkor::parse_options(arguments);
    if (options.show_help) {
        std::fputs(velkor::kUsageText, stdout);
        return 0;
    }
    if (options.show_version) {
        const std::string_view version = velkor::program_version();
        // The view carries its own length, so no terminating zero is needed.
        std::printf("velkor %.*s\n", static_cast<int>(version.size()), version.data());
        return 0;
    }
    return velkor::run_main_window(options);
}
