// velkor-simulate: one file of the decode-quality bench, with its reference text, for
// listening and for decoding by hand with velkor-cli.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/error_text.h"
#include "simulator/conditions.h"
#include "simulator/simulation_files.h"
#include "simulator/tool_arguments.h"

namespace {

using namespace velkor;
using namespace velkor::simulator;

// Builds one simulated case from the command line, writes its audio and reference text, and prints
// a summary with a matching decode command. Options are parsed over preset defaults, the chosen
// condition and case settings become a band, and that band is rendered once for both files. Wrong
// arguments end with status 2, a failed write with 1.
struct Options {
    // The default must be a name `find_condition` knows, because main dereferences the pointer
    // unchecked.
    const ConditionInfo* condition = find_condition("snr+10");
    CaseChoice choice;
    std::filesystem::path out;
};

int usage(std::FILE* out = stderr) {
    std::fputs("usage: velkor-simulate [--condition NAME] [--seed S] [--index I] [--files N]\n"
               "                       [--rate HZ] OUT.wav\n"
               "Writes OUT.wav and the text sent beside it as OUT.txt.\n",
               out);
    print_condition_names(out);
    return out == stderr ? 2 : 0;
}

// Returns false when the arguments are wrong.
bool parse_options(int argc, char** argv, Options& options) {
    int i = 1;
    // Takes option and value in pairs and needs an argument after the option. With "--seed 7
    // a.wav", i goes from 1 to 3 and stops at the file name.
    for (; i + 1 < argc && std::string_view(argv[i]).starts_with("--"); i += 2) {
        const std::string_view option = argv[i];
        const std::string_view value = argv[i + 1];
        std::optional<uint32_t> number;
        if (option == "--condition") {
            options.condition = find_condition(value);
            if (options.condition == nullptr) return false;
            continue;
        }
        // Handled before the integer parse below, because a rate may have a fraction.
        if (option == "--rate") {
            const std::optional<float> rate = parse_whole_number<float>(value);
            if (!rate || *rate < 8000.0f || *rate > 48000.0f) return false;
            options.choice.sample_rate = *rate;
            continue;
        }
        number = parse_whole_number<uint32_t>(value);
        if (!number) return false;
        if (option == "--seed") {
            options.choice.seed = *number;
        } else if (option == "--index") {
            options.choice.file_index = *number;
        } else if (option == "--files" && *number > 0) {
            options.choice.file_count = *number;
        } else {
            // Reached by unknown options and also by "--files 0", whose condition above fails.
            return false;
        }
    }
    // Exactly one argument must be left, so a missing or a second file name is rejected.
    if (i + 1 != argc) return false;
    options.out = argv[i];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Set before parsing so that --files can override it.
    options.choice.file_count = 12;
    // An option where the output file belongs is never a file name to write.
    if (argc == 2 && std::string_view(argv[1]) == "--help") return usage(stdout);
    // Without this, a lone "--seed" would skip the option loop for want of a value and be taken as
    // the output path.
    if (argc > 1 && std::string_view(argv[argc - 1]).starts_with("--")) return usage();
    if (!parse_options(argc, argv, options)) return usage();
    const QualityCase quality_case = make_case(options.condition->condition, options.choice);
    const SimulatedAudio audio = simulate_band(quality_case.band);
    std::filesystem::path text_path = options.out;
    text_path.replace_extension(".txt");
    // Both writes run while this list is built, before the loop body, so the text is attempted
    // even if the audio failed. Only the first failure is reported.
    for (const auto& [path, error] : {std::pair{options.out, write_audio(options.out, audio)},
                                      std::pair{text_path, write_references(text_path, audio)}}) {
        if (!error) continue;
        std::fprintf(stderr, "velkor-simulate: %s: %s\n", path.string().c_str(),
                     error_text(*error, true).c_str());
        return 1;
    }
    // Needs at least one station in the audio; the summary describes the first.
    const StationReference& wanted = audio.references.front();
    const std::optional<float> snr = quality_case.band.snr_db;
    // The SNR is cut to a whole number, so 7.5 prints as 7. Its temporary string lives until
    // printf returns, which keeps the c_str() pointer valid.
    std::printf("%s: %.0f Hz, %.1f s, tone %.0f Hz at %.1f WPM, SNR %s, %zu station(s)\n",
                options.out.string().c_str(), static_cast<double>(audio.sample_rate),
                static_cast<double>(audio.samples.size()) / audio.sample_rate,
                static_cast<double>(wanted.frequency_hz), static_cast<double>(wanted.wpm),
                snr ? (std::to_string(static_cast<int>(*snr)) + " dB").c_str() : "none",
                audio.references.size());
    std::printf("decode: velkor-cli decode --freq %.0f%s %s\n",
                static_cast<double>(quality_case.decode.rx_freq_hz),
                quality_case.decode.afc ? " --afc" : "", options.out.string().c_str());
    return 0;
}
