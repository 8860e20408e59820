// velkor-cli skim --sdr: a live band from an SDR, skimmed as it comes until the user stops
// it. A device that fails to open or is lost is tried again; every overrun is reported.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/utc_time.h"
#include "cli/commands.h"
#include "cli/skim_parts.h"
#include "engine/iq_skim.h"
#include "platform/stop_signals.h"

namespace velkor::cli {

namespace {

using Clock = std::chrono::steady_clock;

// How long a device that failed waits before it is opened again.
constexpr std::chrono::seconds kSdrRetry{3};
// How long the reader sleeps when nothing has arrived: short beside a channelizer block.
constexpr std::chrono::milliseconds kReadPause{10};

struct LiveRun {
    const SkimOptions& options;
    SpotService* service;
    Clock::time_point deadline;
    std::vector<FileResult> sessions; // one per time the device was open
    uint64_t overruns = 0;            // over all sessions
};

bool keeps_running(const LiveRun& run) {
    return !stop_requested() && Clock::now() < run.deadline;
}

// Waits `pause` unless told to stop first, serving the loggers meanwhile.
void wait_unless_stopped(LiveRun& run, std::chrono::milliseconds pause) {
    const Clock::time_point until = std::min(Clock::now() + pause, run.deadline);
    while (!stop_requested() && Clock::now() < until) {
        if (run.service) serve_spots(*run.service);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The overruns of the session since the last look join the run's count, which is shown at
// most once a second: a device that overflows often must not flood the terminal.
struct OverrunReport {
    uint64_t counted = 0; // of the session's overruns
    Clock::time_point shown{};
    uint64_t shown_count = 0;
};

void report_overruns(LiveRun& run, uint64_t session_overruns, OverrunReport& report) {
    run.overruns += session_overruns - report.counted;
    report.counted = session_overruns;
    const Clock::time_point now = Clock::now();
    if (run.overruns == report.shown_count || now - report.shown < std::chrono::seconds(1)) return;
    report.shown = now;
    report.shown_count = run.overruns;
    std::fprintf(stderr, "velkor-cli: SDR overrun: samples lost (%llu overruns so far)\n",
                 static_cast<unsigned long long>(run.overruns));
}

// Skims what the open device delivers until the run ends or the device is lost; returns
// why it was lost, if it was.
std::optional<Error> skim_session(LiveRun& run, SdrSource& source, FileResult& result) {
    const SkimOptions& options = run.options;
    result.name = options.sdr->arguments;
    result.clock.start_utc = utc_seconds_now();
    result.dial = dial_in_mode(options.sdr->center_hz, "USB", 0.0);
    BandSkim band;
    band.options = options.skim;
    band.on_line = [&](const SkimLine& line) {
        const std::string text = skim_line(options, line, result);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    CallCheck check;
    judge_by_spot_rules(band, check, options, result, run.service);
    // One thread keeps up with a wide band (see the benchmarks); -j asks for more.
    IqSkim skim(band, static_cast<float>(source.rate_hz()), std::max<size_t>(options.jobs, 1));
    std::vector<IqSample> block;
    block.reserve(static_cast<size_t>(source.rate_hz() * kSdrQueueSeconds));
    OverrunReport report;
    std::optional<Error> lost;
    while (keeps_running(run)) {
        const Result<SourceRead> read = source.read(block, kAnySamples);
        if (!read.ok()) {
            lost = read.error;
            break;
        }
        if (block.empty()) std::this_thread::sleep_for(kReadPause);
        skim_iq(skim, block);
        block.clear();
        report_overruns(run, source.overruns(), report);
        if (run.service) serve_spots(*run.service);
    }
    finish_iq_skim(skim);
    result.spots = std::move(band.spots);
    return lost;
}

} // namespace

int run_sdr_skim(const SkimOptions& options, SpotService* service) {
    const SdrSettings& settings = *options.sdr;
    LiveRun run{options,
                service,
                options.seconds
                    ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(*options.seconds))
                    : Clock::time_point::max(),
                {},
                0};
    while (keeps_running(run)) {
        Result<SdrSource> opened = open_sdr_source(settings);
        if (!opened.ok()) {
            std::fprintf(stderr, "velkor-cli: %s; trying again in %lld s\n",
                         cli_text(opened.error).c_str(), static_cast<long long>(kSdrRetry.count()));
            wait_unless_stopped(run, kSdrRetry);
            continue;
        }
        SdrSource& source = *opened.value;
        std::fprintf(stderr, "velkor-cli: SDR %s: %.0f Hz around %.3f kHz\n",
                     source.label().c_str(), source.rate_hz(), settings.center_hz / 1000.0);
        run.sessions.emplace_back();
        const std::optional<Error> lost = skim_session(run, source, run.sessions.back());
        if (!lost) break;
        std::fprintf(stderr, "velkor-cli: %s lost: %s; trying again in %lld s\n",
                     settings.arguments.c_str(), cli_text(*lost).c_str(),
                     static_cast<long long>(kSdrRetry.count()));
        wait_unless_stopped(run, kSdrRetry);
    }
    std::fprintf(stderr, "velkor-cli: SDR: %llu overruns\n",
                 static_cast<unsigned long long>(run.overruns));
    bool failed = run.sessions.empty(); // the device never opened
    if (options.spots_path && !save_spots(options, run.sessions)) failed = true;
    if (!flush_standard_output()) return kExitFailure;
    return failed ? kExitFailure : 0;
}

} // namespace velkor::cli
