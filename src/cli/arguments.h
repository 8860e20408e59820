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

// The values a numeric option accepts, both ends included; `whole` asks for an integer.
struct NumberRange {
    double min = 0.0;
    double max = 0.0;
    const char* unit = ""; // for the message, as " Hz"
    bool whole = false;
};

// Audio frequencies a signal is tuned, searched or keyed at: the band the receiver passes.
constexpr NumberRange kAudioFrequencyRange{100.0, 3000.0, " Hz"};

// Takes the value of a numeric option. When it is missing, not a number or outside `range`,
// says so on standard error, naming the option and the value, and gives nothing.
std::optional<double> take_number(Arguments& arguments, std::string_view option, NumberRange range);

// The decoder --decoder names: a name of the table of decoder kinds.
std::optional<DecoderKind> parse_decoder(std::string_view text);

// Prints the usage line of a command, or of the whole tool for any other text, to `out`.
void print_usage(std::FILE* out, std::string_view command = {});

// Prints the usage line of a command and a line for each of its options to standard output;
// for any other text, the usage lines of the whole tool.
void print_help(std::string_view command = {});

// Prints the usage line of a command (or of the tool) to standard error; returns kExitUsage.
int usage(std::string_view command = {});

bool is_known_command(std::string_view command);

} // namespace velkor::cli
