// Number parsing and the usage lines of the command-line tool.
#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/decoder_kinds.h"

namespace velkor::cli {

// Takes the next argument as the value of `option` and checks it against `range`, both ends
// included. Each failure prints its own message to stderr before returning nothing, so the caller
// has only to stop. A value that fails the checks has still been taken from `arguments`.
std::optional<double> take_number(Arguments& arguments, std::string_view option,
                                  NumberRange range) {
    // `%.*s` wants its length as an int, and a string_view need not end in a null character, so
    // every text here is printed with its length.
    const int option_size = static_cast<int>(option.size());
    if (arguments.done()) {
        std::fprintf(stderr, "velkor-cli: %.*s needs a value\n", option_size, option.data());
        return std::nullopt;
    }
    const std::string_view text = arguments.take();
    double value = 0.0;
    // `from_chars` ignores the locale, so the decimal separator is a point everywhere. It accepts
    // neither leading spaces nor a plus sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, so "12x" is not a number. A number too large for a double,
    // such as 1e999, still counts as parsed here and gets the range message below instead.
    const bool parsed = end == text.data() + text.size() &&
                        (error == std::errc() || error == std::errc::result_out_of_range);
    if (!parsed || text.empty()) {
        std::fprintf(stderr, "velkor-cli: %.*s %.*s: not a number\n", option_size, option.data(),
                     static_cast<int>(text.size()), text.data());
        return std::nullopt;
    }
    // Written so that a NaN fails too; from_chars leaves too large a value as it was, so the
    // error counts as out of range whatever the value.
    const bool in_range = error == std::errc() && value >= range.min && value <= range.max &&
                          (!range.whole || value == std::floor(value));
    // With bounds of 0 and 60, a value of 70 reads "70: out of range, 0 to 60". The unit follows
    // the upper bound directly, so it has to bring its own leading space. `%.10g` writes bounds
    // such as 300000000 in full, where plain `%g` would turn to an exponent.
    if (!in_range) {
        std::fprintf(stderr, "velkor-cli: %.*s %.*s: %s %.10g to %.10g%s\n", option_size,
                     option.data(), static_cast<int>(text.size()), text.data(),
                     range.whole ? "not a whole number from" : "out of range,", range.min,
                     range.max, range.unit);
        return std::nullopt;
    }
    return value;
}

// Prints nothing for an unknown name; reporting it is left to the caller. The names come from the
// same table that fills the help texts, so what is accepted and what is shown stay in step.
std::optional<DecoderKind> parse_decoder(std::string_view text) {
    if (const DecoderKindRow* row = decoder_kind_named(text)) return row->kind;
    return std::nullopt;
}

namespace {

// A command's usage line, what it does and one line per option.
struct CommandHelp {
    // Matched exactly, including case, by `find_command`.
    std::string_view name;
    // Without the leading "usage: ", which `print_usage` adds. A second form goes on a new line
    // indented by seven spaces, the width of that prefix. May hold the decoder placeholders.
    const char* usage;
    // Printed as it stands: placeholders are not replaced here.
    const char* summary;
    // May hold the placeholders. Each line, the last included, ends in a newline, because
    // `print_help` puts the `--help` line straight after.
    const char* options;
};

// The general usage lists the commands in this order. Only the decoder names are filled in from
// elsewhere; ranges and defaults are plain text, so a limit changed in the code has to be changed
// here too.
constexpr CommandHelp kCommands[] = {
    {"decode",
     "velkor-cli decode [--freq HZ] [--afc] [--decoder {decoders}] [--heard PATH] "
     "[--capture PATH] FILE.wav",
     "Decodes the strongest signal of a WAV recording and prints its text as it comes.",
     "  --freq HZ          receive frequency, 100 to 3000 Hz (default: the file's strongest tone)\n"
     "  --afc              let the receive frequency follow a drifting signal\n"
     "  --decoder {decoders}\n"
     "                     the decoder (default {default decoder})\n"
     "  --heard PATH       write the callsigns heard as tab-separated values (- after the text)\n"
     "  --capture PATH     append the text to a capture file with a UTC mark each minute\n"},
    {"skim",
     "velkor-cli skim [--decoder {decoders}] [--snr DB] [--from HZ] [--to HZ] "
     "[--spots PATH] [--calls FILE] [--cq-only] [--json] "
     "[--dial KHZ [--mode usb|lsb|cw|cwr] [--pitch HZ]] [--iq [--swap-iq] [--center KHZ]] "
     "[--spot-server [ADDR:]PORT [--call CALL]] [-j N] FILE.wav...\n"
     "       velkor-cli skim --sdr ARGS --center KHZ [--rate HZ] [--gain DB] [--seconds N] "
     "[--decoder {decoders}] [--snr DB] [--spots PATH] [--calls FILE] [--cq-only] "
     "[--json] [--spot-server [ADDR:]PORT [--call CALL]] [-j N]",
     "Decodes every CW signal of the band in WAV recordings or from a live SDR: one line per "
     "signal and stretch.",
     "  --decoder {decoders}\n"
     "                     the channel decoder (default {default decoder})\n"
     "  --snr DB           how far a signal stands above the noise floor, 0 to 60 (default 14)\n"
     "  --from HZ          lowest frequency searched, 100 to 3000 Hz (default 170)\n"
     "  --to HZ            highest frequency searched, 100 to 3000 Hz (default 3000)\n"
     "  --spots PATH       write the spots as tab-separated values (- after the lines): the\n"
     "                     calls the spot server would send, with their type\n"
     "  --calls FILE       the known calls (one a line, # comments): spotted when first heard\n"
     "  --cq-only          spot only stations calling CQ\n"
     "  --json             write the lines as JSON Lines\n"
     "  --dial KHZ         the recording radio's dial, 10 to 300000000 kHz: radio frequencies\n"
     "  --mode usb|lsb|cw|cwr\n"
     "                     with --dial: the radio's mode, default usb (--lower-sideband: lsb)\n"
     "  --pitch HZ         with --mode cw|cwr: the radio's CW pitch, 100 to 3000 Hz (default 600)\n"
     "  --iq               the files are I/Q recordings (stereo, I left, Q right) of a whole\n"
     "                     band from an SDR; the decoder is then adaptive unless told\n"
     "  --swap-iq          I/Q recordings with Q left and I right (implies --iq)\n"
     "  --center KHZ       with --iq: the recording's centre, 10 to 300000000 kHz (default: from\n"
     "                     the file's auxi chunk or a _<N>Hz/_<N>kHz part of its name);\n"
     "                     frequencies are then radio frequencies in kHz, else offsets in Hz\n"
     "  --sdr ARGS         skim a live SDR, named by the SDR library's device arguments (e.g.\n"
     "                     driver=rtlsdr,direct_samp=2), until SIGINT or SIGTERM; needs\n"
     "                     --center KHZ, the frequency the SDR is tuned to\n"
     "  --rate HZ          with --sdr: its sample rate, 24000 to 100000000 Hz (default 48000)\n"
     "  --gain DB          with --sdr: its gain, -50 to 100 dB (default: the device's automatic)\n"
     "  --seconds N        with --sdr: stop after N seconds\n"
     "  --spot-server [ADDR:]PORT\n"
     "                     run the spot server for loggers on that address (default 127.0.0.1)\n"
     "                     and port, until SIGINT or SIGTERM\n"
     "  --call CALL        with --spot-server: your callsign, the spotter of its spots\n"
     "                     (default NOCALL)\n"
     "  -j N               threads, 1 to 1024 (default: one per core; one with --sdr): files\n"
     "                     skimmed at once, and an I/Q band's channels decoded on those a file\n"
     "                     is left\n"},
    {"demo", "velkor-cli demo [--seconds N] OUT.wav",
     "Writes the four-station demo band as a WAV file.",
     "  --seconds N        length, 0 to 86400 seconds (default 60)\n"},
    {"send", "velkor-cli send [--wpm W] [--tone HZ] TEXT OUT.wav",
     "Keys TEXT (prosigns as <SK>, <AR>, ...) as Morse into a WAV file.",
     "  --wpm W            speed, 5 to 60 WPM (default 20)\n"
     "  --tone HZ          tone, 100 to 3000 Hz (default 700)\n"},
};

// A help text with the decoders of the table in place of {decoders} (their names, split by
// "|") and {default decoder}.
std::string with_decoder_names(std::string text) {
    // Two rows named "a" and "b" give "a|b", so a usage line reads "[--decoder a|b]".
    std::string names;
    for (const DecoderKindRow& row : decoder_kinds()) {
        if (!names.empty()) names += '|';
        names += row.name;
    }
    // Edits `text` in place, at every occurrence, as the skim usage names the decoders twice.
    const auto replace = [&](std::string_view placeholder, std::string_view value) {
        // The search goes on behind the inserted value, so a value that itself contained the
        // placeholder could not make this loop endless.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    };
    replace("{decoders}", names);
    // The first row of the table is presented as the default, so reordering the rows changes what
    // the help says. The table must have at least one row.
    replace("{default decoder}", decoder_kinds().front().name);
    return text;
}

// Returns a pointer into the constant table, valid for the whole run, or nullptr for an unknown or
// empty name, which the callers below take as a request for the general text.
const CommandHelp* find_command(std::string_view command) {
    for (const CommandHelp& help : kCommands)
        if (help.name == command) return &help;
    return nullptr;
}

} // namespace

void print_usage(std::FILE* out, std::string_view command) {
    if (const CommandHelp* help = find_command(command)) {
        // The temporary string lives until the end of the full expression, so its `c_str()` is
        // still valid while `fprintf` reads it.
        std::fprintf(out, "usage: %s\n", with_decoder_names(help->usage).c_str());
        return;
    }
    // Only the first command carries the word; after it the prefix becomes seven spaces, which
    // lines the later commands up underneath.
    const char* prefix = "usage: ";
    for (const CommandHelp& help : kCommands) {
        std::fprintf(out, "%s%s\n", prefix, with_decoder_names(help.usage).c_str());
        prefix = "       ";
    }
    // By now the prefix is the blank one, so these two lines align with the commands as well.
    std::fprintf(out, "%svelkor-cli --version\n%svelkor-cli [COMMAND] --help\n", prefix, prefix);
}

// Help that was asked for goes to stdout, where it can be piped into a pager; `usage` sends the
// same lines to stderr.
void print_help(std::string_view command) {
    print_usage(stdout, command);
    // Without a known command the list of usage lines is the whole help, as there is no summary or
    // option text to add.
    if (const CommandHelp* help = find_command(command)) {
        std::printf("%s\n\n%s  -h, --help         show this help\n", help->summary,
                    with_decoder_names(help->options).c_str());
    }
}

// Returns the exit status instead of ending the program, so a caller can write `return
// usage(command)`. Using stderr keeps the message out of any output redirected from stdout.
int usage(std::string_view command) {
    print_usage(stderr, command);
    return kExitUsage;
}

// Uses the same lookup as the help, so a command counts as known exactly when it has an entry in
// `kCommands`.
bool is_known_command(std::string_view command) {
    return find_command(command) != nullptr;
}

} // namespace velkor::cli
