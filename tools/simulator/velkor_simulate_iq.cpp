// velkor-simulate-iq: a simulated SDR recording of a whole band, for trying and measuring
// velkor-cli skim --iq. Writes OUT.wav (stereo 32-bit float, I left, Q right) and, beside
// it, OUT.txt with each station's offset, speed, SNR and text.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/iq_band.h"
#include "simulator/tool_arguments.h"

namespace {

using namespace velkor::simulator;

// The numbers stand unless an option replaces them, while the output path has no default and must
// come from the command line.
struct Options {
    uint32_t stations = 20;
    uint32_t rate_hz = 48000;
    uint32_t seconds = 60;
    uint32_t seed = 1;
    std::filesystem::path out;
};

// The stream also picks the exit code: 0 for help asked for on stdout, 2 for a wrong command line
// on stderr. Failed writes exit with 1.
int usage(std::FILE* out = stderr) {
    std::fputs("usage: velkor-simulate-iq [--stations N] [--rate HZ] [--seconds S] [--seed S] "
               "OUT.wav\n"
               "Writes N stations (default 20) spread over a band of HZ (24000 to 384000,\n"
               "default 48000), 12 to 40 WPM and 0 to 30 dB over the noise, as an I/Q file,\n"
               "and what each sent beside it as OUT.txt.\n",
               out);
    return out == stderr ? 2 : 0;
}

// Options come in name and value pairs ahead of the file name. An unknown name or a value out of
// range fails the whole parse, and a repeated option keeps its last value.
bool parse_options(int argc, char** argv, Options& options) {
    int i = 1;
    for (; i + 1 < argc && std::string_view(argv[i]).starts_with("--"); i += 2) {
        const std::string_view option = argv[i];
        // The whole argument must be an unsigned 32-bit number, so "-5", "10x" and 4294967296 are
        // all refused.
        const std::optional<uint32_t> number = parse_whole_number<uint32_t>(argv[i + 1]);
        if (!number) return false;
        if (option == "--stations" && *number >= 1 && *number <= 1000)
            options.stations = *number;
        else if (option == "--rate" && *number >= 24000 && *number <= 384000)
            options.rate_hz = *number;
        else if (option == "--seconds" && *number >= 1 && *number <= 3600)
            options.seconds = *number;
        else if (option == "--seed")
            options.seed = *number;
        else
            return false;
    }
    // Exactly one argument must remain. For "--seed 7 a.wav" argc is 4 and the loop stops at i =
    // 3, the file name.
    if (i + 1 != argc) return false;
    options.out = argv[i];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument.
    if (argc == 2 && std::string_view(argv[1]) == "--help") return usage(stdout);
    // An option where the output file belongs is never a file name to write.
    if (argc > 1 && std::string_view(argv[argc - 1]).starts_with("--")) return usage();
    Options options;
    if (!parse_options(argc, argv, options)) return usage();
    const IqBandSetup setup = spread_iq_band(options.stations, static_cast<float>(options.rate_hz),
                                             options.seconds, 0.0f, 30.0f, options.seed);
    IqBandGenerator generator(setup);
    if (!write_iq_wav(options.out, generator)) {
        std::fprintf(stderr, "velkor-simulate-iq: cannot write %s\n", options.out.c_str());
        return 1;
    }
    std::filesystem::path text_path = options.out;
    // The text file lands beside the recording: band.wav gives band.txt.
    text_path.replace_extension(".txt");
    // The recording is already written by now, so a failure here leaves it without its text file.
    std::FILE* text = std::fopen(text_path.c_str(), "w");
    if (text == nullptr) {
        std::fprintf(stderr, "velkor-simulate-iq: cannot write %s\n", text_path.c_str());
        return 1;
    }
    for (size_t i = 0; i < setup.stations.size(); ++i) {
        // One index reads both lists, so the generator's references must keep the order of the
        // setup's stations.
        const StationReference& station = generator.references()[i];
        std::fprintf(text, "%.1f Hz\t%.1f WPM\t%.1f dB\t%s\n",
                     static_cast<double>(station.frequency_hz), static_cast<double>(station.wpm),
                     static_cast<double>(setup.stations[i].snr_db), station.text.c_str());
    }
    // Buffered text may reach the disk only on closing, so a late write error shows up here and
    // becomes the exit code.
    return std::fclose(text) == 0 ? 0 : 1;
}
