// velkor-spot-quality: how far a recording's spots can be trusted, on simulated bands with a
// known truth (contest runs, long QSOs, beacons, busted calls, locators and rig models),
// skimmed as `velkor-cli skim --spots` skims a file.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/error_text.h"
#include "simulator/spot_quality.h"
#include "simulator/tool_arguments.h"

namespace {

using velkor::simulator::SpotScore;

// Set by parse_options and shared, read-only, by the workers.
struct Options {
    std::vector<uint32_t> seeds;
    double seconds = 300.0;
    size_t jobs = 1;
    bool verbose = false;
    velkor::DecoderKind decoder = velkor::DecoderKind::Classic;
};

int usage() {
    std::fputs(
        "usage: velkor-spot-quality [--seed S]... [--seconds N] [--decoder classic|adaptive]\n"
        "                           [--jobs N] [--verbose]\n"
        "  default seeds 1-6, 300 s of band each\n",
        stderr);
    return 2;
}

// Returns false on an unknown option, a missing value or a number that is out of range. --seed
// adds to the list; other options keep the last value given.
bool parse_options(int argc, char** argv, Options& options) {
    using velkor::simulator::parse_whole_number;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string_view value = argv[++i];
        if (option == "--decoder") {
            // Two decoders are accepted here, so the weak-signal one is refused as a bad argument.
            if (value != "classic" && value != "adaptive") return false;
            options.decoder =
                value == "adaptive" ? velkor::DecoderKind::Adaptive : velkor::DecoderKind::Classic;
            continue;
        }
        const std::optional<uint32_t> number = parse_whole_number<uint32_t>(value);
        if (!number) return false;
        // Fewer than 30 seconds or zero jobs match no branch and are refused with the unknown
        // options.
        if (option == "--seed")
            options.seeds.push_back(*number);
        else if (option == "--seconds" && *number >= 30)
            options.seconds = *number;
        else if (option == "--jobs" && *number >= 1)
            options.jobs = *number;
        else
            return false;
    }
    // The default set is used when no seed was given, so --seed 9 runs seed 9 alone.
    if (options.seeds.empty()) options.seeds = {1, 2, 3, 4, 5, 6};
    return true;
}

// The sample rates of the recordings, one per seed in turn.
constexpr float kRates[] = {8000.0f, 11025.0f, 48000.0f};

// One simulated band and its result. The main function sets the seed and the rate before the
// threads start; a single worker fills in the rest, and it is read after the joins.
struct SeedRun {
    uint32_t seed = 0;
    float rate = 0.0f;
    size_t stations = 0;
    SpotScore score;
    std::string failure;
    std::string lines;                  // with --verbose, every channel's text
    std::vector<std::string> explained; // and what each missed station sent and was heard
};

// Simulates the band, skims it through a temporary directory and scores the spots against what was
// on the air. On failure it sets the message and leaves the score at its defaults.
void run_seed(const Options& options, SeedRun& run) {
    const auto band = velkor::simulator::spot_band(options.seconds, run.rate, run.seed);
    run.stations = band.on_air.size();
    // The seed keeps workers on different seeds apart, and the process number keeps two runs of
    // the tool apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velkor-spot-quality-" + std::to_string(run.seed) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto spots = velkor::simulator::skim_spot_band(band, dir, options.decoder);
    // The directory goes before the result is checked, so a failed skim leaves none behind. The
    // form with an error code is used because an exception leaving a worker thread would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!spots.ok()) {
        run.failure = velkor::error_text(spots.error, true);
        return;
    }
    run.score = velkor::simulator::score_spots(band, spots.value->spots);
    if (!options.verbose) return;
    run.explained = velkor::simulator::explain_missed(band, *spots.value);
    for (const velkor::SkimLine& line : spots.value->lines) {
        char head[64];
        // A line's start is counted in samples at the engine's rate, hence the division to get
        // seconds, whatever the recording's own rate.
        std::snprintf(head, sizeof head, "%7.1f s %7.1f Hz: ",
                      static_cast<double>(line.start_sample) / velkor::kSampleRateHz,
                      static_cast<double>(line.frequency_hz));
        run.lines += head + line.text + "\n";
    }
}

// The columns must follow the heading printed by the main function. Ratios become percentages: a
// precision of 0.985 reads "98.50 %".
void print_row(const char* name, size_t stations, const SpotScore& score) {
    std::printf("| %s | %zu | %zu | %zu | %.2f %% | %.1f %% | %.1f %% | %zu |\n", name, stations,
                score.strong_stations, score.spots, 100.0 * score.precision(),
                100.0 * score.recall(), 100.0 * score.types_right(), score.bust_spots);
}

void print_lines(const char* heading, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::fprintf(stderr, "  %s %s\n", heading, line.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return usage();
    // Sized once before the threads start, so the references the workers hold into it stay valid.
    std::vector<SeedRun> runs(options.seeds.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].seed = options.seeds[i];
        // The rate follows the seed's place in the list, not its value. In the default set seed 2
        // comes second and runs at 11025 Hz; given alone with --seed 2 it runs at 8000 Hz, so the
        // two results differ.
        runs[i].rate = kRates[i % std::size(kRates)];
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // No more threads than seeds: --jobs 8 with six seeds starts six. The main thread only waits.
    for (size_t j = 0; j < std::min(options.jobs, runs.size()); ++j)
        workers.emplace_back([&] {
            // The shared counter hands an index to one worker alone, so no two write to the same
            // run.
            for (size_t i = next++; i < runs.size(); i = next++) run_seed(options, runs[i]);
        });
    for (std::thread& worker : workers) worker.join();

    std::printf("%.0f s of band per seed, 16 frequencies, stations 3-24 dB over the noise; "
                "recall over those at 6 dB or more; %s decoder\n\n",
                options.seconds,
                options.decoder == velkor::DecoderKind::Adaptive ? "adaptive" : "classic");
    std::printf("| seed | stations | >= 6 dB | spots | precision | recall | types right | "
                "busts spotted |\n|---|---|---|---|---|---|---|---|\n");
    // Sums over the seeds that worked; a failed one is reported, sets the exit status to 1 and
    // adds neither stations nor spots.
    SpotScore pooled;
    size_t stations = 0;
    int status = 0;
    for (const SeedRun& run : runs) {
        if (!run.failure.empty()) {
            std::fprintf(stderr, "velkor-spot-quality: seed %u: %s\n", run.seed,
                         run.failure.c_str());
            status = 1;
            continue;
        }
        const std::string name =
            std::to_string(run.seed) + " (" + std::to_string(static_cast<int>(run.rate)) + " Hz)";
        print_row(name.c_str(), run.stations, run.score);
        pooled.add(run.score);
        stations += run.stations;
        // Details go to standard error, so the table on standard output stays whole when it is
        // redirected.
        if (!options.verbose) continue;
        std::fprintf(stderr, "seed %u:\n", run.seed);
        print_lines("false spot:", run.score.false_spots);
        print_lines("wrong type:", run.score.wrong_types);
        print_lines("missed:    ", run.score.missed);
        print_lines("", run.explained);
        std::fputs(run.lines.c_str(), stderr);
    }
    // With a single seed this row would just repeat the one above.
    if (runs.size() > 1) print_row("all", stations, pooled);
    return status;
}
