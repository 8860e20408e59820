// Scores a recording's spots against the stations on the air, and skims the simulated band the
// way velkor-cli skim --spots does.
#include "spot_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "simulation_files.h"
#include "sources/wav_file_source.h"
#include "station/recording_spots.h"
#include "station/spot_line.h"

namespace velkor::simulator {

namespace {

// A spot is judged a little after the call ends; a decoder's text comes later still.
constexpr double kSpotLateSeconds = 10.0;
// For a station on from 30 s to 50 s, a first sample from 28 s to 60 s matches, both ends
// included.
constexpr double kSpotEarlySeconds = 2.0;

// An empty whole counts as perfect, which also avoids dividing by zero: 3 of 4 gives 0.75 and 0 of
// 0 gives 1.0.
double ratio(size_t part, size_t whole) {
    return whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The call must match exactly. The sample time is divided by the engine rate, so spots timed at a
// recording's own rate would land at the wrong second. The type is left out here, because
// score_spots judges it separately.
bool is_of(const HeardStation& spot, const OnAirStation& station) {
    const double first_s = static_cast<double>(spot.first_sample) / kSampleRateHz;
    return spot.call == station.call &&
           std::fabs(spot.frequency_hz - station.frequency_hz) <= kSpotMatchHz &&
           first_s >= station.start_s - kSpotEarlySeconds &&
           first_s <= station.end_s + kSpotLateSeconds;
}

// A spot without a type shows "-". The type's name goes to %s as a bare pointer, so it has to end
// in a null character.
std::string spot_line(const HeardStation& spot) {
    char line[112];
    std::snprintf(line, sizeof line, "%-12s %7.1f Hz %4.1f dB at %6.1f s %s", spot.call.c_str(),
                  static_cast<double>(spot.frequency_hz), static_cast<double>(spot.snr_db),
                  static_cast<double>(spot.first_sample) / kSampleRateHz,
                  spot.type ? spot_type_name(*spot.type).data() : "-");
    return line;
}

// The station sending where and when a false spot was made, if any: whose signal it misread.
std::string nearest_station(const SpotBand& band, const HeardStation& spot) {
    const double first_s = static_cast<double>(spot.first_sample) / kSampleRateHz;
    // The same window as is_of but without the call, since the call is what was misread. The first
    // station in band order that fits is taken, even if a later one is closer in frequency.
    for (const OnAirStation& station : band.on_air)
        if (std::fabs(spot.frequency_hz - station.frequency_hz) <= kSpotMatchHz &&
            first_s >= station.start_s - kSpotEarlySeconds &&
            first_s <= station.end_s + kSpotLateSeconds) {
            char line[64];
            std::snprintf(line, sizeof line, ", on %s (%.1f dB)", station.call.c_str(),
                          static_cast<double>(station.snr_db));
            return line;
        }
    return ", where nobody sent";
}

// A row without a type is no spot, here as in score_spots, so a station whose call was only heard
// still counts as missed.
bool is_spotted(const HeardList& spots, const OnAirStation& station) {
    return std::ranges::any_of(
        spots, [&](const HeardStation& spot) { return spot.type && is_of(spot, station); });
}

// What went on at a missed station's frequency from this long before it to this long after.
constexpr double kExplainSeconds = 20.0;

// For a sent text the time given is its start, so one that began more than 20 s before the station
// is left out even if it was still running.
bool near_station(const OnAirStation& station, float frequency_hz, double time_s) {
    return std::fabs(frequency_hz - station.frequency_hz) <= kSameFrequencyHz &&
           time_s >= station.start_s - kExplainSeconds && time_s <= station.end_s + kExplainSeconds;
}

std::string station_line(const OnAirStation& station) {
    char line[112];
    std::snprintf(line, sizeof line, "%-12s %7.1f Hz %4.1f dB %6.1f-%6.1f s %s",
                  station.call.c_str(), static_cast<double>(station.frequency_hz),
                  static_cast<double>(station.snr_db), station.start_s, station.end_s,
                  spot_type_name(station.type).data());
    return line;
}

} // namespace

// Counts are summed and the ratios worked out afterwards, so larger bands weigh more: 1 true of 1
// spot and 1 of 3 give a precision of 2 / 4 = 0.5, not the mean of 1.0 and 0.33.
void SpotScore::add(const SpotScore& other) {
    spots += other.spots;
    true_spots += other.true_spots;
    right_types += other.right_types;
    strong_stations += other.strong_stations;
    strong_spotted += other.strong_spotted;
    bust_spots += other.bust_spots;
    const auto append = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    append(false_spots, other.false_spots);
    append(wrong_types, other.wrong_types);
    append(missed, other.missed);
}

// With no spots at all this is 1.0, so it means little unless read beside recall.
double SpotScore::precision() const {
    return ratio(true_spots, spots);
}
double SpotScore::recall() const {
    return ratio(strong_spotted, strong_stations);
}
// Taken over true spots only, so a false spot lowers precision and leaves this share alone.
double SpotScore::types_right() const {
    return ratio(right_types, true_spots);
}

// The first pass goes over spots, for precision and types, and the second over stations, for
// recall. Two spots of one station are two true spots but one station spotted. A station under 6
// dB can still earn a true spot, though it never counts for recall.
SpotScore score_spots(const SpotBand& band, const HeardList& spots) {
    SpotScore score;
    for (const HeardStation& spot : spots) {
        if (!spot.type) continue; // heard, never spotted
        ++score.spots;
        // The first match decides which type is expected, so the order of on_air matters if one
        // call has two entries whose windows overlap.
        const auto station =
            std::find_if(band.on_air.begin(), band.on_air.end(),
                         [&](const OnAirStation& on_air) { return is_of(spot, on_air); });
        if (station == band.on_air.end()) {
            // The comparison adds 0 or 1 however often the call is listed. A bust is also a false
            // spot, so bust_spots is a part of the false ones and not a further group.
            score.bust_spots += std::ranges::count(band.busts, spot.call) > 0;
            score.false_spots.push_back(spot_line(spot) + nearest_station(band, spot));
            continue;
        }
        ++score.true_spots;
        if (*spot.type == station->type)
            ++score.right_types;
        else
            score.wrong_types.push_back(spot_line(spot) + ", was " +
                                        std::string(spot_type_name(station->type)));
    }
    for (const OnAirStation& station : band.on_air) {
        // Exactly 6.0 dB still counts as strong.
        if (station.snr_db < kRecallSnrDb) continue;
        ++score.strong_stations;
        if (is_spotted(spots, station))
            ++score.strong_spotted;
        else
            score.missed.push_back(station_line(station));
    }
    return score;
}

// Picks stations by the same two tests as score_spots, so the two agree on what was missed. Each
// station's line is followed by what was sent near it, then by what was heard there.
std::vector<std::string> explain_missed(const SpotBand& band, const SpotBandSkim& skim) {
    std::vector<std::string> lines;
    for (const OnAirStation& station : band.on_air) {
        if (station.snr_db < kRecallSnrDb || is_spotted(skim.spots, station)) continue;
        lines.push_back(station_line(station));
        for (const StationSetup& sent : band.band.stations)
            if (near_station(station, sent.frequency_hz, sent.start_s)) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "    sent  %6.1f s %7.1f Hz %4.1f dB %4.1f WPM: ", sent.start_s,
                              static_cast<double>(sent.frequency_hz),
                              static_cast<double>(sent.level_db),
                              static_cast<double>(sent.keying.wpm));
                // The text is joined on after formatting, so its length is not bound by the
                // buffer.
                lines.push_back(line + sent.text);
            }
        for (const HeardCall& call : skim.heard)
            if (near_station(station, call.frequency_hz, call.time_s)) {
                char line[64];
                std::snprintf(line, sizeof line, "    heard %6.1f s %7.1f Hz%s: ", call.time_s,
                              static_cast<double>(call.frequency_hz), call.spotted ? " spot" : "");
                lines.push_back(line + call.words_before + " [" + call.call + "]");
            }
    }
    return lines;
}

// The WAV file has a fixed name and stays in the directory afterwards, so runs at the same time
// need a directory each. A failure to write, open or skim it ends the run with that step's error.
Result<SpotBandSkim> skim_spot_band(const SpotBand& band, const std::filesystem::path& dir,
                                    DecoderKind decoder) {
    using Spots = Result<SpotBandSkim>;
    SpotBandSkim result;
    const std::filesystem::path wav = dir / "spot-band.wav";
    if (ErrorText error = write_audio(wav, simulate_band(band.band)))
        return Spots::failure(std::move(*error));
    BandSkim skim;
    skim.options.params = DecoderParams{}; // velkor-cli skim's
    skim.options.params.decoder = decoder;
    // Both callbacks hold references to locals of this function, so they may run only while it
    // does. They are set before skim_source, which drives the skim.
    skim.on_line = [&](const SkimLine& line) { result.lines.push_back(line); };
    // The judge velkor-cli skim gives a recording without a dial, a list or --cq-only.
    CallCheck check;
    skim.judge = [&](const SkimHearing& hearing) {
        const Judgement judgement =
            judge_hearing(check, {}, recorded_hearing(std::nullopt, hearing), hearing.words_before);
        // Recorded whatever the verdict, so explain_missed can also show calls that were decoded
        // but turned down.
        result.heard.push_back({std::string(hearing.call), std::string(hearing.words_before),
                                static_cast<double>(hearing.sample) / kSampleRateHz,
                                hearing.frequency_hz, judgement.spotted});
        return judgement.spotted ? std::optional(judgement.type) : std::nullopt;
    };
    Result<WavFileSource> source = open_wav_file_source(wav);
    if (!source.ok()) return Spots::failure(std::move(source.error));
    if (ErrorText error = skim_source(skim, *source.value))
        return Spots::failure(std::move(*error));
    // Taken only once the whole recording has been skimmed, whereas lines and heard fill up along
    // the way.
    result.spots = std::move(skim.spots);
    return Spots::success(std::move(result));
}

} // namespace velkor::simulator
