// velkor-decode-quality: the decode-quality table. Every condition of the bench on a set of
// seeded simulated files, decoded by the classic and the adaptive decoder through the
// command-line tool's path, scored as pooled character error rate and word accuracy.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/error_text.h"
#include "simulator/conditions.h"
#include "simulator/score.h"
#include "simulator/simulation_files.h"
#include "simulator/tool_arguments.h"

namespace {

using namespace velkor;
using namespace velkor::simulator;

// The order matters: a DecoderKind's value indexes the scores and kDecoderNames, while --decoder
// turns a position in kDecoderNames into an entry here. A new decoder needs its place in both
// arrays, matching its enum value.
constexpr std::array<DecoderKind, 3> kDecoders = {DecoderKind::Classic, DecoderKind::Adaptive,
                                                  DecoderKind::WeakSignal};
constexpr std::array<std::string_view, 3> kDecoderNames = {"classic", "adaptive", "weak"};

// Filled by parse_options and then read, unchanged, by every worker thread.
struct Options {
    size_t files = 12;
    std::vector<uint32_t> seeds; // pooled; empty: seed 1
    unsigned jobs = 1;
    bool verbose = false; // every file's texts and scores on standard error
    std::optional<std::filesystem::path> write_dir;
    std::vector<const ConditionInfo*> conditions; // empty: all
    std::vector<DecoderKind> decoders{kDecoders.begin(), kDecoders.end()};
};

// Returns the exit status for bad arguments, 2, which keeps them apart from failed files, which
// give 1.
int usage() {
    std::fputs(
        "usage: velkor-decode-quality [--files N] [--seed S]... [--jobs N] [--write DIR]\n"
        "                             [--condition NAME]... [--decoder classic|adaptive|weak]\n"
        "                             [--verbose]\n",
        stderr);
    print_condition_names(stderr);
    return 2;
}

// Reads options as name and value pairs and returns false on an unknown name, a missing value or a
// bad number. --condition and --seed add up when repeated; for the others the last one wins.
// Defaults for the two lists are filled in at the end, so that naming one condition or seed
// replaces the default instead of adding to it.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        if (std::string_view(argv[i]) == "--verbose") {
            options.verbose = true;
            // --verbose has no value, so stepping back one turns the loop's step of two into one:
            // found at 3, the next argument read is 4.
            --i;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string_view option = argv[i];
        const std::string_view value = argv[i + 1];
        if (option == "--write") {
            options.write_dir = std::filesystem::path(value);
        } else if (option == "--condition") {
            const ConditionInfo* info = find_condition(value);
            if (info == nullptr) return false;
            options.conditions.push_back(info);
        } else if (option == "--decoder") {
            const auto found = std::find(kDecoderNames.begin(), kDecoderNames.end(), value);
            if (found == kDecoderNames.end()) return false;
            // Replaces the default list of all three decoders with the one named.
            options.decoders = {kDecoders[static_cast<size_t>(found - kDecoderNames.begin())]};
        } else {
            const std::optional<uint32_t> number = parse_whole_number<uint32_t>(value);
            if (!number) return false;
            // A zero for --files or --jobs matches no branch and ends in the refusal below; a zero
            // seed is accepted.
            if (option == "--files" && *number > 0) {
                options.files = *number;
            } else if (option == "--seed") {
                options.seeds.push_back(*number);
            } else if (option == "--jobs" && *number > 0) {
                options.jobs = *number;
            } else {
                return false;
            }
        }
    }
    // The addresses are kept for the whole run, so the elements must outlive this loop.
    if (options.conditions.empty())
        for (const ConditionInfo& info : all_conditions()) options.conditions.push_back(&info);
    if (options.seeds.empty()) options.seeds.push_back(1);
    return true;
}

// One simulated file. The main function sets the condition, seed and index; run_job fills in the
// rest. A job belongs to a single worker and is read again after the threads are joined, so it
// needs no lock.
struct FileJob {
    const ConditionInfo* condition;
    uint32_t seed;
    size_t file_index;
    // An empty entry means that the decoder was not asked for or failed on this file.
    std::array<std::optional<TextScore>, kDecoders.size()> scores; // by DecoderKind
    double audio_minutes = 0.0;
    // Holds one message, the latest: a decoding error replaces an earlier one from writing the
    // files. Empty means success.
    std::string failure;
    std::string report; // for --verbose
};

// Writes the audio and its reference text side by side and returns an empty string on success, or
// the path and the error. The seed enters the name when several are pooled, so that their files
// don't overwrite one another: "name-3" with one seed, "name-7-3" for seed 7 among others.
std::string write_files(const Options& options, const FileJob& job, const SimulatedAudio& audio) {
    const std::string stem = std::string(job.condition->name) + "-" +
                             (options.seeds.size() > 1 ? std::to_string(job.seed) + "-" : "") +
                             std::to_string(job.file_index);
    const std::filesystem::path wav = *options.write_dir / (stem + ".wav");
    const std::filesystem::path text = *options.write_dir / (stem + ".txt");
    if (const ErrorText error = write_audio(wav, audio))
        return wav.string() + ": " + error_text(*error, true);
    if (const ErrorText error = write_references(text, audio))
        return text.string() + ": " + error_text(*error, true);
    return {};
}

void run_job(const Options& options, FileJob& job) {
    const QualityCase quality_case =
        make_case(job.condition->condition, {job.seed, job.file_index, options.files});
    // Simulated once and given to every chosen decoder, so their scores compare on the same
    // samples.
    const SimulatedAudio audio = simulate_band(quality_case.band);
    if (options.write_dir) job.failure = write_files(options, job, audio);
    for (const DecoderKind decoder : options.decoders) {
        // A fresh copy for each decoder, so that the setups differ in nothing but the decoder.
        DecodeSetup setup = quality_case.decode;
        setup.decoder = decoder;
        const Result<ScoredDecode> decoded = decode_and_score(audio, setup);
        if (!decoded.ok()) {
            job.failure = error_text(decoded.error, true);
            // The other decoders still get their turn; this one's score stays empty and is left
            // out of the table's pool.
            continue;
        }
        const TextScore& score = decoded.value->score;
        job.scores[static_cast<size_t>(decoder)] = score;
        job.audio_minutes = decoded.value->audio_minutes;
        if (options.verbose)
            job.report += "  " + std::string(kDecoderNames[static_cast<size_t>(decoder)]) + " (" +
                          std::to_string(score.character_errors) +
                          " errors): " + normalize_text(decoded.value->text) + "\n";
    }
    if (options.verbose) {
        // The first reference and the first station are taken as the same, wanted one, so both
        // lists need at least one entry and must agree in order.
        const StationReference& wanted = audio.references.front();
        const Keying& fist = quality_case.band.stations.front().keying;
        // A heading too long for the buffer is cut to 199 characters, not overrun.
        char heading[200];
        std::snprintf(heading, sizeof heading,
                      "%.*s seed %u file %zu: %.0f Hz, %.1f WPM, tone %.0f Hz, dashes %.2f dots, "
                      "letter gaps %.2f dots\n",
                      static_cast<int>(job.condition->name.size()), job.condition->name.data(),
                      job.seed, job.file_index, static_cast<double>(audio.sample_rate),
                      static_cast<double>(wanted.wpm), static_cast<double>(wanted.frequency_hz),
                      static_cast<double>(fist.dash_dot_ratio),
                      static_cast<double>(fist.letter_gap_units));
        // The decoders' lines were gathered in the loop above, so the heading and the sent text
        // are put in front of them.
        job.report = heading + ("  sent              : " + wanted.text + "\n") + job.report;
    }
}

// Shares the jobs among options.jobs threads, the calling one included: --jobs 3 starts two more.
// The vector must not grow while they run, since the workers hold references into it.
void run_all(const Options& options, std::vector<FileJob>& jobs) {
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        // The atomic increment gives an index to one worker alone, and a worker stops at its first
        // index past the end. Taking jobs one by one keeps the threads busy when some files take
        // longer than others.
        for (size_t i = next++; i < jobs.size(); i = next++) run_job(options, jobs[i]);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < options.jobs; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
}

// Turns a fraction into a percentage, 0.125 into "12.5 %", and a missing value into a dash.
std::string percent(const std::optional<double>& value) {
    if (!value) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", *value * 100.0);
    return text;
}

// The rows where nothing is sent count the characters printed.
std::string per_minute_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f /min", value);
    return text;
}

// Prints a Markdown table with one row per condition, pooled over its seeds and files. All three
// decoders keep their columns even when --decoder picked one; the others show dashes.
void print_table(const Options& options, const std::vector<FileJob>& jobs) {
    std::string heading = "| condition |";
    std::string rule = "|---|";
    // Error rates of all decoders come first, then their word accuracies. The two cell loops below
    // must keep this order, or figures land under the wrong heading.
    for (const char* column : {" CER |", " word acc |"}) {
        for (const std::string_view name : kDecoderNames) {
            heading.append(" ").append(name).append(column);
            rule.append("---|");
        }
    }
    std::printf("%s target (adaptive CER) |\n%s---|\n", heading.c_str(), rule.c_str());
    for (const ConditionInfo* condition : options.conditions) {
        std::array<PooledScore, kDecoders.size()> pooled;
        // Tells a decoder without scores, shown as a dash, from one whose pooled result is zero.
        std::array<bool, kDecoders.size()> present{};
        // Two seeds of twelve files give 24 jobs to pool for a row.
        for (const FileJob& job : jobs) {
            if (job.condition != condition) continue;
            for (size_t d = 0; d < kDecoders.size(); ++d) {
                if (!job.scores[d]) continue;
                pooled[d].add(*job.scores[d], job.audio_minutes);
                present[d] = true;
            }
        }
        const bool per_minute = condition->measure == Measure::CharactersPerMinute;
        std::string cells;
        for (size_t d = 0; d < kDecoders.size(); ++d) {
            const std::string cell = !present[d] ? std::string("-")
                                     : per_minute
                                         ? per_minute_text(pooled[d].characters_per_minute())
                                         : percent(pooled[d].character_error_rate());
            cells.append(" ").append(cell).append(" |");
        }
        // Rows measured in characters per minute get a dash here, as they have no word accuracy to
        // show.
        for (size_t d = 0; d < kDecoders.size(); ++d) {
            const std::string cell =
                present[d] && !per_minute ? percent(pooled[d].word_accuracy()) : std::string("-");
            cells.append(" ").append(cell).append(" |");
        }
        // Stays like this for a condition without a target. Otherwise the limit is printed in the
        // row's own unit, so a target of 0.05 reads "<= 5.0 %".
        std::string target = "(information)";
        if (condition->target)
            target = "<= " + (per_minute ? per_minute_text(*condition->target)
                                         : percent(condition->target));
        std::printf("| %.*s |%s %s |\n", static_cast<int>(condition->label.size()),
                    condition->label.data(), cells.c_str(), target.c_str());
    }
}

} // namespace

// Exit status 0 means every file was decoded, 1 that at least one failed and 2 that the arguments
// were wrong. The table is printed after failures too, from the scores there are.
int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return usage();
    std::vector<FileJob> jobs;
    // This order, by condition, seed and then file, is also that of the reports and errors below,
    // whichever thread finishes first.
    for (const ConditionInfo* condition : options.conditions)
        for (const uint32_t seed : options.seeds)
            for (size_t i = 0; i < options.files; ++i)
                jobs.push_back({condition, seed, i, {}, 0.0, {}, {}});

    const auto start = std::chrono::steady_clock::now();
    run_all(options, jobs);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    int status = 0;
    for (const FileJob& job : jobs) {
        if (options.verbose) std::fputs(job.report.c_str(), stderr);
        if (job.failure.empty()) continue;
        std::fprintf(stderr, "velkor-decode-quality: %s\n", job.failure.c_str());
        status = 1;
    }
    std::string seeds;
    for (const uint32_t seed : options.seeds)
        seeds += (seeds.empty() ? "" : ", ") + std::to_string(seed);
    std::printf("%zu files per condition and seed, seed(s) %s, speeds 12-35 WPM, sample rates "
                "8000-48000 Hz\n\n",
                options.files, seeds.c_str());
    print_table(options, jobs);
    // The table goes to standard output and the timing to standard error; flushing keeps them in
    // order when both end up in one place.
    std::fflush(stdout);
    std::fprintf(stderr, "%zu files in %.1f s\n", jobs.size(), elapsed.count());
    return status;
}
