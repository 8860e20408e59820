// velkor-cli decode: a WAV recording to text, through the same engine as the window.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/recording_clock.h"
#include "engine/engine.h"
#include "engine/offline_decode.h"
#include "platform/file_io.h"
#include "platform/terminal.h"
#include "sources/wav_file_source.h"

namespace velkor::cli {

namespace {

// Decodes one WAV recording to text on standard output, with messages and the percentage kept on
// standard error. The arguments are parsed into one options struct, the receive frequency comes
// from --freq or from a scan of the file, and an Engine built with it decodes the source while a
// callback prints the text as it comes. The stations heard are read from that same engine, so they
// can be written only once the decode has ended. Wrong arguments give exit status 2, a file or
// output that fails gives 1.
struct DecodeOptions {
    std::optional<float> freq;
    bool afc = false;
    DecoderKind decoder = DecoderKind::Classic;
    std::optional<std::string> heard_path;
    std::optional<std::string> capture_path;
    std::string wav_path;
};

// Returns an exit code when the arguments are wrong.
std::optional<int> parse_decode_options(Arguments& arguments, DecodeOptions& options) {
    // Options end at the first item that does not start with "--", so an option placed after the
    // recording's path is not read here and fails the count below.
    while (arguments.at_option()) {
        const std::string_view option = arguments.take();
        if (option == "--afc") {
            options.afc = true;
            continue;
        }
        if (option != "--freq" && option != "--heard" && option != "--capture" &&
            option != "--decoder") {
            std::fprintf(stderr, "velkor-cli: unknown option '%.*s'\n",
                         static_cast<int>(option.size()), option.data());
            return usage("decode");
        }
        // Handled before the check for a missing value, because take_number makes that check
        // itself and names the option in its message.
        if (option == "--freq") {
            const std::optional<double> freq = take_number(arguments, option, kAudioFrequencyRange);
            if (!freq) return usage("decode");
            options.freq = static_cast<float>(*freq);
            continue;
        }
        if (arguments.done()) return usage("decode");
        const std::string_view value = arguments.take();
        if (option == "--decoder") {
            const std::optional<DecoderKind> decoder = parse_decoder(value);
            if (!decoder) return usage("decode");
            options.decoder = *decoder;
        } else if (option == "--heard") {
            options.heard_path = std::string(value);
        } else {
            options.capture_path = std::string(value);
        }
    }
    // Exactly one item must be left: "a.wav --afc" leaves two and is refused, as is a line with
    // options alone.
    if (arguments.items.size() - arguments.next != 1) return usage("decode");
    options.wav_path = std::string(arguments.take());
    return std::nullopt;
}

// The settings a new settings file starts with, plus the switches of the command line.
// The skimmer channels only feed the callsigns heard, so they run only when those are asked for.
EngineSettings decode_settings(const DecodeOptions& options) {
    EngineSettings settings;
    settings.afc = options.afc;
    settings.params.decoder = options.decoder;
    settings.skimmer = options.heard_path.has_value();
    return settings;
}

// The columns of skim's spots, where the decoder has them, with the recording's times.
void write_heard(std::FILE* out, const Engine& engine, const RecordingClock& clock) {
    std::fputs("call\tfirst\tlast\tfreq\twpm\tcount\n", out);
    for (const HeardStation& station : engine.heard()) {
        std::fprintf(out, "%s\t%s\t%s\t%.1f\t%.1f\t%u\n", station.call.c_str(),
                     clock.text(station.first_sample).c_str(),
                     clock.text(station.last_sample).c_str(), static_cast<double>(station.frequency_hz),
                     static_cast<double>(station.wpm), station.count);
    }
}

int fail(const std::string& subject, const std::string& error) {
    std::fprintf(stderr, "velkor-cli: %s: %s\n", subject.c_str(), error.c_str());
    return kExitFailure;
}

// Shorter than one spectrum frame (0.19 s): no frequency can be found, no element keyed.
int fail_no_audio(const DecodeOptions& options) {
    return fail(options.wav_path, "no audio to decode");
}

} // namespace

int run_decode(Arguments& arguments) {
    DecodeOptions options;
    if (const auto exit_code = parse_decode_options(arguments, options)) return *exit_code;

    // Two passes over the file rather than one copy of it in memory: the first finds the
    // strongest frequency, the second decodes, so a recording of any length fits.
    Result<WavFileSource> source = open_wav_file_source(options.wav_path);
    // Opening this source before the scan makes an unreadable file fail early. The scan reads
    // through a source of its own, so this one is still at its start when the decode begins.
    if (!source.ok()) return fail(options.wav_path, cli_text(source.error));
    float rx_freq = options.freq.value_or(0.0f);
    if (!options.freq) {
        Result<WavFileSource> first_pass = open_wav_file_source(options.wav_path);
        if (!first_pass.ok()) return fail(options.wav_path, cli_text(first_pass.error));
        const Result<FileScan> scan = scan_strongest_frequency(*first_pass.value);
        if (!scan.ok()) return fail(options.wav_path, cli_text(scan.error));
        // The scan has counted the samples it read, so the length test uses that count; with
        // --freq there is no scan and the source's own length is asked instead.
        if (scan.value->samples < static_cast<size_t>(kFftSize)) return fail_no_audio(options);
        rx_freq = scan.value->frequency_hz;
        std::fprintf(stderr, "velkor-cli: receive frequency %.1f Hz\n",
                     static_cast<double>(rx_freq));
    } else if (*source.value->length() < static_cast<size_t>(kFftSize)) {
        return fail_no_audio(options);
    }
    // Applies to a given frequency as well as a found one. The value printed above is the one from
    // before this clamp.
    rx_freq = std::clamp(rx_freq, kMinTuneHz, kMaxTuneHz);

    const EngineSettings settings = decode_settings(options);
    Engine engine(settings.params, rx_freq);
    engine.apply_settings(settings);
    // Started before the decode, so a capture file that cannot be opened ends the command before
    // any text is printed.
    if (options.capture_path) {
        if (const ErrorText error = engine.start_capture(*options.capture_path))
            return fail(*options.capture_path, cli_text(*error));
    }

    ProgressLine progress;
    const bool show_progress = stderr_is_terminal();
    // The error is kept rather than returned at once: the progress line has to be wiped, the text
    // ended with a newline and the capture stopped before the message is printed.
    const ErrorText error = decode_source(
        engine, *source.value,
        [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
        [&](double fraction) {
            if (show_progress) progress.update(fraction);
        });
    progress.clear();
    std::fputc('\n', stdout);
    engine.stop_capture();
    if (error) return fail(options.wav_path, cli_text(*error));

    if (options.heard_path) {
        const RecordingClock clock = recording_clock(options.wav_path);
        // With "-" the table follows the decoded text on standard output, after the newline
        // written above.
        if (*options.heard_path == "-") {
            write_heard(stdout, engine, clock);
        } else {
            // Cleared so that a failed open does not report an error left over from an earlier
            // call.
            errno = 0;
            std::FILE* out = open_file(*options.heard_path, "wb");
            if (!out) return fail(*options.heard_path, system_error_text(errno));
            write_heard(out, engine, clock);
            // Buffered rows may reach the disk only at the close, so a full disk can show up here
            // first.
            if (std::fclose(out) != 0) return fail(*options.heard_path, system_error_text(errno));
        }
    }
    // ferror also remembers a write that failed earlier, while the text was being printed, which a
    // successful last flush would hide.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return fail("standard output", system_error_text(errno));
    return 0;
}

} // namespace velkor::cli
