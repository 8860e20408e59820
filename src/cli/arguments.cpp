// Number parsing and the usage lines of the command-line tool.
#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velkor::cli {

std::optional<float> parse_number(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<DecoderKind> parse_decoder(std::string_view text) {
    if (text == "classic") return DecoderKind::Classic;
    if (text == "adaptive") return DecoderKind::Adaptive;
    return std::nullopt;
}

void print_usage(std::FILE* out, std::string_view command) {
    const char* decode =
        "velkor-cli decode [--freq HZ] [--afc] [--decoder classic|adaptive] [--heard PATH] "
        "[--capture PATH] FILE.wav";
    const char* skim = "velkor-cli skim [--decoder classic|adaptive] [--snr DB] [--from HZ] "
                       "[--to HZ] [--spots PATH] [--json] "
                       "[--dial KHZ [--mode usb|lsb|cw|cwr] [--pitch HZ]] [-j N] FILE.wav...";
    const char* demo = "velkor-cli demo [--seconds N] OUT.wav";
    const char* send = "velkor-cli send [--wpm W] [--tone HZ] TEXT OUT.wav";
    const char* version = "velkor-cli --version";
    const char* help = "velkor-cli [COMMAND] --help";
    std::fputs("usage: ", out);
    if (command == "decode")
        std::fprintf(out, "%s\n", decode);
    else if (command == "skim")
        std::fprintf(out, "%s\n", skim);
    else if (command == "demo")
        std::fprintf(out, "%s\n", demo);
    else if (command == "send")
        std::fprintf(out, "%s\n", send);
    else
        std::fprintf(out, "%s\n       %s\n       %s\n       %s\n       %s\n       %s\n", decode,
                     skim, demo, send, version, help);
}

int usage(std::string_view command) {
    print_usage(stderr, command);
    return kExitUsage;
}

bool is_known_command(std::string_view command) {
    return command == "decode" || command == "skim" || command == "demo" || command == "send";
}

} // namespace velkor::cli
