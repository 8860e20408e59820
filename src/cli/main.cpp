// velkor-cli: decode a WAV recording, or write demo or keyed Morse audio, without a window.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/version.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    using namespace velkor::cli;
    Arguments arguments;
    for (int i = 1; i < argc; ++i) arguments.items.emplace_back(argv[i]);
    if (arguments.done()) return usage();
    const std::string_view command = arguments.take();
    // "COMMAND --help" (or -h) anywhere among the command's own arguments answers with its help.
    const auto asks_help = [](std::string_view item) { return item == "--help" || item == "-h"; };
    if (is_known_command(command) &&
        std::any_of(arguments.items.begin(), arguments.items.end(), asks_help)) {
        print_help(command);
        return 0;
    }
    if (command == "decode") return run_decode(arguments);
    if (command == "skim") return run_skim(arguments);
    if (command == "demo") return run_demo(arguments);
    if (command == "send") return run_send(arguments);
    if (command == "--version") {
        const std::string_view version = velkor::program_version();
        std::printf("velkor-cli %.*s\n", static_cast<int>(version.size()), version.data());
        return 0;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        print_help();
        return 0;
    }
    std::fprintf(stderr, "velkor-cli: unknown command '%.*s'\n", static_cast<int>(command.size()),
                 command.data());
    return usage();
}
