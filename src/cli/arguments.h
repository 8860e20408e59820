// Minimal argument reading for the command-line tool: options first, then positionals.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/decoder_params.h"

namespace velkor::cli {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Arguments {
    std::vector<std::string_view> items;
    size_t next = 0;

    bool done() const { return next >= items.size(); }
    std::string_view peek() const { return items[next]; }
    std::string_view take() { return items[next++]; }
    // True when the next item is an option (starts with "--"); "-" alone is a value.
    bool at_option() const { return !done() && peek().size() > 2 && peek().starts_with("--"); }
};

std::optional<float> parse_number(std::string_view text);

// "classic" or "adaptive", the values of --decoder.
std::optional<DecoderKind> parse_decoder(std::string_view text);

// Prints the usage line of a command, or of the whole tool for any other text, to `out`.
void print_usage(std::FILE* out, std::string_view command = {});

// Prints the usage line of a command (or of the tool) to standard error; returns kExitUsage.
int usage(std::string_view command = {});

bool is_known_command(std::string_view command);

} // namespace velkor::cli
