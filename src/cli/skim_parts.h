// What the three kinds of skim share (audio recordings, I/Q recordings and a live SDR): the
// options, the lines and spots each source gives, and how they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/recording_clock.h"
#include "cli/spot_service.h"
#include "devices/sdr_source.h"
#include "engine/band_skim.h"
#include "station/rf_frequency.h"
#include "station/spot_rules.h"

namespace velkor::cli {

// I/Q recordings: which channel holds I, and the centre when the user gives it.
struct IqOptions {
    bool on = false;
    bool swap = false;
    std::optional<double> center_hz;
};

struct SkimOptions {
    BandSkimOptions skim;
    std::optional<std::string> spots_path;
    bool json = false;
    std::optional<RigDial> dial; // the recording radio's; frequencies are then on the band
    IqOptions iq;
    std::optional<SdrSettings> sdr; // --sdr: a live band instead of files
    std::optional<double> seconds;  // with --sdr: stop after this long
    std::optional<SpotPlace> spot_place;
    std::string call;              // --call: the spotter of the server's spots; empty sends NOCALL
    std::optional<CallList> calls; // --calls
    bool cq_only = false;
    size_t jobs = 0; // 0: one per core
    std::vector<std::string> files;
};

// What one file (or one stretch of a live device) gave: its lines, ready to print, and its
// spots; or why it failed.
struct FileResult {
    std::string name; // the file, or the device's arguments
    std::string output;
    HeardList spots;
    RecordingClock clock;
    std::optional<RigDial> dial; // where the frequencies are on the band, when known
    std::optional<std::string> error;
    bool done = false;
};

// A finished stretch as the options ask for it: a text line or a JSON line.
std::string skim_line(const SkimOptions& options, const SkimLine& line, const FileResult& result);

// Judges the calls the skim hears by the spot server's rules, with the source's time and
// frequencies as `result` has them when the call is heard, and hands each spot on the band
// to `service`, when there is one.
void judge_by_spot_rules(BandSkim& skim, CallCheck& check, const SkimOptions& options,
                         const FileResult& result, SpotService* service);

// Writes the spots file (or standard output for "-"); false after reporting a failure.
bool save_spots(const SkimOptions& options, const std::vector<FileResult>& results);

// Writes standard output's last lines out; false after reporting a failure.
bool flush_standard_output();

// The live skim of --sdr, until SIGINT or SIGTERM (or --seconds).
int run_sdr_skim(const SkimOptions& options, SpotService* service);

} // namespace velkor::cli
